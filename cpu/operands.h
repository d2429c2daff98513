// Operand addressing and the status flag rules shared by the instruction handlers.
// Inline: every instruction passes through these, and the dispatch budget is a few dozen host
// instructions.
#pragma once

#include <bit>
#include <cstdint>

#include "cpu/cpu_state.h"
#include "machine/memory_bus.h"

namespace tivaloren {

inline uint16_t RegisterAddress(unsigned n) { return static_cast<uint16_t>(Cpu.WP + 2 * n); }
inline uint16_t ReadRegister(unsigned n) { return ReadWord(RegisterAddress(n)); }
inline void WriteRegister(unsigned n, uint16_t value) { WriteWord(RegisterAddress(n), value); }

// Reads the word at PC and steps past it.
inline uint16_t FetchWord() {
  const uint16_t word = FetchInstructionWord(Cpu.PC);
  Cpu.PC += 2;
  return word;
}

// Turns a mode and register number into an effective address, with the extension word and
// auto-increment of that mode. Handlers are instantiated per mode, so the mode is a constant there.
template <unsigned Mode>
inline uint16_t EffectiveAddress(unsigned n, uint16_t step) {
  const uint16_t ra = RegisterAddress(n);
  if constexpr (Mode == 0) {
    return ra;
  } else if constexpr (Mode == 1) {
    return ReadWord(ra);
  } else if constexpr (Mode == 2) {
    if (n == 0) return FetchWord();
    const uint16_t index = ReadWord(ra);
    return static_cast<uint16_t>(index + FetchWord());
  } else {
    const uint16_t v = ReadWord(ra);
    WriteWord(ra, static_cast<uint16_t>(v + step));
    return v;
  }
}

inline uint16_t EffectiveAddress(unsigned mode, unsigned n, uint16_t step) {
  switch (mode) {
    case 0:
      return EffectiveAddress<0>(n, step);
    case 1:
      return EffectiveAddress<1>(n, step);
    case 2:
      return EffectiveAddress<2>(n, step);
    default:
      return EffectiveAddress<3>(n, step);
  }
}

// Source first (extension word and increment included), then the destination.
inline void ResolveOperands() {
  const uint16_t step = Cpu.ByteOp ? 1 : 2;
  Cpu.Src = EffectiveAddress(Cpu.Ts, Cpu.Src, step);
  if (Cpu.Td <= 3) Cpu.Dst = EffectiveAddress(Cpu.Td, Cpu.Dst, step);
}

// The same resolution with the modes fixed when the dispatch table is built: the general source
// of IR bits 5-4/3-0 and, for two-operand forms, the destination of bits 11-10/9-6.
template <unsigned Ts, bool Byte = false>
inline uint16_t ResolveSource() {
  Cpu.ByteOp = Byte;
  Cpu.Src = EffectiveAddress<Ts>(Cpu.IR & 15, Byte ? 1 : 2);
  return Cpu.Src;
}

// For the one place where the mode is known only at run time: the later links of an X chain.
inline uint16_t ResolveSourceAtRunTime() {
  Cpu.ByteOp = 0;
  Cpu.Src = EffectiveAddress((Cpu.IR >> 4) & 3, Cpu.IR & 15, 2);
  return Cpu.Src;
}

template <unsigned Ts, unsigned Td, bool Byte>
inline void ResolveSourceAndDestination() {
  ResolveSource<Ts, Byte>();
  Cpu.Dst = EffectiveAddress<Td>((Cpu.IR >> 6) & 15, Byte ? 1 : 2);
}

inline constexpr uint16_t StCompareBits = StLogicalGreater | StArithmeticGreater | StEqual;

inline void SetResultFlags(uint16_t v) {
  uint16_t bits = StEqual;
  if (v != 0) bits = (v & 0x8000) ? StLogicalGreater : (StLogicalGreater | StArithmeticGreater);
  Cpu.ST = (Cpu.ST & ~StCompareBits) | bits;
}

inline void SetByteResultFlags(uint8_t v) { SetResultFlags(static_cast<uint16_t>(static_cast<int8_t>(v))); }

inline void SetParity(uint8_t b) {
  Cpu.ST = (Cpu.ST & ~StOddParity) | ((std::popcount(b) & 1) ? StOddParity : 0);
}

inline void SetCompareFlags(uint16_t a, uint16_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int16_t>(a) > static_cast<int16_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  Cpu.ST = (Cpu.ST & ~StCompareBits) | bits;
}

inline void SetByteCompareFlags(uint8_t a, uint8_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int8_t>(a) > static_cast<int8_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  Cpu.ST = (Cpu.ST & ~StCompareBits) | bits;
}

// sign is 0x8000 for words, 0x80 for bytes; d, s and r are already reduced to the width.
inline void SetAddCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  uint16_t bits = 0;
  if (r < d) bits |= StCarry;
  if (((d ^ s) & sign) == 0 && ((r ^ d) & sign) != 0) bits |= StOverflow;
  Cpu.ST = (Cpu.ST & ~(StCarry | StOverflow)) | bits;
}

inline void SetSubtractCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  uint16_t bits = 0;
  if (s <= d) bits |= StCarry;
  if (((d ^ s) & sign) != 0 && ((r ^ d) & sign) != 0) bits |= StOverflow;
  Cpu.ST = (Cpu.ST & ~(StCarry | StOverflow)) | bits;
}

inline constexpr uint16_t WordSign = 0x8000;
inline constexpr uint16_t ByteSign = 0x0080;

}  // namespace tivaloren
