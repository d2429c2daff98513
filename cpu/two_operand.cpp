// Two-operand forms, the register-destination forms COC/CZC/XOR, and the immediates.
#include <cstddef>
#include <utility>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

// What each two-operand instruction does with its source s and destination d, in both widths. The
// status is set before the result is written: nothing a write reaches can see ST.
struct SetZeroes {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto write) {
    const uint16_t r = d & ~s;
    SetResultFlags(cpu, r);
    write(r);
  }
  static void Byte(Cpu& cpu, uint8_t s, uint8_t d, auto write) {
    const uint8_t r = d & ~s;
    SetByteResultFlags(cpu, r);
    write(r);
  }
};

struct Subtract {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto write) {
    const uint16_t r = SubtractSettingCarryOverflow(cpu, d, s);
    SetResultFlags(cpu, r);
    write(r);
  }
  static void Byte(Cpu& cpu, uint8_t s, uint8_t d, auto write) {
    const uint8_t r = SubtractSettingCarryOverflow(cpu, d, s);
    SetByteResultFlags(cpu, r);
    write(r);
  }
};

// The source is compared against the destination; CB takes its parity from the source.
struct Compare {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto) { SetCompareFlags(cpu, s, d); }
  static void Byte(Cpu& cpu, uint8_t s, uint8_t d, auto) {
    SetByteCompareFlags(cpu, s, d);
    SetParity(cpu, s);
  }
};

struct Add {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto write) {
    const uint16_t r = AddSettingCarryOverflow(cpu, d, s);
    SetResultFlags(cpu, r);
    write(r);
  }
  static void Byte(Cpu& cpu, uint8_t s, uint8_t d, auto write) {
    const uint8_t r = AddSettingCarryOverflow(cpu, d, s);
    SetByteResultFlags(cpu, r);
    write(r);
  }
};

// Moves never read their destination: a move to a VDP port is a single write.
struct Move {
  static constexpr bool SkipsDestinationRead = true;
  static void Word(Cpu& cpu, uint16_t s, uint16_t, auto write) {
    SetResultFlags(cpu, s);
    write(s);
  }
  static void Byte(Cpu& cpu, uint8_t s, uint8_t, auto write) {
    SetByteResultFlags(cpu, s);
    write(s);
  }
};

struct SetOnes {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto write) {
    const uint16_t r = d | s;
    SetResultFlags(cpu, r);
    write(r);
  }
  static void Byte(Cpu& cpu, uint8_t s, uint8_t d, auto write) {
    const uint8_t r = d | s;
    SetByteResultFlags(cpu, r);
    write(r);
  }
};

template <typename Op>
constexpr bool ReadsDestination() {
  if constexpr (requires { Op::SkipsDestinationRead; }) return !Op::SkipsDestinationRead;
  return true;
}

// Source read before destination read, both after resolution. Registers are read and written in
// place through the workspace; only memory operands go through the bus.
template <typename Op, bool Byte, unsigned Ts, unsigned Td, typename Ws>
[[gnu::always_inline]] inline void TwoOperandIn(const Ws& ws, unsigned ns, unsigned nd) {
  const uint16_t src = EffectiveAddress<Ts>(ws, ns, Byte ? 1 : 2);
  const uint16_t dst = EffectiveAddress<Td>(ws, nd, Byte ? 1 : 2);
  if constexpr (Byte) {
    const uint8_t s = ReadOperandByte<Ts>(ws, ns, src);
    const uint8_t d = ReadsDestination<Op>() ? ReadOperandByte<Td>(ws, nd, dst) : 0;
    Op::Byte(ws.cpu, s, d, [&](uint8_t r) { WriteOperandByte<Td>(ws, nd, dst, r); });
  } else {
    const uint16_t s = ReadOperandWord<Ts>(ws, ns, src);
    const uint16_t d = ReadsDestination<Op>() ? ReadOperandWord<Td>(ws, nd, dst) : 0;
    Op::Word(ws.cpu, s, d, [&](uint16_t r) { WriteOperandWord<Td>(ws, nd, dst, r); });
  }
}

template <typename Op, bool Byte, unsigned Ts, unsigned Td, Path P>
[[gnu::flatten]] void TwoOperand(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P, Ts == 2 || Td == 2>(
      cpu, [ir](const auto& ws) __attribute__((always_inline)) {
        TwoOperandIn<Op, Byte, Ts, Td>(ws, ir & 15, (ir >> 6) & 15);
      });
}

