#include <cstdio>
#include <vector>

#include "machine/frame_timing.h"
#include "support/machine_fixture.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

class ResetAndLoadingTest : public MachineTest {
 protected:
  static std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
  }
};

TEST_F(ResetAndLoadingTest, ResetLoadsVectorAndClearsVdp) {
  ByteOf(RomImage, 0) = 0x12;  // the vector lies outside the ROM image
  cpu.ST = 0xFFFF;
  cpu.ExecutingX = 1;
  vdp.VdpStatus = 0x80;
  vdp.VR[1] = 0xE0;
  FramePending = 1;
  ScanlineCounter = 100;
  ResetMachine();
  EXPECT_EQ(cpu.PC, 0x4000);
  EXPECT_EQ(cpu.WP, 0xF000);
  EXPECT_EQ(cpu.ST, 0x0000);
  EXPECT_EQ(cpu.ExecutingX, 0);
  EXPECT_EQ(ScanlineCounter, 0);
  EXPECT_EQ(FramePending, 0);
  EXPECT_EQ(vdp.VdpStatus, 0);
  EXPECT_EQ(vdp.VR[1], 0);
}

TEST_F(ResetAndLoadingTest, ResetKeepsCruBits) {
  CruBits[5] = 1;
  ResetMachine();
  EXPECT_EQ(CruBits[5], 1);
}

// Earlier image bytes remain where a shorter file does not reach.
TEST_F(ResetAndLoadingTest, ImageLengths) {
  struct Case {
    size_t size;
    size_t filled;
  };
  const Case cases[] = {{16384, 16384}, {20000, 16384}, {8192, 8192}, {0, 0}, {1, 1}};
  for (const Case& c : cases) {
    std::fill(std::begin(RomImage), std::end(RomImage), 0xEEEE);
    const auto bytes = Pattern(c.size, 3);
    machine.PlaceRomImage(bytes);
    for (size_t i = 0; i < RomImageSize; ++i) {
      const uint8_t expected = i < c.filled ? bytes[i] : 0xEE;
      ASSERT_EQ(ByteOf(RomImage, static_cast<unsigned>(i)), expected) << "size " << c.size << " byte " << i;
    }
  }
}

}  // namespace
}  // namespace tivaloren::testing
