/*
 * Encodes machine instructions and places their bytes at location_. StartInstruction aligns the
 * address and defines the label; Instruction parses the operands by format and passes whole words
 * to EmitWord, and EmitByte stores them in the ROM image. Storing happens in pass 2, while
 * location_ advances in any pass. Bytes beyond the ROM are tallied by NotePastRomEnd and give one
 * error through ReportPastRomEnd once the pass is over.
 */
#include <algorithm>

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {

void Assembly::StartInstruction() {
  location_ += location_ & 1;  // instructions and DATA sit at even addresses; labels follow them
  statement_start_ = location_;
  dollar_ = location_;  // $ in an instruction is its own, aligned, address
  DefineLabel(location_);
}

void Assembly::EmitByte(uint8_t value) {
  // Comes before the placement_problem_ test so that bytes past the ROM are still counted for the
  // size after another problem was noted.
  if (pass_ == 2 && location_ >= RomEnd && location_ < MemoryEnd) {
    NotePastRomEnd();
  } else if (pass_ == 2 && placement_problem_.empty()) {
    if (location_ >= MemoryEnd) {
      placement_problem_ = "code past the end of memory (>FFFF)";
    } else if (location_ < RomStart) {
      placement_problem_ = "bytes placed outside the ROM window >4000->7FFF (at >" + Hex4(location_) + ")";
    } else if (placed_[location_ - RomStart]) {
      placement_problem_ = "overlaps bytes already placed at >" + Hex4(location_);
    } else {
      const auto offset = static_cast<size_t>(location_ - RomStart);
      rom_[offset] = value;
      placed_[offset] = true;
      // One past the highest offset stored, so gaps below it count as part of the image.
      image_size_ = std::max(image_size_, offset + 1);
    }
  }
  // Done in any pass, also for bytes that were not stored, so later addresses do not depend on
  // placement.
  statement_bytes_.push_back(value);
  ++location_;
}

// A program that outgrows the ROM gets one error, with the size it would need, at the statement whose
// bytes first pass >7FFF (reported when the pass ends and the size is known).
void Assembly::NotePastRomEnd() {
  if (!past_rom_site_) {
    past_rom_site_ = LabelSite{{}, file_, line_number_, fields_.mnemonic.column, serial_};
    past_rom_first_ = location_;
  }
  // If the last byte lands at >8003 the end is >8004, and less a start of >4000 the size is >4004,
  // or 16388 bytes.
  past_rom_end_ = std::max(past_rom_end_, location_ + 1);
}

void Assembly::ReportPastRomEnd() {
  if (!past_rom_site_) return;
  const auto size = static_cast<uint64_t>(past_rom_end_ - RomStart);
  ReportAt(*past_rom_site_,
           "the image is " + WithThousands(size) + " bytes; " + WithThousands(RomEnd - RomStart) +
               " fit between >" + Hex4(RomStart) + " and >" + Hex4(RomEnd - 1) +
               " (the first byte past them is placed here, at >" + Hex4(past_rom_first_) + ")");
}

void Assembly::EmitWord(uint16_t value) {
  // High byte first: >1234 goes out as >12, >34.
  EmitByte(static_cast<uint8_t>(value >> 8));
  EmitByte(static_cast<uint8_t>(value));
}

bool Assembly::Instruction(const InstructionInfo& info) {
  using enum InstructionFormat;
  GeneralOperand source, destination;
  uint16_t word = info.opcode;
  uint16_t n = 0;
  int32_t value = 0;
  switch (info.format) {
    case TwoOperand:
      // Nothing is emitted until all operands have parsed, so a false return leaves no partial
      // instruction.
      if (!General(source) || !Comma() || !General(destination) || !EndOfOperands()) return false;
      // Destination field 2 and source field 1 add >0081.
      word |= static_cast<uint16_t>(destination.field << 6 | source.field);
      break;
    case RegisterSource:
      if (!General(source) || !Comma() || !Register(n) || !EndOfOperands()) return false;
      word |= static_cast<uint16_t>(n << 6 | source.field);
      break;
    case Xop:
      if (!General(source) || !Comma() || !Value(0, 15, "XOP number", value) || !EndOfOperands())
        return false;
      word |= static_cast<uint16_t>(value << 6 | source.field);
      break;
    case CruMultiple:
      if (!General(source) || !Comma() || !Value(0, 16, "CRU bit count", value) || !EndOfOperands()) {
        return false;
      }
      word |= static_cast<uint16_t>((value & 0xF) << 6 | source.field);  // 0 and 16 both mean 16
      break;
    case Jump:
      if (!JumpDisplacement(value) || !EndOfOperands()) return false;
      // The mask keeps a negative displacement out of the opcode bits: -1 adds >FF.
      word |= static_cast<uint16_t>(value & 0xFF);
      break;
    case CruBit:
      if (!Value(-128, 127, "CRU bit displacement", value) || !EndOfOperands()) return false;
      word |= static_cast<uint16_t>(value & 0xFF);
      break;
    case Shift:
      if (!Register(n) || !Comma() || !Value(0, 15, "shift count", value) || !EndOfOperands()) return false;
      word |= static_cast<uint16_t>(value << 4 | n);
      break;
    case SingleOperand:
      if (!General(source) || !EndOfOperands()) return false;
      word |= source.field;
      break;
    case Immediate:
      if (!Register(n) || !Comma() || !Value(-32768, 65535, "immediate value", value) || !EndOfOperands()) {
        return false;
      }
      word |= n;
      // Borrows source.word so the immediate goes out after the opcode by the common path below.
      source.word = static_cast<uint16_t>(value);
      break;
    case ImmediateOnly:
      if (!Value(-32768, 65535, "immediate value", value) || !EndOfOperands()) return false;
      source.word = static_cast<uint16_t>(value);
      break;
    case StoreRegister:
      if (!Register(n) || !EndOfOperands()) return false;
      word |= n;
      break;
    case NoOperand:
      break;
  }
  EmitWord(word);
  // The extra words follow the opcode, source before destination, in the order the CPU fetches
  // them.
  if (source.word) EmitWord(*source.word);
  if (destination.word) EmitWord(*destination.word);
  return true;
}

}  // namespace tivaloren::assembler
