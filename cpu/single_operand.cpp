// Single-operand arithmetic, the shifts, MPY and DIV. All work on words.
#include <bit>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

void SetCarry(bool carry) { Cpu.ST = (Cpu.ST & ~StCarry) | (carry ? StCarry : 0); }
void SetOverflow(bool overflow) { Cpu.ST = (Cpu.ST & ~StOverflow) | (overflow ? StOverflow : 0); }

// Resolves the operand, reads it, and returns its address and value.
struct Operand {
  uint16_t address;
  uint16_t value;
};

Operand ReadOperand() {
  const uint16_t address = ResolveSourceOperand();
  return {address, ReadWord(address)};
}

// The result is written even when it equals the operand.
uint16_t WriteResult(const Operand& operand, uint16_t r) {
  WriteWord(operand.address, r);
  SetResultFlags(r);
  return r;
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

ShiftOperand ReadShiftOperand() {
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

void OpCLR() { WriteWord(ResolveSourceOperand(), 0x0000); }
void OpSETO() { WriteWord(ResolveSourceOperand(), 0xFFFF); }

void OpSWPB() {
  const Operand v = ReadOperand();
  WriteWord(v.address, static_cast<uint16_t>(v.value >> 8 | v.value << 8));
}

// ABS sets the compare flags from the operand before the change.
void OpABS() {
  const Operand v = ReadOperand();
  WriteWord(v.address, (v.value & 0x8000) ? static_cast<uint16_t>(-v.value) : v.value);
  SetResultFlags(v.value);
  SetOverflow(v.value == 0x8000);
}

void OpNEG() {
  const Operand v = ReadOperand();
  WriteResult(v, static_cast<uint16_t>(-v.value));
  SetOverflow(v.value == 0x8000);
}

void OpINV() {
  const Operand v = ReadOperand();
  WriteResult(v, static_cast<uint16_t>(~v.value));
}

void OpINC() {
  const Operand v = ReadOperand();
  const uint16_t r = WriteResult(v, v.value + 1);
  SetCarry(r == 0x0000);
  SetOverflow(r == 0x8000);
}

void OpINCT() {
  const Operand v = ReadOperand();
  const uint16_t r = WriteResult(v, v.value + 2);
  SetCarry(r <= 0x0001);
  SetOverflow(r == 0x8000 || r == 0x8001);
}

void OpDEC() {
  const Operand v = ReadOperand();
  const uint16_t r = WriteResult(v, v.value - 1);
  SetCarry(r != 0xFFFF);
  SetOverflow(r == 0x7FFF);
}

void OpDECT() {
  const Operand v = ReadOperand();
  const uint16_t r = WriteResult(v, v.value - 2);
  SetCarry(r < 0xFFFE);
  SetOverflow(r == 0x7FFE || r == 0x7FFF);
}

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

// Rd holds the high half and the word after it the low half; for R15 that word lies past the
// workspace.
void OpMPY() {
  const uint16_t m = ReadWord(ResolveSourceOperand());
  const unsigned d = (Cpu.IR >> 6) & 15;
  const uint32_t product = uint32_t{ReadRegister(d)} * m;
  WriteRegister(d, static_cast<uint16_t>(product >> 16));
  WriteRegister(d + 1, static_cast<uint16_t>(product));
}

// A divisor not above the high half (zero included) only sets OV: the quotient would not fit.
void OpDIV() {
  const uint16_t divisor = ReadWord(ResolveSourceOperand());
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

}  // namespace tivaloren
