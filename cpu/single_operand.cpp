// Single-operand arithmetic, the shifts, MPY and DIV. All work on words.
#include <bit>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

void SetCarry(bool carry) { Cpu.ST = (Cpu.ST & ~StCarry) | (carry ? StCarry : 0); }
void SetOverflow(bool overflow) { Cpu.ST = (Cpu.ST & ~StOverflow) | (overflow ? StOverflow : 0); }

struct Operand {
  uint16_t address;
  uint16_t value;
};

template <unsigned Ts>
Operand ReadOperand() {
  const uint16_t address = ResolveSource<Ts>();
  return {address, ReadWord(address)};
}

// The result is written even when it equals the operand.
[[gnu::always_inline]] inline uint16_t WriteResult(const Operand& operand, uint16_t r) {
  WriteWord(operand.address, r);
  SetResultFlags(r);
  return r;
}

template <unsigned Ts>
void Clr() {
  WriteWord(ResolveSource<Ts>(), 0x0000);
}

template <unsigned Ts>
void Seto() {
  WriteWord(ResolveSource<Ts>(), 0xFFFF);
}

template <unsigned Ts>
void Swpb() {
  const Operand v = ReadOperand<Ts>();
  WriteWord(v.address, static_cast<uint16_t>(v.value >> 8 | v.value << 8));
}

// ABS sets the compare flags from the operand before the change.
template <unsigned Ts>
void Abs() {
  const Operand v = ReadOperand<Ts>();
  WriteWord(v.address, (v.value & 0x8000) ? static_cast<uint16_t>(-v.value) : v.value);
  SetResultFlags(v.value);
  SetOverflow(v.value == 0x8000);
}

template <unsigned Ts>
void Neg() {
  const Operand v = ReadOperand<Ts>();
  WriteResult(v, static_cast<uint16_t>(-v.value));
  SetOverflow(v.value == 0x8000);
}

template <unsigned Ts>
void Inv() {
  const Operand v = ReadOperand<Ts>();
  WriteResult(v, static_cast<uint16_t>(~v.value));
}

// C is the carry out of bit 15 of the 17-bit sum; OV is set when the signed result overflows.
template <unsigned Ts>
void Inc() {
  const Operand v = ReadOperand<Ts>();
  const uint16_t r = WriteResult(v, v.value + 1);
  SetCarry(r == 0x0000);
  SetOverflow(r == 0x8000);
}

template <unsigned Ts>
void Inct() {
  const Operand v = ReadOperand<Ts>();
  const uint16_t r = WriteResult(v, v.value + 2);
  SetCarry(r <= 0x0001);
  SetOverflow(r == 0x8000 || r == 0x8001);
}

template <unsigned Ts>
void Dec() {
  const Operand v = ReadOperand<Ts>();
  const uint16_t r = WriteResult(v, v.value - 1);
  SetCarry(r != 0xFFFF);
  SetOverflow(r == 0x7FFF);
}

template <unsigned Ts>
void Dect() {
  const Operand v = ReadOperand<Ts>();
  const uint16_t r = WriteResult(v, v.value - 2);
  SetCarry(r < 0xFFFE);
  SetOverflow(r == 0x7FFE || r == 0x7FFF);
}

// Rd holds the high half and the word after it the low half; for R15 that word lies past the
// workspace.
template <unsigned Ts>
void Mpy() {
  const uint16_t m = ReadWord(ResolveSource<Ts>());
  const unsigned d = (Cpu.IR >> 6) & 15;
  const uint32_t product = uint32_t{ReadRegister(d)} * m;
  WriteRegister(d, static_cast<uint16_t>(product >> 16));
  WriteRegister(d + 1, static_cast<uint16_t>(product));
}

// A divisor not above the high half (zero included) only sets OV: the quotient would not fit.
template <unsigned Ts>
void Div() {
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

// A count field of 0 takes the count from R0 bits 3-0, and 0 there means 16.
unsigned ShiftCount() {
  unsigned count = (Cpu.IR >> 4) & 15;
  if (count == 0) count = ReadRegister(0) & 15;
  return count == 0 ? 16 : count;
}

struct ShiftOperand {
  unsigned w;
  unsigned count;
  uint16_t value;
};

[[gnu::always_inline]] inline ShiftOperand ReadShiftOperand() {
  const unsigned count = ShiftCount();
  const unsigned w = Cpu.IR & 15;
  return {w, count, ReadRegister(w)};
}

// The shift has set C (and OV for SLA); the compare flags come from the result.
void FinishShift(unsigned w, uint16_t r) {
  WriteRegister(w, r);
  SetResultFlags(r);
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
void OpSRA() {
  const auto [w, count, v] = ReadShiftOperand();
  const int32_t signed_value = static_cast<int16_t>(v);
  SetCarry((signed_value >> (count - 1)) & 1);
  FinishShift(w, static_cast<uint16_t>(signed_value >> count));
}

void OpSRL() {
  const auto [w, count, v] = ReadShiftOperand();
  const uint32_t value = v;
  SetCarry((value >> (count - 1)) & 1);
  FinishShift(w, static_cast<uint16_t>(value >> count));
}

// OV compares only the final sign with the sign of the operand.
void OpSLA() {
  const auto [w, count, v] = ReadShiftOperand();
  const uint32_t value = v;
  const uint16_t r = static_cast<uint16_t>(value << count);
  SetCarry((value << (count - 1)) & 0x8000);
  SetOverflow((r ^ v) & 0x8000);
  FinishShift(w, r);
}

// The carry is bit 15 of the value before the last step, which lands in bit 14 of the result.
void OpSRC() {
  const auto [w, count, v] = ReadShiftOperand();
  const uint16_t r = std::rotr(v, static_cast<int>(count));
  SetCarry(r & 0x4000);
  FinishShift(w, r);
}

}  // namespace tivaloren
