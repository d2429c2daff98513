#include "machine/data_accesses.h"

#include "cpu/instruction_set.h"

namespace tivaloren {
namespace {

using enum InstructionFormat;

constexpr bool Read = false;
constexpr bool Write = true;

// Follows the instruction's operand decoding over a peeked copy of the state: extension words
// step on from PC, and an auto-increment shows in later reads of its register.
class Decoder {
 public:
  explicit Decoder(const Machine& machine) : machine_(machine), pc_(machine.cpu.PC + 2) {}

  uint16_t RegisterAddress(unsigned n) const { return static_cast<uint16_t>(machine_.cpu.WP + 2 * n); }
  uint16_t RegisterValue(unsigned n) const {
    return n == incremented_ ? increment_value_ : machine_.PeekWord(RegisterAddress(n));
  }
  uint16_t Peek(uint16_t address) const { return machine_.PeekWord(address); }

  void AccessRegister(unsigned n, bool write) { out.Add(RegisterAddress(n), 2, write); }

  // The effective address of a general operand, with the register accesses its mode makes.
  uint16_t Operand(unsigned mode, unsigned n, uint8_t size) {
    switch (mode) {
      case 0:
        return RegisterAddress(n);
      case 1:
        AccessRegister(n, Read);
        return RegisterValue(n);
      case 2: {
        const uint16_t extension = Peek(pc_);
        pc_ += 2;
        if (n == 0) return extension;
        AccessRegister(n, Read);
        return static_cast<uint16_t>(RegisterValue(n) + extension);
      }
      default: {
        AccessRegister(n, Read);
        const uint16_t address = RegisterValue(n);
        AccessRegister(n, Write);
        incremented_ = n;
        increment_value_ = static_cast<uint16_t>(address + size);
        return address;
      }
    }
  }

  uint16_t SourceOperand(uint16_t word, uint8_t size) { return Operand((word >> 4) & 3, word & 15, size); }

  DataAccesses out;

