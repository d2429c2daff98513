// The instruction table's status bits (what an editor shows for a mnemonic) against what each
// instruction does: from random registers, status and CRU inputs, an instruction changes no bit
// outside its entry, and over the runs every bit of its entry changes at least once.
#include <random>
#include <string>

#include "cpu/instruction_set.h"
#include "cpu_test.h"

namespace tivaloren::testing {
namespace {

using StatusBitsTest = CpuTest;

// Register operands only (modes 0), so that every operand stays in the workspace.
uint16_t RegisterModes(const InstructionInfo& info, uint16_t word) {
  switch (info.format) {
    case InstructionFormat::TwoOperand:
      return word & ~0x0C30;
    case InstructionFormat::RegisterSource:
    case InstructionFormat::Xop:
    case InstructionFormat::CruMultiple:
    case InstructionFormat::SingleOperand:
      return word & ~0x0030;
    default:
      return word;
  }
}

TEST_F(StatusBitsTest, TableNamesTheBitsEachInstructionChanges) {
  // RTWP loads the whole register and X runs another instruction; the controls stop or reset the machine.
  const std::string skipped = " RTWP X IDLE RSET CKON CKOF LREX ";
  std::mt19937 random(7);
  for (const InstructionInfo& info : InstructionSet()) {
    if (skipped.find(" " + std::string(info.mnemonic) + " ") != std::string::npos) continue;
    SCOPED_TRACE(std::string(info.mnemonic));
    uint16_t changed = 0;
    for (int run = 0; run < 400; ++run) {
      ResetMachine();
      for (unsigned n = 0; n < 16; ++n) SetRegister(n, static_cast<uint16_t>(random()));
      for (uint8_t& bit : CruBits) bit = static_cast<uint8_t>(random() & 1);
      const auto offset = static_cast<uint16_t>(random() % FormatSpan(info.format));
      const auto word = RegisterModes(info, static_cast<uint16_t>(info.opcode + offset));
      PlaceWords(0x4000, {word, static_cast<uint16_t>(random())});
      cpu.PC = 0x4000;
      // The defined bits at random, the interrupt mask 0 so that no interrupt is taken.
      const auto before = static_cast<uint16_t>(random() & 0xFE00);
      cpu.ST = before;
      Step();
      const uint16_t difference = cpu.ST ^ before;
      ASSERT_EQ(difference & ~info.status_bits, 0) << "word >" << std::hex << word;
      changed |= difference;
    }
    EXPECT_EQ(changed, info.status_bits);
  }
}

}  // namespace
}  // namespace tivaloren::testing
