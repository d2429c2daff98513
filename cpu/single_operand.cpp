// Single-operand arithmetic, the shifts, MPY and DIV. All work on words.
#include <bit>
#include <cstddef>
#include <utility>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

void SetCarry(bool carry) { Cpu.ST = (Cpu.ST & ~StCarry) | (carry ? StCarry : 0); }
void SetOverflow(bool overflow) { Cpu.ST = (Cpu.ST & ~StOverflow) | (overflow ? StOverflow : 0); }

uint16_t CarryFlag(bool carry) { return carry ? StCarry : 0; }
uint16_t OverflowFlag(bool overflow) { return overflow ? StOverflow : 0; }

// The general operand of IR bits 5-4/3-0, resolved once; a register is read and written in place.
template <unsigned Ts, typename Ws>
struct Operand {
  const Ws& ws;
  unsigned n;
  uint16_t address;

  uint16_t Read() const { return ReadOperandWord<Ts>(ws, n, address); }
  void Write(uint16_t value) const { WriteOperandWord<Ts>(ws, n, address, value); }
};

template <unsigned Ts, Path P, typename Body>
[[gnu::always_inline]] inline void WithOperand(unsigned ir, Body body) {
  WithWorkspaceOn<P, Ts == 2>([=]<typename Ws>(const Ws& ws) {
    const unsigned n = ir & 15;
    body(Operand<Ts, Ws>{ws, n, EffectiveAddress<Ts>(ws, n, 2)});
  });
}

// The status is set before the result is written: nothing a write reaches can see ST. The result
// is written even when it equals the operand.
[[gnu::always_inline]] inline void WriteResult(const auto& operand, uint16_t r, uint16_t carry_bits = 0) {
  UpdateStatus(StCompareBits | StCarryBits, ResultFlags(r) | carry_bits);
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
    SetResultFlags(value);
    SetOverflow(value == 0x8000);
  }
};

struct Negate {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t value = v.Read();
    UpdateStatus(StCompareBits | StOverflow,
                 ResultFlags(static_cast<uint16_t>(-value)) | OverflowFlag(value == 0x8000));
    v.Write(static_cast<uint16_t>(-value));
  }
};

struct Invert {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = ~v.Read();
    UpdateStatus(StCompareBits, ResultFlags(r));
    v.Write(r);
  }
};

// C is the carry out of bit 15 of the 17-bit sum; OV is set when the signed result overflows.
struct Increment {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() + 1;
    WriteResult(v, r, CarryFlag(r == 0x0000) | OverflowFlag(r == 0x8000));
  }
};

struct IncrementByTwo {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() + 2;
    WriteResult(v, r, CarryFlag(r <= 0x0001) | OverflowFlag(r == 0x8000 || r == 0x8001));
  }
};

struct Decrement {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() - 1;
    WriteResult(v, r, CarryFlag(r != 0xFFFF) | OverflowFlag(r == 0x7FFF));
  }
};

struct DecrementByTwo {
  [[gnu::always_inline]] static void Apply(const auto& v) {
    const uint16_t r = v.Read() - 2;
    WriteResult(v, r, CarryFlag(r < 0xFFFE) | OverflowFlag(r == 0x7FFE || r == 0x7FFF));
  }
};

// The handlers of a single-operand form, per source mode and path.
template <typename Op, unsigned Ts, Path P>
[[gnu::flatten]] void SingleOperand(unsigned ir) {
  WithOperand<Ts, P>(ir, [](const auto& v) { Op::Apply(v); });
}

template <typename Op>
constexpr SourceHandlers SingleOperandVariants() {
  return []<std::size_t... Ts>(std::index_sequence<Ts...>) {
    return SourceHandlers{{&SingleOperand<Op, Ts, Path::Checking>...},
                          {&SingleOperand<Op, Ts, Path::Direct>...}};
  }
  (std::make_index_sequence<4>());
}

// Rd holds the high half and the word after it the low half; for R15 that word lies past the
// workspace.
template <unsigned Ts>
void Mpy(unsigned) {
  const uint16_t m = ReadWord(ResolveSource<Ts>());
  const unsigned d = (Cpu.IR >> 6) & 15;
  const uint32_t product = uint32_t{ReadRegister(d)} * m;
  WriteRegister(d, static_cast<uint16_t>(product >> 16));
  WriteRegister(d + 1, static_cast<uint16_t>(product));
}