 private:
  const Machine& machine_;
  uint16_t pc_;
  unsigned incremented_ = 16;
  uint16_t increment_value_ = 0;
};

void TwoOperandAccesses(Decoder& d, uint16_t word) {
  const uint8_t size = (word & 0x1000) ? 1 : 2;
  const unsigned operation = word & 0xE000;
  d.out.Add(d.SourceOperand(word, size), size, Read);
  const uint16_t destination = d.Operand((word >> 10) & 3, (word >> 6) & 15, size);
  const bool compare = operation == 0x8000;
  const bool move = operation == 0xC000;
  if (!move) d.out.Add(destination, size, Read);
  if (!compare) d.out.Add(destination, size, Write);
}

// COC, CZC, XOR, MPY and DIV: the source, then the register in bits 9-6 (and the word after it,
// which for R15 lies past the workspace).
void RegisterSourceAccesses(Decoder& d, uint16_t word) {
  const uint16_t source = d.SourceOperand(word, 2);
  d.out.Add(source, 2, Read);
  const unsigned n = (word >> 6) & 15;
  switch (word & 0xFC00) {
    case 0x2000:  // COC
    case 0x2400:  // CZC
      d.AccessRegister(n, Read);
      break;
    case 0x2800:  // XOR
      d.AccessRegister(n, Read);
      d.AccessRegister(n, Write);
      break;
    case 0x3800:  // MPY
      d.AccessRegister(n, Read);
      d.AccessRegister(n, Write);
      d.AccessRegister(n + 1, Write);
      break;
    default:  // DIV: on an overflow the registers stay unwritten
      d.AccessRegister(n, Read);
      if (d.Peek(source) <= d.RegisterValue(n)) break;
      d.AccessRegister(n + 1, Read);
      d.AccessRegister(n, Write);
      d.AccessRegister(n + 1, Write);
  }
}

// BLWP and XOP: the new workspace gets the old WP, PC and ST in R13-R15.
void ContextSwitchWrites(Decoder& d, uint16_t new_wp) {
  for (unsigned n = 13; n <= 15; ++n) d.out.Add(static_cast<uint16_t>(new_wp + 2 * n), 2, Write);
}

void InstructionAccesses(Decoder& d, uint16_t word);

void SingleOperandAccesses(Decoder& d, uint16_t word) {
  const uint16_t address = d.SourceOperand(word, 2);
  switch (word & 0xFFC0) {
    case 0x0400:  // BLWP: the vector's two words, then the context
      d.out.Add(address, 2, Read);
      ContextSwitchWrites(d, d.Peek(address));
      d.out.Add(static_cast<uint16_t>(address + 2), 2, Read);
      break;
    case 0x0440:  // B
      break;
    case 0x0480: {  // X: the target word, then the target's own accesses (its extension words
                    // follow the X's); the links of an X chain are not followed
      d.out.Add(address, 2, Read);
      const uint16_t target = d.Peek(address);
      if ((target & 0xFFC0) != 0x0480) InstructionAccesses(d, target);
      break;
    }
    case 0x0680:  // BL
      d.AccessRegister(11, Write);
      break;
    case 0x04C0:  // CLR
    case 0x0700:  // SETO
      d.out.Add(address, 2, Write);
      break;
    default:  // read, change, write back
      d.out.Add(address, 2, Read);
      d.out.Add(address, 2, Write);
  }
}

void XopAccesses(Decoder& d, uint16_t word) {
  d.SourceOperand(word, 1);  // the operand's address is passed, not read
  const auto vector = static_cast<uint16_t>(0x0040 + 4 * ((word >> 6) & 15));
  d.out.Add(vector, 2, Read);
  const uint16_t new_wp = d.Peek(vector);
  d.out.Add(static_cast<uint16_t>(new_wp + 22), 2, Write);
  ContextSwitchWrites(d, new_wp);
  d.out.Add(static_cast<uint16_t>(vector + 2), 2, Read);
}

void CruMultipleAccesses(Decoder& d, uint16_t word) {
  const unsigned count = (word >> 6) & 15;
  const uint8_t size = (count != 0 && count <= 8) ? 1 : 2;
  const uint16_t address = d.SourceOperand(word, size);
  d.AccessRegister(12, Read);
  d.out.Add(address, size, (word & 0xFC00) == 0x3400);  // STCR writes, LDCR reads
}

void ImmediateAccesses(Decoder& d, uint16_t word) {
  const unsigned n = word & 15;
  const unsigned operation = word & 0xFFE0;
  if (operation != 0x0200) d.AccessRegister(n, Read);   // all but LI read
  if (operation != 0x0280) d.AccessRegister(n, Write);  // all but CI write
}

void ShiftAccesses(Decoder& d, uint16_t word) {
  if (((word >> 4) & 15) == 0) d.AccessRegister(0, Read);
  d.AccessRegister(word & 15, Read);
  d.AccessRegister(word & 15, Write);
}

void InstructionAccesses(Decoder& d, uint16_t word) {
  const InstructionInfo* info = FindInstruction(word);
  if (info == nullptr) return;
  switch (info->format) {
    case TwoOperand:
      TwoOperandAccesses(d, word);
      break;
    case RegisterSource:
      RegisterSourceAccesses(d, word);
      break;
    case Xop:
      XopAccesses(d, word);
      break;
    case CruMultiple:
      CruMultipleAccesses(d, word);
      break;
    case CruBit:
      d.AccessRegister(12, Read);
      break;
    case Shift:
      ShiftAccesses(d, word);
      break;
    case SingleOperand:
      SingleOperandAccesses(d, word);
      break;
    case Immediate:
      ImmediateAccesses(d, word);
      break;
    case StoreRegister:
      d.AccessRegister(word & 15, Write);
      break;
    case NoOperand:
      if ((word & 0xFFE0) == 0x0380) {  // RTWP: ST, PC, WP from R15, R14, R13
        for (unsigned n = 15; n >= 13; --n) d.AccessRegister(n, Read);
      }
      break;
    case Jump:
    case ImmediateOnly:
      break;
  }
}

}  // namespace

DataAccesses PredictDataAccesses(const Machine& machine) {
  Decoder d(machine);
  InstructionAccesses(d, machine.PeekWord(machine.cpu.PC));
  return d.out;
}

}  // namespace tivaloren
