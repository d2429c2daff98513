// Operand addressing and the status flag rules shared by the instruction handlers.
// Inline: every instruction passes through these, and the dispatch budget is a few dozen host
// instructions.
#pragma once

#include <bit>
#include <cstdint>

#include "cpu/cpu_state.h"
#include "machine/memory_bus.h"

namespace tivaloren {

[[gnu::always_inline]] inline uint16_t RegisterAddress(unsigned n) {
  return static_cast<uint16_t>(Cpu.WP + 2 * n);
}
[[gnu::always_inline]] inline uint16_t ReadRegister(unsigned n) { return ReadWord(RegisterAddress(n)); }
[[gnu::always_inline]] inline void WriteRegister(unsigned n, uint16_t value) {
  WriteWord(RegisterAddress(n), value);
}

// Reads the word at PC and steps past it.
[[gnu::always_inline]] inline uint16_t FetchWord() {
  const uint16_t word = FetchInstructionWord(Cpu.PC);
  Cpu.PC += 2;
  return word;
}

// How a handler fetches its extension words. RomFetch serves only where PC and PC+2 are known to
// lie in the ROM image (the direct path, or after ExtensionWordsInRom), so it checks no range.
struct AnyFetch {
  static uint16_t Fetch() { return FetchWord(); }
};

struct RomFetch {
  static uint16_t Fetch() {
    const uint16_t pc = Cpu.PC;
    Cpu.PC = pc + 2;
    return RomImage[(pc - 0x4000u) >> 1];
  }
};

[[gnu::always_inline]] inline bool ExtensionWordsInRom() { return Cpu.PC - 0x4000u < 0x3FFEu; }

// The registers of the instruction being executed. Workspaces normally lie wholly in the low
// on-chip window, a plain store: there each register is read and written in place. Anywhere else
// (wrapping at FFFF, the ROM, the VDP ports) each access goes through the bus. A byte access uses
// the register's exact address: its high byte, or the low one when WP is odd.
template <typename FetchPolicy>
struct OnChipWorkspace : FetchPolicy {
  uint16_t* regs;  // the first register's word
  uint16_t wp;

  OnChipWorkspace(uint16_t* first, uint16_t workspace) : regs(first), wp(workspace) {}
  uint16_t Address(unsigned n) const { return static_cast<uint16_t>(wp + 2 * n); }
  uint16_t Read(unsigned n) const { return regs[n]; }
  void Write(unsigned n, uint16_t value) const { regs[n] = value; }
  uint8_t ReadByteOf(unsigned n) const { return ByteOf(regs, 2 * n + (wp & 1)); }
  void WriteByteOf(unsigned n, uint8_t value) const { ByteOf(regs, 2 * n + (wp & 1)) = value; }
};

struct BusWorkspace : AnyFetch {
  uint16_t wp;