// A divisor not above the high half (zero included) only sets OV: the quotient would not fit.
template <unsigned Ts>
void Div(unsigned) {
  const uint16_t divisor = ReadWord(ResolveSource<Ts>());
  const unsigned d = (Cpu.IR >> 6) & 15;
  const uint16_t high = ReadRegister(d);
  if (divisor <= high) {
    SetOverflow(true);
    return;
  }
  const uint32_t dividend = uint32_t{high} << 16 | ReadRegister(d + 1);
  WriteRegister(d, static_cast<uint16_t>(dividend / divisor));
  WriteRegister(d + 1, static_cast<uint16_t>(dividend % divisor));
  SetOverflow(false);
}

// A count field of 0 takes the count from R0 bits 3-0, and 0 there means 16. shift gets the count
// and the register's value, sets C (and OV for SLA) and returns the result; the compare flags come
// from the result.
template <Path P, typename Shift>
[[gnu::always_inline]] inline void ShiftRegister(unsigned ir, Shift shift) {
  WithWorkspaceOn<P, false>([=](const auto& ws) {
    unsigned count = (ir >> 4) & 15;
    if (count == 0) count = ws.Read(0) & 15;
    if (count == 0) count = 16;
    const unsigned w = ir & 15;
    const uint16_t r = shift(count, ws.Read(w));
    UpdateStatus(StCompareBits, ResultFlags(r));
    ws.Write(w, r);
  });
}

// Arithmetic shift: the sign bit stays.
template <Path P>
[[gnu::flatten]] void ShiftRightArithmetic(unsigned ir) {
  ShiftRegister<P>(ir, [](unsigned count, uint16_t v) {
    const int32_t signed_value = static_cast<int16_t>(v);
    SetCarry((signed_value >> (count - 1)) & 1);
    return static_cast<uint16_t>(signed_value >> count);
  });
}

template <Path P>
[[gnu::flatten]] void ShiftRightLogical(unsigned ir) {
  ShiftRegister<P>(ir, [](unsigned count, uint16_t v) {
    const uint32_t value = v;
    SetCarry((value >> (count - 1)) & 1);
    return static_cast<uint16_t>(value >> count);
  });
}

// OV compares only the final sign with the sign of the operand.
template <Path P>
[[gnu::flatten]] void ShiftLeftArithmetic(unsigned ir) {
  ShiftRegister<P>(ir, [](unsigned count, uint16_t v) {
    const uint32_t value = v;
    const uint16_t r = static_cast<uint16_t>(value << count);
    SetCarry((value << (count - 1)) & 0x8000);
    SetOverflow((r ^ v) & 0x8000);
    return r;
  });
}

// The carry is bit 15 of the value before the last step, which lands in bit 14 of the result.
template <Path P>
[[gnu::flatten]] void ShiftRightCircular(unsigned ir) {
  ShiftRegister<P>(ir, [](unsigned count, uint16_t v) {
    const uint16_t r = std::rotr(v, static_cast<int>(count));
    SetCarry(r & 0x4000);
    return r;
  });
}

}  // namespace

constinit const SourceHandlers OpCLR = SingleOperandVariants<Clear>();
constinit const SourceHandlers OpSETO = SingleOperandVariants<SetToOnes>();
constinit const SourceHandlers OpSWPB = SingleOperandVariants<SwapBytes>();
constinit const SourceHandlers OpABS = SingleOperandVariants<Absolute>();
constinit const SourceHandlers OpNEG = SingleOperandVariants<Negate>();
constinit const SourceHandlers OpINV = SingleOperandVariants<Invert>();
constinit const SourceHandlers OpINC = SingleOperandVariants<Increment>();
constinit const SourceHandlers OpINCT = SingleOperandVariants<IncrementByTwo>();
constinit const SourceHandlers OpDEC = SingleOperandVariants<Decrement>();
constinit const SourceHandlers OpDECT = SingleOperandVariants<DecrementByTwo>();
constinit const SourceHandlers OpMPY = OnBothPaths<4>({Mpy<0>, Mpy<1>, Mpy<2>, Mpy<3>});
constinit const SourceHandlers OpDIV = OnBothPaths<4>({Div<0>, Div<1>, Div<2>, Div<3>});
constinit const RegisterHandlers OpSRA =
    ForEachPath<ShiftRightArithmetic<Path::Checking>, ShiftRightArithmetic<Path::Direct>>();
constinit const RegisterHandlers OpSRL =
    ForEachPath<ShiftRightLogical<Path::Checking>, ShiftRightLogical<Path::Direct>>();
constinit const RegisterHandlers OpSLA =
    ForEachPath<ShiftLeftArithmetic<Path::Checking>, ShiftLeftArithmetic<Path::Direct>>();
constinit const RegisterHandlers OpSRC =
    ForEachPath<ShiftRightCircular<Path::Checking>, ShiftRightCircular<Path::Direct>>();

}  // namespace tivaloren
