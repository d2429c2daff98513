// Single-operand arithmetic, the shifts, MPY and DIV. All work on words.
#include <bit>
#include <cstddef>
#include <utility>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

// The general operand of IR bits 5-4/3-0, resolved once; a register is read and written in place.
template <unsigned Ts, typename Ws>
struct Operand {
  const Ws& ws;
  unsigned n;
  uint16_t address;

  Cpu& Processor() const { return ws.cpu; }
  uint16_t Read() const { return ReadOperandWord<Ts>(ws, n, address); }
  void Write(uint16_t value) const { WriteOperandWord<Ts>(ws, n, address, value); }
};

template <unsigned Ts, Path P, typename Body>
[[gnu::always_inline]] inline void WithOperand(Cpu& cpu, unsigned ir, Body body) {
  WithWorkspaceOn<P, Ts == 2>(cpu, [=]<typename Ws>(const Ws& ws) {
    const unsigned n = ir & 15;
    body(Operand<Ts, Ws>{ws, n, EffectiveAddress<Ts>(ws, n, 2)});
  });
}

// The status is set before the result is written: nothing a write reaches can see ST. The result
// is written even when it equals the operand.
[[gnu::always_inline]] inline void WriteResult(const auto& operand, uint16_t r, bool carry, bool overflow) {
  SetResultFlags(operand.Processor(), r);
  SetCarry(operand.Processor(), carry);
  SetOverflow(operand.Processor(), overflow);
  operand.Write(r);
}

struct Clear {
  [[gnu::always_inline]] static void Apply(const auto& v) { v.Write(0x0000); }
};

struct SetToOnes {
  [[gnu::always_inline]] static void Apply(const auto& v) { v.Write(0xFFFF); }
};

struct SwapBytes {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t value = v.Read();
    v.Write(static_cast<uint16_t>(value >> 8 | value << 8));
  }
};

// ABS sets the compare flags from the operand before the change.
struct Absolute {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t value = v.Read();
    v.Write((value & 0x8000) ? static_cast<uint16_t>(-value) : value);
    SetResultFlags(v.Processor(), value);
    SetOverflow(v.Processor(), value == 0x8000);
  }
};

struct Negate {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t value = v.Read();
    SetResultFlags(v.Processor(), static_cast<uint16_t>(-value));
    SetOverflow(v.Processor(), value == 0x8000);
    v.Write(static_cast<uint16_t>(-value));
  }
};

struct Invert {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = ~v.Read();
    SetResultFlags(v.Processor(), r);
    v.Write(r);
  }
};

// C is the carry out of bit 15 of the 17-bit sum; OV is set when the signed result overflows.
struct Increment {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() + 1;
    WriteResult(v, r, r == 0x0000, r == 0x8000);
  }
};

struct IncrementByTwo {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() + 2;
    WriteResult(v, r, r <= 0x0001, r == 0x8000 || r == 0x8001);
  }
};

struct Decrement {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() - 1;
    WriteResult(v, r, r != 0xFFFF, r == 0x7FFF);
  }
};

struct DecrementByTwo {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() - 2;
    WriteResult(v, r, r < 0xFFFE, r == 0x7FFE || r == 0x7FFF);
  }
};

// The handlers of a single-operand form, per source mode and path.
template <typename Op, unsigned Ts, Path P>
[[gnu::flatten]] void SingleOperand(unsigned ir, Cpu& cpu) {
  WithOperand<Ts, P>(cpu, ir, [](const auto& v) { Op::Apply(v); });
}

template <typename Op, unsigned Ts>
[[gnu::flatten]] const DecodedWord* SingleOperandDecoded(const DecodedWord& word, Cpu& cpu) {
  return WithDecodedWorkspace<1 + TakesExtensionWord(Ts)>(word, cpu, [&word]<typename Ws>(const Ws& ws) {
    const unsigned n = word.source_register;
    Op::Apply(Operand<Ts, Ws>{ws, n, EffectiveAddress<Ts>(ws, n, 2)});
  });
}

template <typename Op>
constexpr SourceHandlers SingleOperandVariants() {
  SourceHandlers handlers = []<std::size_t... Ts>(std::index_sequence<Ts...>) {
    return SourceHandlers{{&SingleOperand<Op, Ts, Path::Checking>...},
                          {&SingleOperand<Op, Ts, Path::Direct>...},
                          {},
                          {&SingleOperand<Op, Ts, Path::Observed>...}};
  }
  (std::make_index_sequence<4>());
  handlers.decoded = []<std::size_t... Ts>(std::index_sequence<Ts...>) {
    return decltype(handlers.decoded){&SingleOperandDecoded<Op, Ts>...};
  }
  (std::make_index_sequence<DecodedModes>());
  return handlers;
}

// Rd holds the high half and the word after it the low half; for R15 that word lies past the
// workspace, where only the bus knows what is there.
template <typename Ws>
uint16_t ReadLowHalf(const Ws& ws, unsigned d) {
  return d < 15 ? ws.Read(d + 1) : ws.ReadMemoryWord(ws.Address(16));
}

template <typename Ws>
void WriteLowHalf(const Ws& ws, unsigned d, uint16_t value) {
  if (d < 15) {
    ws.Write(d + 1, value);
  } else {
    ws.WriteMemoryWord(ws.Address(16), value);
  }
}

// The general source and the register in bits 9-6, for MPY and DIV: Op::Apply gets the workspace,
// the source's value and the register number.
template <typename Op>
struct SourceAndRegister {
  template <unsigned Ts>
  [[gnu::always_inline]] static void Apply(const auto& ws, unsigned ir) {
    const unsigned ns = ir & 15;
    const uint16_t source = ReadOperandWord<Ts>(ws, ns, EffectiveAddress<Ts>(ws, ns, 2));
    Op::Apply(ws, source, (ir >> 6) & 15);
  }
};