template <typename Op, bool Byte, unsigned Ts, unsigned Td>
[[gnu::flatten]] const DecodedWord* TwoOperandDecoded(const DecodedWord& word, Cpu& cpu) {
  return WithDecodedWorkspace<1 + TakesExtensionWord(Ts) + TakesExtensionWord(Td)>(
      word, cpu, [&word](const auto& ws) __attribute__((always_inline)) {
        TwoOperandIn<Op, Byte, Ts, Td>(ws, word.source_register, word.destination_register);
      });
}

template <typename Op, bool Byte>
constexpr TwoOperandHandlers TwoOperandVariants() {
  TwoOperandHandlers handlers = []<std::size_t... I>(std::index_sequence<I...>) {
    return TwoOperandHandlers{{&TwoOperand<Op, Byte, I & 3, (I >> 2), Path::Checking>...},
                              {&TwoOperand<Op, Byte, I & 3, (I >> 2), Path::Direct>...},
                              {},
                              {&TwoOperand<Op, Byte, I & 3, (I >> 2), Path::Observed>...}};
  }
  (std::make_index_sequence<16>());
  handlers.decoded = []<std::size_t... I>(std::index_sequence<I...>) {
    return decltype(handlers.decoded){&TwoOperandDecoded<Op, Byte, I % DecodedModes, I / DecodedModes>...};
  }
  (std::make_index_sequence<DecodedModes * DecodedModes>());
  return handlers;
}

// COC, CZC and XOR: a general source against the register in bits 9-6.
template <typename Op, unsigned Ts>
[[gnu::always_inline]] inline void RegisterDestinationIn(const auto& ws, unsigned ir) {
  const unsigned ns = ir & 15;
  const unsigned nd = (ir >> 6) & 15;
  const uint16_t s = ReadOperandWord<Ts>(ws, ns, EffectiveAddress<Ts>(ws, ns, 2));
  Op::Word(ws.cpu, s, ws.Read(nd), [&](uint16_t r) { ws.Write(nd, r); });
}

template <typename Op, unsigned Ts, Path P>
[[gnu::flatten]] void RegisterDestination(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P, Ts == 2>(cpu, [ir](const auto& ws) { RegisterDestinationIn<Op, Ts>(ws, ir); });
}

template <typename Op, unsigned Ts>
[[gnu::flatten]] const DecodedWord* RegisterDestinationDecoded(const DecodedWord& word, Cpu& cpu) {
  return WithDecodedWorkspace<1 + TakesExtensionWord(Ts)>(
      word, cpu, [&word](const auto& ws) { RegisterDestinationIn<Op, Ts>(ws, word.ir); });
}

template <typename Op>
constexpr SourceHandlers RegisterDestinationVariants() {
  return {{&RegisterDestination<Op, 0, Path::Checking>, &RegisterDestination<Op, 1, Path::Checking>,
           &RegisterDestination<Op, 2, Path::Checking>, &RegisterDestination<Op, 3, Path::Checking>},
          {&RegisterDestination<Op, 0, Path::Direct>, &RegisterDestination<Op, 1, Path::Direct>,
           &RegisterDestination<Op, 2, Path::Direct>, &RegisterDestination<Op, 3, Path::Direct>},
          {&RegisterDestinationDecoded<Op, 0>, &RegisterDestinationDecoded<Op, 1>,
           &RegisterDestinationDecoded<Op, 2>, &RegisterDestinationDecoded<Op, 3>,
           &RegisterDestinationDecoded<Op, SymbolicOnChip>},
          {&RegisterDestination<Op, 0, Path::Observed>, &RegisterDestination<Op, 1, Path::Observed>,
           &RegisterDestination<Op, 2, Path::Observed>, &RegisterDestination<Op, 3, Path::Observed>}};
}

struct CompareOnes {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto) { SetEqual(cpu, (s & d) == s); }
};

struct CompareZeroes {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto) { SetEqual(cpu, (s & d) == 0); }
};

struct ExclusiveOr {
  static void Word(Cpu& cpu, uint16_t s, uint16_t d, auto write) {
    const uint16_t r = d ^ s;
    SetResultFlags(cpu, r);
    write(r);
  }
};

