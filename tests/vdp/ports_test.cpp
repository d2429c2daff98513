#include "machine/frame_timing.h"
#include "support/machine_fixture.h"
#include "vdp/tables.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

class VdpPortsTest : public MachineTest {
 protected:
  void Control(uint8_t byte) { WriteByte(0x8C02, byte); }
  void Data(uint8_t byte) { WriteByte(0x8C00, byte); }
};

TEST_F(VdpPortsTest, AddressThenDataWrites) {
  Control(0x00);
  Control(0x40);
  Data(0x12);
  Data(0x34);
  EXPECT_EQ(vdp.VRAM[0], 0x12);
  EXPECT_EQ(vdp.VRAM[1], 0x34);
  EXPECT_EQ(vdp.VDPADD, 0x4002);
}

TEST_F(VdpPortsTest, ReadsHaveNoReadAhead) {
  vdp.VRAM[0] = 0xAA;
  vdp.VRAM[1] = 0xBB;
  Control(0x00);
  Control(0x00);
  EXPECT_EQ(ReadByte(0x8800), 0xAA);
  EXPECT_EQ(ReadByte(0x8800), 0xBB);
}

TEST_F(VdpPortsTest, RegisterWrites) {
  struct Case {
    uint8_t first, second;
    int reg;
    uint16_t vdpadd;
  };
  const Case cases[] = {
      {0xE0, 0x81, 1, 0x81E0},
      {0x05, 0x8F, 7, 0x8F05},  // bits 3-6 of the second byte are ignored
      {0x3C, 0xF8, 0, 0xF83C},
  };
  for (const Case& c : cases) {
    Control(c.first);
    Control(c.second);
    EXPECT_EQ(vdp.VR[c.reg], c.first);
    EXPECT_EQ(vdp.VDPADD, c.vdpadd);
    EXPECT_EQ(vdp.LatchCount, 0);
  }
  Data(0x77);  // lands at the register pair's address, masked
  EXPECT_EQ(vdp.VRAM[0x383C], 0x77);
}

TEST_F(VdpPortsTest, LatchSurvivesOtherAccesses) {
  vdp.VDPADD = 0x3456;
  Control(0x12);
  EXPECT_EQ(vdp.VDPADD, 0x1234);
  EXPECT_EQ(vdp.LatchCount, 1);
  ReadByte(0x8802);
  ReadByte(0x8800);
  Data(0x00);
  EXPECT_EQ(vdp.LatchCount, 1);
  Control(0x20);
  EXPECT_EQ(vdp.LatchCount, 0);
  EXPECT_EQ(vdp.VDPADD, 0x2012);
}

TEST_F(VdpPortsTest, AddressWrapsAtVramEnd) {
  vdp.VDPADD = 0x3FFF;
  Data(0x01);
  Data(0x02);
  EXPECT_EQ(vdp.VRAM[0x3FFF], 0x01);
  EXPECT_EQ(vdp.VRAM[0x0000], 0x02);
  EXPECT_EQ(vdp.VDPADD, 0x4001);
  vdp.VDPADD = 0xFFFF;
  Data(0x03);
  EXPECT_EQ(vdp.VRAM[0x3FFF], 0x03);
  EXPECT_EQ(vdp.VDPADD, 0x0000);
}

TEST_F(VdpPortsTest, StatusReadClearsVerticalBlank) {
  vdp.VdpStatus = 0x80;
  FramePending = 1;
  EXPECT_EQ(ReadByte(0x8802), 0x80);
  EXPECT_EQ(FramePending, 0);
  EXPECT_EQ(ReadByte(0x8802), 0x00);
}

// Reads of the write ports and odd addresses give 0; writes to read ports and odd addresses vanish.
TEST_F(VdpPortsTest, DeadAddressesDoNothing) {
  vdp.VRAM[0] = 0x55;
  vdp.VdpStatus = 0x80;
  for (uint16_t address : {0x8C00, 0x8C02, 0x8801, 0x8803, 0x8FFF}) {
    EXPECT_EQ(ReadByte(address), 0) << std::hex << address;
  }
  for (uint16_t address : {0x8800, 0x8802, 0x8C01, 0x8C03, 0x8BFE}) {
    WriteByte(address, 0x99);
  }
  EXPECT_EQ(vdp.VDPADD, 0);
  EXPECT_EQ(vdp.LatchCount, 0);
  EXPECT_EQ(vdp.VdpStatus, 0x80);
  EXPECT_EQ(vdp.VRAM[0], 0x55);
  // Mirrors: 8804 reads data, 8C06 takes control bytes.
  EXPECT_EQ(ReadByte(0x8804), 0x55);
  WriteByte(0x8C06, 0x00);
  EXPECT_EQ(vdp.LatchCount, 1);
}

TEST_F(VdpPortsTest, TableBasesFromRegisters) {
  struct Case {
    uint8_t vr2, vr3, vr4, vr5, vr6;
    uint16_t sit, ct, pdt, sal, sdt;
  };
  const Case cases[] = {
      {0x0E, 0x20, 0x01, 0x36, 0x07, 0x3800, 0x0800, 0x0800, 0x1B00, 0x3800},
      {0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0x3800, 0x3FC0, 0x3800, 0x3F80, 0x3800},
  };
  for (const Case& c : cases) {
    vdp.VR[2] = c.vr2, vdp.VR[3] = c.vr3, vdp.VR[4] = c.vr4, vdp.VR[5] = c.vr5, vdp.VR[6] = c.vr6;
    const VdpTableBases bases = VdpTableBasesOf(vdp);
    EXPECT_EQ(bases.names, c.sit);
    EXPECT_EQ(bases.colours, c.ct);
    EXPECT_EQ(bases.patterns, c.pdt);
    EXPECT_EQ(bases.sprites, c.sal);
    EXPECT_EQ(bases.sprite_patterns, c.sdt);
  }
}

}  // namespace
}  // namespace tivaloren::testing
