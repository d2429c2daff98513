#include "cpu_test.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

using TwoOperandTest = CpuTest;

// Every case runs with the source in R1 and the destination in R2 (word op R1,R2 is base + 0081),
// or R2 and an immediate for the immediate forms. Byte forms work on the registers' high bytes, so
// the low byte of R2 must come through unchanged. The interrupt mask and X bit in the starting
// ST must survive every instruction.
struct ResultCase {
  const char* name;
  uint16_t word;
  uint16_t immediate;  // only for LI, AI, ANDI, ORI, CI
  uint16_t s, d;
  uint16_t st_before;
  uint16_t d_after;
  uint16_t st_after;
};

constexpr uint16_t Keep = XB | 0x000F;

const ResultCase ResultCases[] = {
    {"SZC", 0x4081, 0, 0x00FF, 0x0F0F, Keep | CY | OV | OP, 0x0F00, Keep | CY | OV | OP | LGT | AGT},
    {"SZC to zero", 0x4081, 0, 0xFFFF, 0x1234, Keep | LGT, 0x0000, Keep | EQ},
    {"SZCB", 0x5081, 0, 0xF000, 0xF1AB, Keep | CY | OV, 0x01AB, Keep | CY | OV | LGT | AGT | OP},
    {"S equal", 0x6081, 0, 0x1234, 0x1234, Keep | OV, 0x0000, Keep | EQ | CY},
    {"S 8000-0001", 0x6081, 0, 0x0001, 0x8000, Keep, 0x7FFF, Keep | LGT | AGT | CY | OV},
    {"S 0000-0001", 0x6081, 0, 0x0001, 0x0000, Keep | CY, 0xFFFF, Keep | LGT},
    {"SB 80-01", 0x7081, 0, 0x0100, 0x80AA, Keep, 0x7FAA, Keep | LGT | AGT | CY | OV | OP},
    {"SB 00-01", 0x7081, 0, 0x0100, 0x0055, Keep | CY, 0xFF55, Keep | LGT},
    {"C 0001 with FFFF", 0x8081, 0, 0x0001, 0xFFFF, Keep | CY | OV | OP, 0xFFFF, Keep | CY | OV | OP | AGT},
    {"C equal", 0x8081, 0, 0x8000, 0x8000, Keep | LGT, 0x8000, Keep | EQ},
    {"CB 01 with 03", 0x9081, 0, 0x01FF, 0x0300, Keep | CY | OV, 0x0300, Keep | CY | OV | OP},
    {"CB 80 with 7F", 0x9081, 0, 0x8000, 0x7F00, Keep, 0x7F00, Keep | LGT | OP},
    {"CB equal, even source", 0x9081, 0, 0x0300, 0x0311, Keep | OP, 0x0311, Keep | EQ},
    {"A 7FFF+0001", 0xA081, 0, 0x0001, 0x7FFF, Keep | CY, 0x8000, Keep | LGT | OV},
    {"A FFFF+0001", 0xA081, 0, 0x0001, 0xFFFF, Keep | OV, 0x0000, Keep | EQ | CY},
    {"AB 80+80", 0xB081, 0, 0x8000, 0x8012, Keep | OP, 0x0012, Keep | EQ | CY | OV},
    {"AB 7F+01", 0xB081, 0, 0x0100, 0x7F00, Keep, 0x8000, Keep | LGT | OV | OP},
    {"MOV", 0xC081, 0, 0x8000, 0x1234, Keep | CY | OV | OP | EQ, 0x8000, Keep | CY | OV | OP | LGT},
    {"MOV zero", 0xC081, 0, 0x0000, 0x1234, Keep | LGT, 0x0000, Keep | EQ},
    {"MOVB", 0xD081, 0, 0x00FF, 0x1234, Keep | OP | CY, 0x0034, Keep | EQ | CY},
    {"MOVB odd byte", 0xD081, 0, 0x8000, 0x1234, Keep, 0x8034, Keep | LGT | OP},
    {"SOC", 0xE081, 0, 0x00F0, 0x0F00, Keep | CY | OV, 0x0FF0, Keep | CY | OV | LGT | AGT},
    {"SOCB", 0xF081, 0, 0x0200, 0x0100, Keep | OP, 0x0300, Keep | LGT | AGT},
    {"COC all bits present", 0x2081, 0, 0x0F00, 0x0F0F, Keep | LGT | AGT, 0x0F0F, Keep | LGT | AGT | EQ},
    {"COC a bit missing", 0x2081, 0, 0x0F00, 0x0E0F, Keep | EQ, 0x0E0F, Keep},
    {"COC source 0000", 0x2081, 0, 0x0000, 0x1234, Keep, 0x1234, Keep | EQ},
    {"CZC no common bits", 0x2481, 0, 0xF000, 0x0FFF, Keep | AGT, 0x0FFF, Keep | AGT | EQ},
    {"CZC a common bit", 0x2481, 0, 0xF000, 0x1FFF, Keep | EQ | LGT, 0x1FFF, Keep | LGT},
    {"CZC source 0000", 0x2481, 0, 0x0000, 0xFFFF, Keep, 0xFFFF, Keep | EQ},
    {"XOR", 0x2881, 0, 0x0FF0, 0xFF00, Keep | CY | OV | OP, 0xF0F0, Keep | CY | OV | OP | LGT},
    {"LI", 0x0202, 0x0000, 0, 0x1234, Keep | CY | OV | OP | LGT, 0x0000, Keep | CY | OV | OP | EQ},
    {"AI FFFF+0001", 0x0222, 0x0001, 0, 0xFFFF, Keep | OV, 0x0000, Keep | EQ | CY},
    {"AI 7FFF+0001", 0x0222, 0x0001, 0, 0x7FFF, Keep | CY, 0x8000, Keep | LGT | OV},
    {"ANDI", 0x0242, 0x00FF, 0, 0x1234, Keep | CY | OV, 0x0034, Keep | CY | OV | LGT | AGT},
    {"ORI", 0x0262, 0x8034, 0, 0x1200, Keep, 0x9234, Keep | LGT},
    {"CI 8000 with 0001", 0x0282, 0x0001, 0, 0x8000, Keep | CY | OV | OP, 0x8000, Keep | CY | OV | OP | LGT},
    {"CI equal", 0x0282, 0x1234, 0, 0x1234, Keep, 0x1234, Keep | EQ},
};

