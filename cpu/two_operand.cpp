// Two-operand forms, the register-destination forms COC/CZC/XOR, and the immediates.
#include <cstddef>
#include <utility>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

[[gnu::always_inline]] inline void WriteWordResult(uint16_t r) {
  WriteWord(Cpu.Dst, r);
  SetResultFlags(r);
}

[[gnu::always_inline]] inline void WriteByteResult(uint8_t r) {
  WriteByte(Cpu.Dst, r);
  SetByteResultFlags(r);
  SetParity(r);
}

// What each two-operand instruction does with its source s and destination d, in both widths.
struct SetZeroes {
  static void Word(uint16_t s, uint16_t d) { WriteWordResult(d & ~s); }
  static void Byte(uint8_t s, uint8_t d) { WriteByteResult(static_cast<uint8_t>(d & ~s)); }
};

struct Subtract {
  static void Word(uint16_t s, uint16_t d) {
    const uint16_t r = d - s;
    WriteWordResult(r);
    SetSubtractCarryOverflow(d, s, r, WordSign);
  }
  static void Byte(uint8_t s, uint8_t d) {
    const uint8_t r = d - s;
    WriteByteResult(r);
    SetSubtractCarryOverflow(d, s, r, ByteSign);
  }
};

// The source is compared against the destination; CB takes its parity from the source.
struct Compare {
  static void Word(uint16_t s, uint16_t d) { SetCompareFlags(s, d); }
  static void Byte(uint8_t s, uint8_t d) {
    SetByteCompareFlags(s, d);
    SetParity(s);
  }
};

struct Add {
  static void Word(uint16_t s, uint16_t d) {
    const uint16_t r = d + s;
    WriteWordResult(r);
    SetAddCarryOverflow(d, s, r, WordSign);
  }
  static void Byte(uint8_t s, uint8_t d) {
    const uint8_t r = d + s;
    WriteByteResult(r);
    SetAddCarryOverflow(d, s, r, ByteSign);
  }
};

// Moves never read their destination: a move to a VDP port is a single write.
struct Move {
  static constexpr bool SkipsDestinationRead = true;
  static void Word(uint16_t s, uint16_t) { WriteWordResult(s); }
  static void Byte(uint8_t s, uint8_t) { WriteByteResult(s); }
};

struct SetOnes {
  static void Word(uint16_t s, uint16_t d) { WriteWordResult(d | s); }
  static void Byte(uint8_t s, uint8_t d) { WriteByteResult(d | s); }
};

template <typename Op>
constexpr bool ReadsDestination() {
  if constexpr (requires { Op::SkipsDestinationRead; }) return !Op::SkipsDestinationRead;
  return true;
}

// Source read before destination read, both after resolution.
template <typename Op, bool Byte, unsigned Ts, unsigned Td>
void TwoOperand() {
  ResolveSourceAndDestination<Ts, Td, Byte>();
  if constexpr (Byte) {
    const uint8_t s = ReadByte(Cpu.Src);
    Op::Byte(s, ReadsDestination<Op>() ? ReadByte(Cpu.Dst) : 0);
  } else {
    const uint16_t s = ReadWord(Cpu.Src);
    Op::Word(s, ReadsDestination<Op>() ? ReadWord(Cpu.Dst) : 0);
  }
}

template <typename Op, bool Byte>
constexpr TwoOperandHandlers TwoOperandVariants() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return TwoOperandHandlers{&TwoOperand<Op, Byte, I & 3, (I >> 2)>...};
  }
  (std::make_index_sequence<16>());
}

// COC, CZC and XOR: a general source against the register in bits 9-6.
template <typename Op, unsigned Ts>
void RegisterDestination() {
  ResolveSource<Ts>();
  Cpu.Dst = RegisterAddress((Cpu.IR >> 6) & 15);
  const uint16_t s = ReadWord(Cpu.Src);
  Op::Word(s, ReadWord(Cpu.Dst));
}

template <typename Op>
constexpr SourceHandlers RegisterDestinationVariants() {
  return {&RegisterDestination<Op, 0>, &RegisterDestination<Op, 1>, &RegisterDestination<Op, 2>,
          &RegisterDestination<Op, 3>};
}

// COC and CZC change EQ alone.
struct CompareOnes {
  static void Word(uint16_t s, uint16_t d) { Cpu.ST = (Cpu.ST & ~StEqual) | ((s & d) == s ? StEqual : 0); }
};

struct CompareZeroes {
  static void Word(uint16_t s, uint16_t d) { Cpu.ST = (Cpu.ST & ~StEqual) | ((s & d) == 0 ? StEqual : 0); }
};

struct ExclusiveOr {
  static void Word(uint16_t s, uint16_t d) { WriteWordResult(d ^ s); }
};

// Immediate forms address their register directly, without operand resolution.
uint16_t FetchImmediate() {
  Cpu.Dst = RegisterAddress(Cpu.IR & 15);
  Cpu.Src = FetchWord();
  return Cpu.Src;
}

}  // namespace

constinit const TwoOperandHandlers OpSZC = TwoOperandVariants<SetZeroes, false>();
constinit const TwoOperandHandlers OpSZCB = TwoOperandVariants<SetZeroes, true>();
constinit const TwoOperandHandlers OpS = TwoOperandVariants<Subtract, false>();
constinit const TwoOperandHandlers OpSB = TwoOperandVariants<Subtract, true>();
constinit const TwoOperandHandlers OpC = TwoOperandVariants<Compare, false>();
constinit const TwoOperandHandlers OpCB = TwoOperandVariants<Compare, true>();
constinit const TwoOperandHandlers OpA = TwoOperandVariants<Add, false>();
constinit const TwoOperandHandlers OpAB = TwoOperandVariants<Add, true>();
constinit const TwoOperandHandlers OpMOV = TwoOperandVariants<Move, false>();
constinit const TwoOperandHandlers OpMOVB = TwoOperandVariants<Move, true>();
constinit const TwoOperandHandlers OpSOC = TwoOperandVariants<SetOnes, false>();
constinit const TwoOperandHandlers OpSOCB = TwoOperandVariants<SetOnes, true>();
constinit const SourceHandlers OpCOC = RegisterDestinationVariants<CompareOnes>();
constinit const SourceHandlers OpCZC = RegisterDestinationVariants<CompareZeroes>();
constinit const SourceHandlers OpXOR = RegisterDestinationVariants<ExclusiveOr>();

void OpLI() { WriteWordResult(FetchImmediate()); }

void OpAI() {
  const uint16_t i = FetchImmediate();
  const uint16_t d = ReadWord(Cpu.Dst);
  const uint16_t r = d + i;
  WriteWordResult(r);
  SetAddCarryOverflow(d, i, r, WordSign);
}

void OpANDI() {
  const uint16_t i = FetchImmediate();
  WriteWordResult(ReadWord(Cpu.Dst) & i);
}

void OpORI() {
  const uint16_t i = FetchImmediate();
  WriteWordResult(ReadWord(Cpu.Dst) | i);
}

// CI compares the register against the immediate, the reverse of C.
void OpCI() {
  const uint16_t i = FetchImmediate();
  SetCompareFlags(ReadWord(Cpu.Dst), i);
}

}  // namespace tivaloren
