// Single-operand arithmetic, the shifts, MPY and DIV. All work on words.
#include <bit>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

void SetCarry(bool carry) { Cpu.ST = (Cpu.ST & ~StCarry) | (carry ? StCarry : 0); }
void SetOverflow(bool overflow) { Cpu.ST = (Cpu.ST & ~StOverflow) | (overflow ? StOverflow : 0); }

constexpr uint16_t StCarryBits = StCarry | StOverflow;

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

template <unsigned Ts, typename Body>
[[gnu::always_inline]] inline void WithOperand(unsigned ir, Body body) {
  WithWorkspace<Ts == 2>([=]<typename Ws>(const Ws& ws) {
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

template <unsigned Ts>
[[gnu::flatten]] void Clr(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) { v.Write(0x0000); });
}

template <unsigned Ts>
[[gnu::flatten]] void Seto(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) { v.Write(0xFFFF); });
}

template <unsigned Ts>
[[gnu::flatten]] void Swpb(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t value = v.Read();
    v.Write(static_cast<uint16_t>(value >> 8 | value << 8));
  });
}

// ABS sets the compare flags from the operand before the change.
template <unsigned Ts>
[[gnu::flatten]] void Abs(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t value = v.Read();
    v.Write((value & 0x8000) ? static_cast<uint16_t>(-value) : value);
    SetResultFlags(value);
    SetOverflow(value == 0x8000);
  });
}

template <unsigned Ts>
[[gnu::flatten]] void Neg(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t value = v.Read();
    UpdateStatus(StCompareBits | StOverflow,
                 ResultFlags(static_cast<uint16_t>(-value)) | OverflowFlag(value == 0x8000));
    v.Write(static_cast<uint16_t>(-value));
  });
}

template <unsigned Ts>
[[gnu::flatten]] void Inv(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t r = ~v.Read();
    UpdateStatus(StCompareBits, ResultFlags(r));
    v.Write(r);
  });
}

// C is the carry out of bit 15 of the 17-bit sum; OV is set when the signed result overflows.
template <unsigned Ts>
[[gnu::flatten]] void Inc(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t r = v.Read() + 1;
    WriteResult(v, r, CarryFlag(r == 0x0000) | OverflowFlag(r == 0x8000));
  });
}

template <unsigned Ts>
[[gnu::flatten]] void Inct(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t r = v.Read() + 2;
    WriteResult(v, r, CarryFlag(r <= 0x0001) | OverflowFlag(r == 0x8000 || r == 0x8001));
  });
}

template <unsigned Ts>
[[gnu::flatten]] void Dec(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t r = v.Read() - 1;
    WriteResult(v, r, CarryFlag(r != 0xFFFF) | OverflowFlag(r == 0x7FFF));
  });
}

template <unsigned Ts>
[[gnu::flatten]] void Dect(unsigned ir) {
  WithOperand<Ts>(ir, [](const auto& v) {
    const uint16_t r = v.Read() - 2;
    WriteResult(v, r, CarryFlag(r < 0xFFFE) | OverflowFlag(r == 0x7FFE || r == 0x7FFF));
  });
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
template <typename Shift>
[[gnu::always_inline]] inline void ShiftRegister(unsigned ir, Shift shift) {
  WithWorkspace([=](const auto& ws) {
    unsigned count = (ir >> 4) & 15;
    if (count == 0) count = ws.Read(0) & 15;
    if (count == 0) count = 16;
    const unsigned w = ir & 15;
    const uint16_t r = shift(count, ws.Read(w));
    UpdateStatus(StCompareBits, ResultFlags(r));
    ws.Write(w, r);
  });
}

}  // namespace

constinit const SourceHandlers OpCLR = {Clr<0>, Clr<1>, Clr<2>, Clr<3>};
constinit const SourceHandlers OpSETO = {Seto<0>, Seto<1>, Seto<2>, Seto<3>};
constinit const SourceHandlers OpSWPB = {Swpb<0>, Swpb<1>, Swpb<2>, Swpb<3>};
constinit const SourceHandlers OpABS = {Abs<0>, Abs<1>, Abs<2>, Abs<3>};
constinit const SourceHandlers OpNEG = {Neg<0>, Neg<1>, Neg<2>, Neg<3>};
constinit const SourceHandlers OpINV = {Inv<0>, Inv<1>, Inv<2>, Inv<3>};
constinit const SourceHandlers OpINC = {Inc<0>, Inc<1>, Inc<2>, Inc<3>};
constinit const SourceHandlers OpINCT = {Inct<0>, Inct<1>, Inct<2>, Inct<3>};
constinit const SourceHandlers OpDEC = {Dec<0>, Dec<1>, Dec<2>, Dec<3>};
constinit const SourceHandlers OpDECT = {Dect<0>, Dect<1>, Dect<2>, Dect<3>};
constinit const SourceHandlers OpMPY = {Mpy<0>, Mpy<1>, Mpy<2>, Mpy<3>};
constinit const SourceHandlers OpDIV = {Div<0>, Div<1>, Div<2>, Div<3>};

// Arithmetic shift: the sign bit stays.
[[gnu::flatten]] void OpSRA(unsigned ir) {
  ShiftRegister(ir, [](unsigned count, uint16_t v) {
    const int32_t signed_value = static_cast<int16_t>(v);
    SetCarry((signed_value >> (count - 1)) & 1);
    return static_cast<uint16_t>(signed_value >> count);
  });
}

[[gnu::flatten]] void OpSRL(unsigned ir) {
  ShiftRegister(ir, [](unsigned count, uint16_t v) {
    const uint32_t value = v;
    SetCarry((value >> (count - 1)) & 1);
    return static_cast<uint16_t>(value >> count);
  });
}

// OV compares only the final sign with the sign of the operand.
[[gnu::flatten]] void OpSLA(unsigned ir) {
  ShiftRegister(ir, [](unsigned count, uint16_t v) {
    const uint32_t value = v;
    const uint16_t r = static_cast<uint16_t>(value << count);
    SetCarry((value << (count - 1)) & 0x8000);
    SetOverflow((r ^ v) & 0x8000);
    return r;
  });
}

// The carry is bit 15 of the value before the last step, which lands in bit 14 of the result.
[[gnu::flatten]] void OpSRC(unsigned ir) {
  ShiftRegister(ir, [](unsigned count, uint16_t v) {
    const uint16_t r = std::rotr(v, static_cast<int>(count));
    SetCarry(r & 0x4000);
    return r;
  });
}

}  // namespace tivaloren
