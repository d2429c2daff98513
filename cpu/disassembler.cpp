#include "cpu/disassembler.h"

#include <array>

#include "cpu/instruction_set.h"

namespace tivaloren {
namespace {

using enum InstructionFormat;

std::string Hex(uint16_t value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text = ">";
  for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(value >> shift) & 0xF];
  return text;
}

std::string Register(unsigned n) { return "R" + std::to_string(n); }

// Builds the text of one instruction, taking extension words in order.
class Decoder {
 public:
  Decoder(uint16_t address, uint16_t word, std::span<const uint16_t> extension)
      : address_(address), word_(word), extension_(extension) {}

  Disassembly Run() {
    const InstructionInfo* info = FindInstruction(word_);
    if (info == nullptr) return {"DATA " + Hex(word_), 1};
    std::string mnemonic(info->mnemonic);
    std::string operands = Operands(info->format);
    if (operands.empty()) return {mnemonic, 1 + used_};
    mnemonic.resize(5, ' ');
    return {mnemonic + operands, 1 + used_};
  }

 private:
  uint16_t NextWord() {
    uint16_t value = static_cast<size_t>(used_) < extension_.size() ? extension_[used_] : 0;
    ++used_;
    return value;
  }

  // Mode in bits 5-4 and register in bits 3-0 of the field.
  std::string General(unsigned field) {
    const unsigned n = field & 0xF;
    switch ((field >> 4) & 3) {
      case 0:
        return Register(n);
      case 1:
        return "*" + Register(n);
      case 2: {
        std::string text = "@" + Hex(NextWord());
        return n == 0 ? text : text + "(" + Register(n) + ")";
      }
      default:
        return "*" + Register(n) + "+";
    }
  }

  std::string Operands(InstructionFormat format) {
    const unsigned bits9to6 = (word_ >> 6) & 0xF;
    const auto displacement = static_cast<int8_t>(word_ & 0xFF);
    switch (format) {
      case TwoOperand: {
        std::string source = General(word_ & 0x3F);
        return source + "," + General((word_ >> 6) & 0x3F);
      }
      case RegisterSource:
        return General(word_ & 0x3F) + "," + Register(bits9to6);
      case Xop:
        return General(word_ & 0x3F) + "," + std::to_string(bits9to6);
      case CruMultiple:
        return General(word_ & 0x3F) + "," + std::to_string(bits9to6 == 0 ? 16 : bits9to6);
      case Jump:
        return Hex(static_cast<uint16_t>(address_ + 2 + 2 * displacement));
      case CruBit:
        return std::to_string(displacement);
      case Shift:
        return Register(word_ & 0xF) + "," + std::to_string((word_ >> 4) & 0xF);
      case SingleOperand:
        return General(word_ & 0x3F);
      case Immediate:
        return Register(word_ & 0xF) + "," + Hex(NextWord());
      case ImmediateOnly:
        return Hex(NextWord());
      case StoreRegister:
        return Register(word_ & 0xF);
      case NoOperand:
        return {};
    }
    return {};
  }

  uint16_t address_;
  uint16_t word_;
  std::span<const uint16_t> extension_;
  int used_ = 0;
};

}  // namespace

int InstructionLength(uint16_t word) {
  const InstructionInfo* info = FindInstruction(word);
  return info ? InstructionWordCount(*info, word) : 1;
}

Disassembly Disassemble(uint16_t address, uint16_t word, std::span<const uint16_t> extension) {
  return Decoder(address, word, extension).Run();
}

Disassembly DisassembleAt(uint16_t address, const std::function<uint16_t(uint16_t)>& read_word) {
  const uint16_t word = read_word(address);
  std::array<uint16_t, 2> extension{};
  for (int i = 0; i + 1 < InstructionLength(word); ++i) {
    extension[i] = read_word(static_cast<uint16_t>(address + 2 + 2 * i));
  }
  return Disassemble(address, word, extension);
}

uint16_t IgnoredBits(uint16_t word) {
  const InstructionInfo* info = FindInstruction(word);
  if (info == nullptr) return 0;
  switch (info->format) {
    case Immediate:
    case StoreRegister:
      return 0x0010;  // the register is bits 3-0; bit 4 is not looked at
    case ImmediateOnly:
    case NoOperand:
      return 0x001F;
    default:
      return 0;
  }
}

}  // namespace tivaloren
