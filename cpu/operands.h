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

// The registers of the instruction being executed. Workspaces normally lie wholly in the low
// on-chip window, a plain store: there each register is read and written in place. Anywhere else
// (wrapping at FFFF, the ROM, the VDP ports) each access goes through the bus. A byte access uses
// the register's exact address: its high byte, or the low one when WP is odd.
struct OnChipWorkspace {
  uint8_t* ram;  // the first register's word
  uint16_t wp;

  uint16_t Address(unsigned n) const { return static_cast<uint16_t>(wp + 2 * n); }
  uint16_t Read(unsigned n) const { return LoadBigEndian(ram + 2 * n); }
  void Write(unsigned n, uint16_t value) const { StoreBigEndian(ram + 2 * n, value); }
  uint8_t ReadByteOf(unsigned n) const { return ram[2 * n + (wp & 1)]; }
  void WriteByteOf(unsigned n, uint8_t value) const { ram[2 * n + (wp & 1)] = value; }
};

struct BusWorkspace {
  uint16_t wp;

  uint16_t Address(unsigned n) const { return static_cast<uint16_t>(wp + 2 * n); }
  uint16_t Read(unsigned n) const { return ReadWord(Address(n)); }
  void Write(unsigned n, uint16_t value) const { WriteWord(Address(n), value); }
  uint8_t ReadByteOf(unsigned n) const { return ReadByte(Address(n)); }
  void WriteByteOf(unsigned n, uint8_t value) const { WriteByte(Address(n), value); }
};

// Out of line, so the usual path of a handler needs no stack frame.
template <typename Body>
[[gnu::noinline, gnu::cold]] void WithBusWorkspace(Body body, uint16_t wp) {
  body(BusWorkspace{wp});
}

// Checks WP once and runs body with the workspace view that fits; body is instantiated for both.
template <typename Body>
[[gnu::always_inline]] inline void WithWorkspace(Body body) {
  const uint16_t wp = Cpu.WP;
  const unsigned offset = (wp & 0xFFFEu) - 0xF000u;
  if (offset <= 0xFAu - 32) [[likely]] {
    body(OnChipWorkspace{&OnChipRam[offset], wp});
  } else {
    WithBusWorkspace(body, wp);
  }
}

// Reads the word at PC and steps past it.
inline uint16_t FetchWord() {
  const uint16_t word = FetchInstructionWord(Cpu.PC);
  Cpu.PC += 2;
  return word;
}

// Turns a mode and register number into an effective address, with the extension word and
// auto-increment of that mode. Handlers are instantiated per mode, so the mode is a constant there.
template <unsigned Mode, typename Ws>
inline uint16_t EffectiveAddress(const Ws& ws, unsigned n, uint16_t step) {
  if constexpr (Mode == 0) {
    return ws.Address(n);
  } else if constexpr (Mode == 1) {
    return ws.Read(n);
  } else if constexpr (Mode == 2) {
    if (n == 0) return FetchWord();
    const uint16_t index = ws.Read(n);
    return static_cast<uint16_t>(index + FetchWord());
  } else {
    const uint16_t v = ws.Read(n);
    ws.Write(n, static_cast<uint16_t>(v + step));
    return v;
  }
}

template <unsigned Mode>
inline uint16_t EffectiveAddress(unsigned n, uint16_t step) {
  return EffectiveAddress<Mode>(BusWorkspace{Cpu.WP}, n, step);
}

// A general operand's value: a register in mode 0 is read in place, anything else at its address.
template <unsigned Mode, typename Ws>
inline uint16_t ReadOperandWord(const Ws& ws, unsigned n, uint16_t address) {
  if constexpr (Mode == 0) return ws.Read(n);
  return ReadWord(address);
}

template <unsigned Mode, typename Ws>
inline void WriteOperandWord(const Ws& ws, unsigned n, uint16_t address, uint16_t value) {
  if constexpr (Mode == 0) {
    ws.Write(n, value);
  } else {
    WriteWord(address, value);
  }
}

template <unsigned Mode, typename Ws>
inline uint8_t ReadOperandByte(const Ws& ws, unsigned n, uint16_t address) {
  if constexpr (Mode == 0) return ws.ReadByteOf(n);
  return ReadByte(address);
}

template <unsigned Mode, typename Ws>
inline void WriteOperandByte(const Ws& ws, unsigned n, uint16_t address, uint8_t value) {
  if constexpr (Mode == 0) {
    ws.WriteByteOf(n, value);
  } else {
    WriteByte(address, value);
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

// The compare bits a result sets: EQ for zero, L> for non-zero, A> for positive.
inline uint16_t ResultFlags(uint16_t v) {
  if (v == 0) return StEqual;
  return (v & 0x8000) ? StLogicalGreater : (StLogicalGreater | StArithmeticGreater);
}

inline void SetResultFlags(uint16_t v) { Cpu.ST = (Cpu.ST & ~StCompareBits) | ResultFlags(v); }

inline uint16_t ByteResultFlags(uint8_t v) {
  return ResultFlags(static_cast<uint16_t>(static_cast<int8_t>(v)));
}
inline void SetByteResultFlags(uint8_t v) { Cpu.ST = (Cpu.ST & ~StCompareBits) | ByteResultFlags(v); }

inline uint16_t ParityFlag(uint8_t b) { return (std::popcount(b) & 1) ? StOddParity : 0; }
inline void SetParity(uint8_t b) { Cpu.ST = (Cpu.ST & ~StOddParity) | ParityFlag(b); }

inline uint16_t CompareFlags(uint16_t a, uint16_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int16_t>(a) > static_cast<int16_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  return bits;
}

inline void SetCompareFlags(uint16_t a, uint16_t b) {
  Cpu.ST = (Cpu.ST & ~StCompareBits) | CompareFlags(a, b);
}

inline void SetByteCompareFlags(uint8_t a, uint8_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int8_t>(a) > static_cast<int8_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  Cpu.ST = (Cpu.ST & ~StCompareBits) | bits;
}

// sign is 0x8000 for words, 0x80 for bytes; d, s and r are already reduced to the width.
inline uint16_t AddCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  uint16_t bits = 0;
  if (r < d) bits |= StCarry;
  if (((d ^ s) & sign) == 0 && ((r ^ d) & sign) != 0) bits |= StOverflow;
  return bits;
}

inline void SetAddCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  Cpu.ST = (Cpu.ST & ~(StCarry | StOverflow)) | AddCarryOverflow(d, s, r, sign);
}

inline uint16_t SubtractCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  uint16_t bits = 0;
  if (s <= d) bits |= StCarry;
  if (((d ^ s) & sign) != 0 && ((r ^ d) & sign) != 0) bits |= StOverflow;
  return bits;
}

inline void SetSubtractCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  Cpu.ST = (Cpu.ST & ~(StCarry | StOverflow)) | SubtractCarryOverflow(d, s, r, sign);
}

// Replaces the ST bits under mask in one step, so a handler touches ST once.
inline void UpdateStatus(uint16_t mask, uint16_t bits) { Cpu.ST = (Cpu.ST & ~mask) | bits; }

inline constexpr uint16_t WordSign = 0x8000;
inline constexpr uint16_t ByteSign = 0x0080;

}  // namespace tivaloren
