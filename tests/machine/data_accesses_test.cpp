#include "machine/data_accesses.h"

#include <random>

#include "support/machine_fixture.h"

namespace tivaloren::testing {
namespace {

class DataAccessesTest : public MachineTest {
 protected:
  // The on-chip RAM byte an address reaches, or -1.
  static int RamIndex(uint16_t address) { return InOnChipRam(address) ? address & 0xFF : -1; }

  // Every on-chip RAM byte the instruction changed must lie in a write the prediction named.
  void ExpectChangesPredicted() {
    const DataAccesses predicted = PredictDataAccesses(machine);
    uint8_t before[OnChipRamSize];
    for (int i = 0; i < OnChipRamSize; ++i) before[i] = ByteOf(OnChipRam, i);
    const uint16_t pc = cpu.PC;
    const uint16_t word = PeekWord(pc);
    machine.StepInLoop(never, 64);
    for (int i = 0; i < OnChipRamSize; ++i) {
      if (ByteOf(OnChipRam, i) == before[i]) continue;
      bool covered = false;
      for (int a = 0; a < predicted.count; ++a) {
        const DataAccess& access = predicted.list[a];
        for (int b = 0; b < access.size; ++b) {
          covered |= access.write && RamIndex(static_cast<uint16_t>(access.address + b)) == i;
        }
      }
      ASSERT_TRUE(covered) << "instruction " << std::hex << word << " at " << pc << " changed RAM byte " << i;
    }
  }

  const std::atomic<bool> never{false};
};

// Random instruction words over random register contents, the workspace on chip: whatever an
// instruction writes into the on-chip RAM, the prediction has named beforehand.
TEST_F(DataAccessesTest, EveryRamWriteOfRandomInstructionsIsPredicted) {
  std::mt19937 random(9900);
  for (uint16_t& word : RomImage) word = static_cast<uint16_t>(random());
  for (int round = 0; round < 2000; ++round) {
    cpu.WP = static_cast<uint16_t>(0xF000 + 2 * (random() % 0x70));
    cpu.PC = static_cast<uint16_t>(0x4000 + 2 * (random() % 0x1FF0));
    cpu.ST = 0;
    for (unsigned n = 0; n < 16; ++n) {
      // register values that point into the RAM half the time, so indirect operands land there
      const auto value = static_cast<uint16_t>(random() % 2 ? 0xF000 + random() % 0xF8 : random());
      machine.PokeByte(static_cast<uint16_t>(cpu.WP + 2 * n), static_cast<uint8_t>(value >> 8));
      machine.PokeByte(static_cast<uint16_t>(cpu.WP + 2 * n + 1), static_cast<uint8_t>(value));
    }
    cpu.WorkspacePointerWritten();
    for (int i = 0; i < 8; ++i) ASSERT_NO_FATAL_FAILURE(ExpectChangesPredicted());
  }
}

}  // namespace
}  // namespace tivaloren::testing
