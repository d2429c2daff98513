#include <random>

#include "cpu_test.h"
#include "machine/frame_timing.h"

namespace tivaloren::testing {
namespace {

// Reports are swallowed: a random image reaches every kind of instruction word many times.
class SilentHost : public MachineHost {
 public:
  void ReportMessage(const char*) override {}
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override {}
};

using RandomRomTest = CpuTest;

// Arbitrary words as a program: every handler, addressing mode, workspace and jump target must
// stay inside the machine's stores (the sanitizer build checks every access). Left alone, random
// code soon runs into unmapped memory and executes 0000 for ever, so the run is cut into bursts,
// each entering the image at a random word, every other one with a random workspace; the low ROM
// and on-chip RAM are random too, which gives BLWP, XOP and RTWP random vectors.
TEST_F(RandomRomTest, RandomImagesRunWithoutFault) {
  constexpr int Bursts = 300;
  constexpr uint64_t BurstLength = 1000;
  SilentHost silent;
  SetMachineHost(&silent);
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    for (uint16_t& word : RomImage) word = static_cast<uint16_t>(random());
    for (uint8_t& byte : LowRom) byte = static_cast<uint8_t>(random());
    for (uint16_t& word : OnChipRam) word = static_cast<uint16_t>(random());
    ResetMachine();
    RunControl control;
    control.instruction_limit = 0;
    for (int burst = 0; burst < Bursts; ++burst) {
      cpu.PC = static_cast<uint16_t>(0x4000 + (random() & 0x3FFE));
      if (burst % 2) cpu.WP = static_cast<uint16_t>(random());
      control.instruction_limit += BurstLength;
      RunLoop(control);
      ASSERT_EQ(cpu.ExecutingX, 0);
      ASSERT_LE(ScanlineCounter, LinesPerFrame - 1);
    }
    EXPECT_LE(control.instructions, Bursts * BurstLength);
    EXPECT_GT(control.instructions, Bursts * BurstLength / 2);
  }
}

}  // namespace
}  // namespace tivaloren::testing