struct Multiply {
  static void Apply(const auto& ws, uint16_t m, unsigned d) {
    const uint32_t product = uint32_t{ws.Read(d)} * m;
    ws.Write(d, static_cast<uint16_t>(product >> 16));
    WriteLowHalf(ws, d, static_cast<uint16_t>(product));
  }
};

// A divisor not above the high half (zero included) only sets OV: the quotient would not fit.
struct Divide {
  static void Apply(const auto& ws, uint16_t divisor, unsigned d) {
    const uint16_t high = ws.Read(d);
    if (divisor <= high) {
      SetOverflow(ws.cpu, true);
      return;
    }
    const uint32_t dividend = uint32_t{high} << 16 | ReadLowHalf(ws, d);
    ws.Write(d, static_cast<uint16_t>(dividend / divisor));
    WriteLowHalf(ws, d, static_cast<uint16_t>(dividend % divisor));
    SetOverflow(ws.cpu, false);
  }
};

// A count field of 0 takes the count from R0 bits 3-0, and 0 there means 16. Shift::Apply gets the
// count and the register's value, sets C (and OV for SLA) and returns the result; the compare flags
// come from the result.
template <typename Shift>
[[gnu::always_inline]] inline void ShiftRegisterIn(const auto& ws, unsigned count_field, unsigned w) {
  unsigned count = count_field;
  if (count == 0) count = ws.Read(0) & 15;
  if (count == 0) count = 16;
  const uint16_t r = Shift::Apply(ws.cpu, count, ws.Read(w));
  SetResultFlags(ws.cpu, r);
  ws.Write(w, r);
}

// Arithmetic shift: the sign bit stays.
struct ShiftRightArithmetic {
  static uint16_t Apply(Cpu& cpu, unsigned count, uint16_t v) {
    const int32_t signed_value = static_cast<int16_t>(v);
    SetCarry(cpu, (signed_value >> (count - 1)) & 1);
    return static_cast<uint16_t>(signed_value >> count);
  }
};

struct ShiftRightLogical {
  static uint16_t Apply(Cpu& cpu, unsigned count, uint16_t v) {
    const uint32_t value = v;
    SetCarry(cpu, (value >> (count - 1)) & 1);
    return static_cast<uint16_t>(value >> count);
  }
};

// OV compares only the final sign with the sign of the operand.
struct ShiftLeftArithmetic {
  static uint16_t Apply(Cpu& cpu, unsigned count, uint16_t v) {
    const uint32_t value = v;
    const uint16_t r = static_cast<uint16_t>(value << count);
    SetCarry(cpu, ((value << (count - 1)) & 0x8000) != 0);
    SetOverflow(cpu, ((r ^ v) & 0x8000) != 0);
    return r;
  }
};

// The carry is bit 15 of the value before the last step, which lands in bit 14 of the result.
struct ShiftRightCircular {
  static uint16_t Apply(Cpu& cpu, unsigned count, uint16_t v) {
    const uint16_t r = std::rotr(v, static_cast<int>(count));
    SetCarry(cpu, (r & 0x4000) != 0);
    return r;
  }
};

template <typename Shift, Path P>
[[gnu::flatten]] void ShiftHandler(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P, false>(cpu,
                            [ir](const auto& ws) { ShiftRegisterIn<Shift>(ws, (ir >> 4) & 15, ir & 15); });
}

template <typename Shift>
[[gnu::flatten]] const DecodedWord* ShiftDecoded(const DecodedWord& word, Cpu& cpu) {
  return WithDecodedWorkspace<1>(word, cpu, [&word](const auto& ws) {
    ShiftRegisterIn<Shift>(ws, word.operands[0], word.source_register);
  });
}

template <typename Shift>
constexpr SingleVariantHandlers ShiftVariants() {
  return {{&ShiftHandler<Shift, Path::Checking>},
          {&ShiftHandler<Shift, Path::Direct>},
          {&ShiftDecoded<Shift>},
          {&ShiftHandler<Shift, Path::Observed>}};
}

}  // namespace

constexpr SourceHandlers OpCLR = SingleOperandVariants<Clear>();
constexpr SourceHandlers OpSETO = SingleOperandVariants<SetToOnes>();
constexpr SourceHandlers OpSWPB = SingleOperandVariants<SwapBytes>();
constexpr SourceHandlers OpABS = SingleOperandVariants<Absolute>();
constexpr SourceHandlers OpNEG = SingleOperandVariants<Negate>();
constexpr SourceHandlers OpINV = SingleOperandVariants<Invert>();
constexpr SourceHandlers OpINC = SingleOperandVariants<Increment>();
constexpr SourceHandlers OpINCT = SingleOperandVariants<IncrementByTwo>();
constexpr SourceHandlers OpDEC = SingleOperandVariants<Decrement>();
constexpr SourceHandlers OpDECT = SingleOperandVariants<DecrementByTwo>();
constexpr SourceHandlers OpMPY = SourceFormVariants<SourceAndRegister<Multiply>>();
constexpr SourceHandlers OpDIV = SourceFormVariants<SourceAndRegister<Divide>>();
constexpr SingleVariantHandlers OpSRA = ShiftVariants<ShiftRightArithmetic>();
constexpr SingleVariantHandlers OpSRL = ShiftVariants<ShiftRightLogical>();
constexpr SingleVariantHandlers OpSLA = ShiftVariants<ShiftLeftArithmetic>();
constexpr SingleVariantHandlers OpSRC = ShiftVariants<ShiftRightCircular>();

}  // namespace tivaloren
