#include <algorithm>
#include <iterator>

#include "cpu/instructions.h"
#include "cpu_test.h"

namespace tivaloren::testing {
namespace {

using CruTest = CpuTest;

// The base is R12 >> 1; the cell address keeps 12 bits, so R12's top three bits drop out and the
// sum wraps at 4,096.
TEST_F(CruTest, SingleBitOutputs) {
  const struct {
    const char* name;
    uint16_t r12;
    uint16_t word;
    int cell;
    uint8_t value;
  } cases[] = {
      {"SBO 5 from 0040", 0x0040, 0x1D05, 0x025, 1},   {"SBZ -1 from 0040", 0x0040, 0x1EFF, 0x01F, 0},
      {"R12 bit 0 ignored", 0x0041, 0x1D05, 0x025, 1}, {"R12 bits 15-13 dropped", 0x2002, 0x1D00, 0x001, 1},
      {"wraps below 0", 0x0000, 0x1DFF, 0xFFF, 1},     {"wraps above FFF", 0xFFFE, 0x1D01, 0x000, 1},
      {"SBO +127", 0x0000, 0x1D7F, 0x07F, 1},          {"SBZ -128", 0x0200, 0x1E80, 0x080, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(CruBits), std::end(CruBits), static_cast<uint8_t>(1 - c.value));
    cpu.PC = 0x4000;
    cpu.ST = 0x1234;
    SetRegister(12, c.r12);
    RunFirst({c.word});
    EXPECT_EQ(CruBits[c.cell], c.value);
    EXPECT_EQ(std::count(std::begin(CruBits), std::end(CruBits), c.value), 1);
    EXPECT_EQ(cpu.ST, 0x1234);
  }
}

// Every input reads 1: TB sets EQ and nothing else, whatever the cell holds.
TEST_F(CruTest, TestBitAlwaysFindsOne) {
  SetRegister(12, 0x0040);
  CruBits[0x020] = 0;
  cpu.ST = LGT | CY;
  RunFirst({0x1F00});
  EXPECT_EQ(cpu.ST, LGT | CY | EQ);
}

// LDCR sends bit i of the operand to base + i; the flags come from the whole operand.
TEST_F(CruTest, LoadCommunicationRegister) {
  const struct {
    const char* name;
    uint16_t word;
    uint16_t r2;
    uint16_t sent;  // the bits expected in cells 0100-010F (R12 = 0200)
    int count;
    uint16_t st_after;
  } cases[] = {
      {"4 bits of byte F3", 0x3102, 0xF3AA, 0x0003, 4, LGT | CY},
      {"8 bits of byte 5A", 0x3202, 0x5A00, 0x005A, 8, AGT | LGT | CY},
      {"7 bits of byte 80: flags see bit 7", 0x31C2, 0x80FF, 0x0000, 7, LGT | OP | CY},
      {"byte 00", 0x3042, 0x00FF, 0x0000, 1, EQ | CY},
      {"9 bits: a word, OP untouched", 0x3242, 0x8301, 0x0101, 9, LGT | CY | OP},
      {"count 0 sends 16 bits", 0x3002, 0x8001, 0x8001, 16, LGT | CY | OP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(CruBits), std::end(CruBits), uint8_t{0});
    std::fill(&CruBits[0x100 + c.count], &CruBits[0x110], uint8_t{1});  // cells beyond c keep this
    cpu.PC = 0x4000;
    cpu.ST = CY | OP;
    SetRegister(12, 0x0200);
    SetRegister(2, c.r2);
    RunFirst({c.word});
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(CruBits[0x100 + i], (c.sent >> i) & 1) << "bit " << i;
    for (int i = c.count; i < 16; ++i) EXPECT_EQ(CruBits[0x100 + i], 1) << "untouched " << i;
    EXPECT_EQ(cpu.ST, c.st_after);
  }
}

// Every input is 1, so STCR stores 2^c - 1; a byte transfer leaves the register's low byte.
TEST_F(CruTest, StoreCommunicationRegister) {
  const struct {
    const char* name;
    uint16_t word;
    uint16_t r2_after;
    uint16_t st_after;
  } cases[] = {
      {"8 bits", 0x3602, 0xFF34, LGT | CY},
      {"7 bits", 0x35C2, 0x7F34, LGT | AGT | OP | CY},
      {"4 bits", 0x3502, 0x0F34, LGT | AGT | CY},
      {"1 bit", 0x3442, 0x0134, LGT | AGT | OP | CY},
      {"9 bits: a word, OP untouched", 0x3642, 0x01FF, LGT | AGT | CY | OP},
      {"count 0 stores 16 bits", 0x3402, 0xFFFF, LGT | CY | OP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.ST = EQ | CY | OP;
    SetRegister(12, 0x0200);
    SetRegister(2, 0x1234);
    RunFirst({c.word});
    EXPECT_EQ(Register(2), c.r2_after);
    EXPECT_EQ(cpu.ST, c.st_after);
  }
}

// The operand resolution of LDCR and STCR steps *R3+ by 2 even for byte transfers.
TEST_F(CruTest, AutoIncrementStepsByTwo) {
  for (uint16_t word : {0x3233, 0x3633, 0x3073, 0x3033}) {  // LDCR/STCR *R3+ with 8, 1 and 16 bits
    SCOPED_TRACE(word);
    cpu.PC = 0x4000;
    SetRegister(3, 0xF040);
    RunFirst({word});
    EXPECT_EQ(Register(3), 0xF042);
  }
}

}  // namespace
}  // namespace tivaloren::testing