  explicit BusWorkspace(uint16_t workspace) : wp(workspace) {}
  uint16_t Address(unsigned n) const { return static_cast<uint16_t>(wp + 2 * n); }
  uint16_t Read(unsigned n) const { return ReadWord(Address(n)); }
  void Write(unsigned n, uint16_t value) const { WriteWord(Address(n), value); }
  uint8_t ReadByteOf(unsigned n) const { return ReadByte(Address(n)); }
  void WriteByteOf(unsigned n, uint8_t value) const { WriteByte(Address(n), value); }
};

// The last WP whose workspace lay wholly on chip, with its first register. It depends on WP alone,
// so it never goes stale; a program rarely changes WP, so one compare usually finds it.
struct OnChipWorkspaceCache {
  uint16_t wp;
  uint16_t* regs;
};
extern OnChipWorkspaceCache LastOnChipWorkspace;

// Caches wp when its workspace lies wholly on chip; false otherwise.
bool CacheOnChipWorkspace(uint16_t wp);

template <typename Body>
[[gnu::noinline]] void WithNewWorkspace(Body body, uint16_t wp) {
  if (CacheOnChipWorkspace(wp)) {
    body(OnChipWorkspace<AnyFetch>{LastOnChipWorkspace.regs, wp});
  } else {
    body(BusWorkspace{wp});
  }
}

// Checks WP (and for a handler with extension words, PC) once and runs body with the workspace
// view that fits; body is instantiated for each. Handlers that use it are flattened, so body is
// inlined into the usual path.
template <bool ExtensionWords = false, typename Body>
[[gnu::always_inline]] inline void WithWorkspace(Body body) {
  const uint16_t wp = Cpu.WP;
  if (wp == LastOnChipWorkspace.wp && (!ExtensionWords || ExtensionWordsInRom())) [[likely]] {
    body(OnChipWorkspace<RomFetch>{LastOnChipWorkspace.regs, wp});
  } else {
    WithNewWorkspace(body, wp);
  }
}

// The workspace view of a handler on path P: on the direct path the cached workspace and the ROM
// image are used without a check.
template <Path P, bool ExtensionWords, typename Body>
[[gnu::always_inline]] inline void WithWorkspaceOn(Body body) {
  if constexpr (P == Path::Direct) {
    body(OnChipWorkspace<RomFetch>{LastOnChipWorkspace.regs, LastOnChipWorkspace.wp});
  } else {
    WithWorkspace<ExtensionWords>(body);
  }
}

// Turns a mode and register number into an effective address, with the extension word and
// auto-increment of that mode. Handlers are instantiated per mode, so the mode is a constant there.
template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline uint16_t EffectiveAddress(const Ws& ws, unsigned n, uint16_t step) {
  if constexpr (Mode == 0) {
    return ws.Address(n);
  } else if constexpr (Mode == 1) {
    return ws.Read(n);
  } else if constexpr (Mode == 2) {
    if (n == 0) return ws.Fetch();
    const uint16_t index = ws.Read(n);
    return static_cast<uint16_t>(index + ws.Fetch());
  } else {
    const uint16_t v = ws.Read(n);
    ws.Write(n, static_cast<uint16_t>(v + step));
    return v;
  }
}

template <unsigned Mode>
[[gnu::always_inline]] inline uint16_t EffectiveAddress(unsigned n, uint16_t step) {
  return EffectiveAddress<Mode>(BusWorkspace{Cpu.WP}, n, step);
}

// A general operand's value: a register in mode 0 is read in place, anything else at its address.
template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline uint16_t ReadOperandWord(const Ws& ws, unsigned n, uint16_t address) {
  if constexpr (Mode == 0) return ws.Read(n);
  return ReadWord(address);
}

template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline void WriteOperandWord(const Ws& ws, unsigned n, uint16_t address,
                                                    uint16_t value) {
  if constexpr (Mode == 0) {
    ws.Write(n, value);
  } else {
    WriteWord(address, value);
  }
}

template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline uint8_t ReadOperandByte(const Ws& ws, unsigned n, uint16_t address) {
  if constexpr (Mode == 0) return ws.ReadByteOf(n);
  return ReadByte(address);
}

template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline void WriteOperandByte(const Ws& ws, unsigned n, uint16_t address,
                                                    uint8_t value) {
  if constexpr (Mode == 0) {
    ws.WriteByteOf(n, value);
  } else {
    WriteByte(address, value);
  }
}

[[gnu::always_inline]] inline uint16_t EffectiveAddress(unsigned mode, unsigned n, uint16_t step) {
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
[[gnu::always_inline]] inline void ResolveOperands() {
  const uint16_t step = Cpu.ByteOp ? 1 : 2;
  Cpu.Src = EffectiveAddress(Cpu.Ts, Cpu.Src, step);
  if (Cpu.Td <= 3) Cpu.Dst = EffectiveAddress(Cpu.Td, Cpu.Dst, step);
}

// The same resolution with the mode fixed when the dispatch table is built: the general source of
// IR bits 5-4/3-0.
template <unsigned Ts, bool Byte = false>
[[gnu::always_inline]] inline uint16_t ResolveSource() {
  Cpu.ByteOp = Byte;
  Cpu.Src = EffectiveAddress<Ts>(Cpu.IR & 15, Byte ? 1 : 2);
  return Cpu.Src;
}

// For the one place where the mode is known only at run time: the later links of an X chain.
[[gnu::always_inline]] inline uint16_t ResolveSourceAtRunTime() {
  Cpu.ByteOp = 0;
  Cpu.Src = EffectiveAddress((Cpu.IR >> 4) & 3, Cpu.IR & 15, 2);
  return Cpu.Src;
}

inline constexpr uint16_t StCompareBits = StLogicalGreater | StArithmeticGreater | StEqual;
inline constexpr uint16_t StCarryBits = StCarry | StOverflow;
inline constexpr uint16_t StByteBits = StCompareBits | StOddParity;  // what a byte result sets
inline constexpr uint16_t WordSign = 0x8000;
inline constexpr uint16_t ByteSign = 0x0080;

// The compare bits a result sets: EQ for zero, L> for non-zero, A> for positive.
constexpr uint16_t ComputeResultFlags(uint16_t v) {
  if (v == 0) return StEqual;
  return (v & 0x8000) ? StLogicalGreater : (StLogicalGreater | StArithmeticGreater);
}

constexpr uint16_t ComputeParityFlag(uint8_t b) { return (std::popcount(b) & 1) ? StOddParity : 0; }

// The flag rules as tables, filled at compile time: every word result's compare bits, and every
// byte result's compare bits (of its sign-extended value) with its parity.
struct FlagTables {
  uint16_t word_result[65536];
  uint16_t byte_result[256];
};

constexpr FlagTables MakeFlagTables() {
  FlagTables t{};
  for (unsigned v = 0; v < 65536; ++v) t.word_result[v] = ComputeResultFlags(static_cast<uint16_t>(v));
  for (unsigned v = 0; v < 256; ++v) {
    const auto extended = static_cast<uint16_t>(static_cast<int8_t>(v));
    t.byte_result[v] = ComputeResultFlags(extended) | ComputeParityFlag(static_cast<uint8_t>(v));
  }
  return t;
}

extern const FlagTables Flags;

[[gnu::always_inline]] inline uint16_t ResultFlags(uint16_t v) { return Flags.word_result[v]; }

[[gnu::always_inline]] inline void SetResultFlags(uint16_t v) {
  Cpu.ST = (Cpu.ST & ~StCompareBits) | ResultFlags(v);
}

// A byte's compare bits and its parity together.
[[gnu::always_inline]] inline uint16_t ByteResultAndParityFlags(uint8_t v) { return Flags.byte_result[v]; }
[[gnu::always_inline]] inline uint16_t ByteResultFlags(uint8_t v) {
  return Flags.byte_result[v] & StCompareBits;
}
[[gnu::always_inline]] inline void SetByteResultFlags(uint8_t v) {
  Cpu.ST = (Cpu.ST & ~StCompareBits) | ByteResultFlags(v);
}

[[gnu::always_inline]] inline uint16_t ParityFlag(uint8_t b) { return Flags.byte_result[b] & StOddParity; }
[[gnu::always_inline]] inline void SetParity(uint8_t b) { Cpu.ST = (Cpu.ST & ~StOddParity) | ParityFlag(b); }

[[gnu::always_inline]] inline uint16_t CompareFlags(uint16_t a, uint16_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int16_t>(a) > static_cast<int16_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  return bits;
}

[[gnu::always_inline]] inline void SetCompareFlags(uint16_t a, uint16_t b) {
  Cpu.ST = (Cpu.ST & ~StCompareBits) | CompareFlags(a, b);
}

[[gnu::always_inline]] inline void SetByteCompareFlags(uint8_t a, uint8_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int8_t>(a) > static_cast<int8_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  Cpu.ST = (Cpu.ST & ~StCompareBits) | bits;
}

// sign is 0x8000 for words, 0x80 for bytes; d, s and r are already reduced to the width. OV is
// set when both operands have one sign and the result the other (for a subtraction: the operands
// differ in sign and the result differs from d).
[[gnu::always_inline]] inline uint16_t OverflowBit(unsigned x, uint16_t sign) {
  return static_cast<uint16_t>(sign == WordSign ? x >> 4 : x << 4) & StOverflow;  // the sign bit to OV
}

[[gnu::always_inline]] inline uint16_t AddCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  return (r < d ? StCarry : 0) | OverflowBit(static_cast<unsigned>((r ^ d) & (r ^ s)), sign);
}

[[gnu::always_inline]] inline void SetAddCarryOverflow(uint16_t d, uint16_t s, uint16_t r, uint16_t sign) {
  Cpu.ST = (Cpu.ST & ~(StCarry | StOverflow)) | AddCarryOverflow(d, s, r, sign);
}

[[gnu::always_inline]] inline uint16_t SubtractCarryOverflow(uint16_t d, uint16_t s, uint16_t r,
                                                             uint16_t sign) {
  return (s <= d ? StCarry : 0) | OverflowBit(static_cast<unsigned>((d ^ s) & (r ^ d)), sign);
}

[[gnu::always_inline]] inline void SetSubtractCarryOverflow(uint16_t d, uint16_t s, uint16_t r,
                                                            uint16_t sign) {
  Cpu.ST = (Cpu.ST & ~(StCarry | StOverflow)) | SubtractCarryOverflow(d, s, r, sign);
}

// Replaces the ST bits under mask in one step, so a handler touches ST once.
[[gnu::always_inline]] inline void UpdateStatus(uint16_t mask, uint16_t bits) {
  Cpu.ST = (Cpu.ST & ~mask) | bits;
}

}  // namespace tivaloren
