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
  const uint16_t word = ReadWord(Cpu.PC);
  Cpu.PC += 2;
  return word;
}

// Turns a mode and register number into an effective address, with the extension word and
// auto-increment of that mode.
inline uint16_t EffectiveAddress(uint16_t mode, uint16_t n) {
  const uint16_t ra = RegisterAddress(n);
  switch (mode) {
    case 0:
      return ra;
    case 1:
      return ReadWord(ra);
    case 2:
      if (n == 0) return FetchWord();
      {
        const uint16_t index = ReadWord(ra);
        return static_cast<uint16_t>(index + FetchWord());
      }
    default: {
      const uint16_t v = ReadWord(ra);
      WriteWord(ra, static_cast<uint16_t>(v + (Cpu.ByteOp ? 1 : 2)));
      return v;
    }
  }
}

// Source first (extension word and increment included), then the destination.
inline void ResolveOperands() {
  Cpu.Src = EffectiveAddress(Cpu.Ts, Cpu.Src);
  if (Cpu.Td <= 3) Cpu.Dst = EffectiveAddress(Cpu.Td, Cpu.Dst);
}

// Sets the general source operand of a single-operand form from IR and resolves it.
inline uint16_t ResolveSourceOperand() {
  Cpu.Ts = (Cpu.IR >> 4) & 3;
  Cpu.Src = Cpu.IR & 15;
  Cpu.Td = NoDestination;
  Cpu.Dst = 0;
  Cpu.ByteOp = 0;
  ResolveOperands();
  return Cpu.Src;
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
