#include "machine/frame_timing.h"
#include "support/machine_fixture.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

using MemoryBusTest = MachineTest;

TEST_F(MemoryBusTest, ResetVectorIsInLowRom) {
  EXPECT_EQ(ReadWord(0x0000), 0xF000);
  EXPECT_EQ(ReadWord(0x0002), 0x4000);
  EXPECT_EQ(ReadWord(0x0004), 0x0000);
}

TEST_F(MemoryBusTest, RomsIgnoreWrites) {
  WriteByte(0x0000, 0x12);
  EXPECT_EQ(ReadByte(0x0000), 0xF0);
  ByteOf(RomImage, 0x1234) = 0xAB;
  WriteByte(0x5234, 0x00);
  WriteWord(0x4000, 0xFFFF);
  EXPECT_EQ(ReadByte(0x5234), 0xAB);
  EXPECT_EQ(ReadWord(0x4000), 0x0000);
}

// Each address is written with 5A and read back: mapped RAM keeps it, everything else reads 00.
TEST_F(MemoryBusTest, DecodesEveryRange) {
  struct Case {
    uint16_t address;
    bool stores;
  };
  const Case cases[] = {
      {0x1000, false}, {0x3FFF, false}, {0x8000, false}, {0x87FF, false}, {0x9000, false}, {0xC000, false},
      {0xEFFF, false}, {0xF000, true},  {0xF0F9, true},  {0xF0FA, false}, {0xF0FC, false}, {0xF0FF, false},
      {0xF100, false}, {0xFFFA, false}, {0xFFFB, false}, {0xFFFC, true},  {0xFFFF, true},
  };
  for (const Case& c : cases) {
    WriteByte(c.address, 0x5A);
    EXPECT_EQ(ReadByte(c.address), c.stores ? 0x5A : 0x00) << std::hex << c.address;
  }
}

TEST_F(MemoryBusTest, OnChipWindowsAreDistinct) {
  WriteByte(0xFFFC, 0x77);
  EXPECT_EQ(ByteOf(OnChipRam, 0xFC), 0x77);
  EXPECT_EQ(ReadByte(0xF0FC), 0x00);
}

TEST_F(MemoryBusTest, WordAccessUsesEvenAddressBigEndian) {
  WriteWord(0xF001, 0x1234);
  EXPECT_EQ(ReadByte(0xF000), 0x12);
  EXPECT_EQ(ReadByte(0xF001), 0x34);
  EXPECT_EQ(ReadWord(0xF001), 0x1234);
  WriteWord(0xFFFF, 0xBEEF);
  EXPECT_EQ(ReadWord(0xFFFE), 0xBEEF);
}

TEST_F(MemoryBusTest, WordAtVdpPortsMovesOnlyTheHighByte) {
  WriteWord(0x8C02, 0x0040);  // one control byte: 00 (the low byte goes to 8C03, ignored)
  WriteWord(0x8C02, 0x4000);  // second byte 40: VDPADD 4000
  EXPECT_EQ(vdp.LatchCount, 0);
  WriteWord(0x8C00, 0x1234);
  EXPECT_EQ(vdp.VRAM[0], 0x12);
  EXPECT_EQ(vdp.VRAM[1], 0x00);
  EXPECT_EQ(vdp.VDPADD, 0x4001);

  vdp.VdpStatus = 0x80;
  FramePending = 1;
  EXPECT_EQ(ReadWord(0x8802), 0x8000);
  EXPECT_EQ(FramePending, 0);
  EXPECT_EQ(ReadWord(0x8802), 0x0000);

  vdp.VDPADD = 0;
  EXPECT_EQ(ReadWord(0x8800), 0x1200);
  EXPECT_EQ(vdp.VDPADD, 1);
}

TEST_F(MemoryBusTest, OnChipRamSurvivesReset) {
  WriteByte(0xF010, 0x99);
  ResetMachine();
  EXPECT_EQ(ReadByte(0xF010), 0x99);
}

}  // namespace
}  // namespace tivaloren::testing