TEST_F(TwoOperandTest, ResultsAndStatus) {
  for (const ResultCase& c : ResultCases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.ST = c.st_before;
    SetRegister(1, c.s);
    SetRegister(2, c.d);
    RunFirst({c.word, c.immediate});
    EXPECT_EQ(Register(2), c.d_after);
    EXPECT_EQ(Register(1), c.s);
    EXPECT_EQ(cpu.ST, c.st_after);
    const bool immediate_form = c.word < 0x1000;
    EXPECT_EQ(cpu.PC, immediate_form ? 0x4004 : 0x4002);
  }
}

// The VDP data port at 8800 counts reads: each advances VDPADD, and writes there are ignored. An
// instruction that reads its destination (or its operand) moves VDPADD by one, a pure store not at
// all.
TEST_F(TwoOperandTest, OnlyInstructionsThatNeedTheDestinationReadIt) {
  const struct {
    const char* name;
    uint16_t word;
    int reads;
  } cases[] = {
      {"MOV R1,@>8800", 0xC801, 0}, {"MOVB R1,@>8800", 0xD801, 0}, {"CLR @>8800", 0x04E0, 0},
      {"SETO @>8800", 0x0720, 0},   {"STCR @>8800,8", 0x3620, 0},  {"STCR @>8800,16", 0x3420, 0},
      {"A R1,@>8800", 0xA801, 1},   {"AB R1,@>8800", 0xB801, 1},   {"S R1,@>8800", 0x6801, 1},
      {"SB R1,@>8800", 0x7801, 1},  {"SOC R1,@>8800", 0xE801, 1},  {"SOCB R1,@>8800", 0xF801, 1},
      {"SZC R1,@>8800", 0x4801, 1}, {"SZCB R1,@>8800", 0x5801, 1}, {"C R1,@>8800", 0x8801, 1},
      {"CB R1,@>8800", 0x9801, 1},  {"INC @>8800", 0x05A0, 1},     {"SWPB @>8800", 0x06E0, 1},
      {"LDCR @>8800,8", 0x3220, 1}, {"MOV @>8800,R1", 0xC060, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vdp.VDPADD = 0x0100;
    cpu.PC = 0x4000;
    RunFirst({c.word, 0x8800});
    EXPECT_EQ(vdp.VDPADD, 0x0100 + c.reads);
    EXPECT_EQ(cpu.PC, 0x4004);
  }
}

// A move to the VDP write port is one VRAM write of the high byte.
TEST_F(TwoOperandTest, MoveToTheDataWritePortStoresOneByte) {
  SetRegister(1, 0xA55A);
  RunFirst({0xC801, 0x8C00});
  EXPECT_EQ(vdp.VRAM[0], 0xA5);
  EXPECT_EQ(vdp.VRAM[1], 0x00);
  EXPECT_EQ(vdp.VDPADD, 1);
}

}  // namespace
}  // namespace tivaloren::testing