// Immediate forms address their register directly, without operand resolution. body gets the
// workspace, the register number and the immediate.
template <Path P, typename Body>
[[gnu::always_inline]] inline void WithImmediate(Cpu& cpu, unsigned ir, Body body) {
  WithWorkspaceOn<P, true>(cpu, [=](const auto& ws) {
    const unsigned n = ir & 15u;
    body(ws, n, ws.Fetch());
  });
}

[[gnu::always_inline]] inline void WriteImmediateResult(const auto& ws, unsigned n, uint16_t r) {
  SetResultFlags(ws.cpu, r);
  ws.Write(n, r);
}

struct LoadImmediate {
  static void Apply(const auto& ws, unsigned n, uint16_t i) { WriteImmediateResult(ws, n, i); }
};

struct AddImmediate {
  static void Apply(const auto& ws, unsigned n, uint16_t i) {
    WriteImmediateResult(ws, n, AddSettingCarryOverflow(ws.cpu, ws.Read(n), i));
  }
};

struct AndImmediate {
  static void Apply(const auto& ws, unsigned n, uint16_t i) { WriteImmediateResult(ws, n, ws.Read(n) & i); }
};

struct OrImmediate {
  static void Apply(const auto& ws, unsigned n, uint16_t i) { WriteImmediateResult(ws, n, ws.Read(n) | i); }
};

// CI compares the register against the immediate, the reverse of C.
struct CompareImmediate {
  static void Apply(const auto& ws, unsigned n, uint16_t i) { SetCompareFlags(ws.cpu, ws.Read(n), i); }
};

template <typename Op, Path P>
[[gnu::flatten]] void Immediate(unsigned ir, Cpu& cpu) {
  WithImmediate<P>(cpu, ir, [](const auto& ws, unsigned n, uint16_t i) { Op::Apply(ws, n, i); });
}

template <typename Op>
[[gnu::flatten]] const DecodedWord* ImmediateDecoded(const DecodedWord& word, Cpu& cpu) {
  return WithDecodedWorkspace<2>(
      word, cpu, [&word](const auto& ws) { Op::Apply(ws, word.source_register, ws.Fetch()); });
}

template <typename Op>
constexpr SingleVariantHandlers ImmediateVariants() {
  return {{&Immediate<Op, Path::Checking>},
          {&Immediate<Op, Path::Direct>},
          {&ImmediateDecoded<Op>},
          {&Immediate<Op, Path::Observed>}};
}

}  // namespace

constexpr TwoOperandHandlers OpSZC = TwoOperandVariants<SetZeroes, false>();
constexpr TwoOperandHandlers OpSZCB = TwoOperandVariants<SetZeroes, true>();
constexpr TwoOperandHandlers OpS = TwoOperandVariants<Subtract, false>();
constexpr TwoOperandHandlers OpSB = TwoOperandVariants<Subtract, true>();
constexpr TwoOperandHandlers OpC = TwoOperandVariants<Compare, false>();
constexpr TwoOperandHandlers OpCB = TwoOperandVariants<Compare, true>();
constexpr TwoOperandHandlers OpA = TwoOperandVariants<Add, false>();
constexpr TwoOperandHandlers OpAB = TwoOperandVariants<Add, true>();
constexpr TwoOperandHandlers OpMOV = TwoOperandVariants<Move, false>();
constexpr TwoOperandHandlers OpMOVB = TwoOperandVariants<Move, true>();
constexpr TwoOperandHandlers OpSOC = TwoOperandVariants<SetOnes, false>();
constexpr TwoOperandHandlers OpSOCB = TwoOperandVariants<SetOnes, true>();
constexpr SourceHandlers OpCOC = RegisterDestinationVariants<CompareOnes>();
constexpr SourceHandlers OpCZC = RegisterDestinationVariants<CompareZeroes>();
constexpr SourceHandlers OpXOR = RegisterDestinationVariants<ExclusiveOr>();
constexpr SingleVariantHandlers OpLI = ImmediateVariants<LoadImmediate>();
constexpr SingleVariantHandlers OpAI = ImmediateVariants<AddImmediate>();
constexpr SingleVariantHandlers OpANDI = ImmediateVariants<AndImmediate>();
constexpr SingleVariantHandlers OpORI = ImmediateVariants<OrImmediate>();
constexpr SingleVariantHandlers OpCI = ImmediateVariants<CompareImmediate>();

}  // namespace tivaloren
