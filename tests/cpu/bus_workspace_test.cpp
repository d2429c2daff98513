// A workspace the on-chip cache does not hold (its last register lies past the on-chip window) is
// reached through the bus, register by register. Every two- and single-operand form, in every
// addressing mode, must leave the same results there as in a cached on-chip workspace.
#include <string>
#include <vector>

#include "cpu/instruction_set.h"
#include "cpu_test.h"

namespace tivaloren::testing {
namespace {

constexpr uint16_t OnChipWorkspace = 0xF000;
constexpr uint16_t BusWorkspace = 0xF0DC;  // R15 would lie at F0FA, outside the on-chip RAM
constexpr uint16_t DataArea = 0xF040;      // what the operands point at, clear of both workspaces
constexpr unsigned ComparedRegisters = 15;

// One instruction word per form and mode: source R1 (and destination R2) in every mode, with the
// extension words of the indexed modes.
struct Form {
  std::string name;
  uint16_t word;
};

std::vector<Form> Forms() {
  std::vector<Form> forms;
  for (const InstructionInfo& info : InstructionSet()) {
    const std::string name(info.mnemonic);
    switch (info.format) {
      case InstructionFormat::TwoOperand:
        for (unsigned td = 0; td < 4; ++td) {
          for (unsigned ts = 0; ts < 4; ++ts) {
            forms.push_back({name + " Ts" + std::to_string(ts) + " Td" + std::to_string(td),
                             static_cast<uint16_t>(info.opcode | td << 10 | 2 << 6 | ts << 4 | 1)});
          }
        }
        break;
      case InstructionFormat::RegisterSource:
      case InstructionFormat::SingleOperand:
        if (name == "BLWP" || name == "X") break;  // a new workspace or another instruction
        for (unsigned ts = 0; ts < 4; ++ts) {
          if ((name == "B" || name == "BL") && ts == 0) continue;  // a jump into the workspace itself
          const unsigned destination = info.format == InstructionFormat::RegisterSource ? 2 << 6 : 0;
          forms.push_back({name + " Ts" + std::to_string(ts),
                           static_cast<uint16_t>(info.opcode | destination | ts << 4 | 1)});
        }
        break;
      case InstructionFormat::Shift:
        forms.push_back({name + " by count", static_cast<uint16_t>(info.opcode | 3 << 4 | 2)});
        forms.push_back({name + " by R0", static_cast<uint16_t>(info.opcode | 2)});
        break;
      case InstructionFormat::Immediate:
        forms.push_back({name, static_cast<uint16_t>(info.opcode | 2)});
        break;
      default:
        break;
    }
  }
  return forms;
}

class BusWorkspaceTest : public CpuTest {
 protected:
  struct Outcome {
    uint16_t pc, st;
    std::vector<uint16_t> registers;
    std::vector<uint16_t> data;
  };

  Outcome RunIn(uint16_t wp, uint16_t word) {
    for (uint16_t a = DataArea; a < DataArea + 0x40; a += 2)
      SetRam(a, static_cast<uint16_t>(0x9C31 * a + 0x1234));
    Place(0x4000, std::vector<uint16_t>{word, 0x0004, 0x0006});
    cpu.WP = wp;
    cpu.PC = 0x4000;
    cpu.ST = 0x5A50;
    const uint16_t values[] = {0x0003, DataArea, DataArea + 0x10, 0x8001, 0x7FFF};
    for (unsigned n = 0; n < ComparedRegisters; ++n)
      SetRegister(n, n < 5 ? values[n] : static_cast<uint16_t>(n));
    Step();
    Outcome outcome{cpu.PC, cpu.ST, {}, {}};
    for (unsigned n = 0; n < ComparedRegisters; ++n) outcome.registers.push_back(Register(n));
    for (uint16_t a = DataArea; a < DataArea + 0x40; a += 2) outcome.data.push_back(ReadWord(a));
    return outcome;
  }
};

TEST_F(BusWorkspaceTest, EveryFormLeavesTheResultsOfTheOnChipWorkspace) {
  const std::vector<Form> forms = Forms();
  ASSERT_GT(forms.size(), 250u);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    const Outcome on_chip = RunIn(OnChipWorkspace, form.word);
    const Outcome bus = RunIn(BusWorkspace, form.word);
    EXPECT_EQ(cpu.workspace_table, DispatchTables::Get().checking);  // the bus path was taken
    EXPECT_EQ(bus.pc, on_chip.pc);
    EXPECT_EQ(bus.st, on_chip.st);
    EXPECT_EQ(bus.registers, on_chip.registers);
    EXPECT_EQ(bus.data, on_chip.data);
  }
  EXPECT_EQ(host.reports, std::vector<std::string>{});
}

}  // namespace
}  // namespace tivaloren::testing
