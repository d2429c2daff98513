#include "cpu_test.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

using SingleOperandTest = CpuTest;

// The interrupt mask, X and OP bits of the starting ST must come through every case.
constexpr uint16_t Keep = OP | XB | 0x000F;

// The operand is R2 (word = base + 2).
struct OperandCase {
  const char* name;
  uint16_t word;
  uint16_t v;
  uint16_t st_before;
  uint16_t r;
  uint16_t st_after;
};

const OperandCase OperandCases[] = {
    {"ABS 8000", 0x0742, 0x8000, Keep | CY, 0x8000, Keep | CY | LGT | OV},
    {"ABS FFFF: flags of the old value", 0x0742, 0xFFFF, Keep | OV, 0x0001, Keep | LGT},
    {"ABS 0005", 0x0742, 0x0005, Keep | CY | OV | EQ, 0x0005, Keep | CY | LGT | AGT},
    {"ABS 0000", 0x0742, 0x0000, Keep, 0x0000, Keep | EQ},
    {"NEG 0000", 0x0502, 0x0000, Keep | CY | OV, 0x0000, Keep | CY | EQ},
    {"NEG 8000", 0x0502, 0x8000, Keep, 0x8000, Keep | LGT | OV},
    {"NEG 0001", 0x0502, 0x0001, Keep | OV, 0xFFFF, Keep | LGT},
    {"INV", 0x0542, 0x00FF, Keep | CY | OV, 0xFF00, Keep | CY | OV | LGT},
    {"INV FFFF", 0x0542, 0xFFFF, Keep, 0x0000, Keep | EQ},
    {"INC FFFF", 0x0582, 0xFFFF, Keep | OV, 0x0000, Keep | CY | EQ},
    {"INC 7FFF", 0x0582, 0x7FFF, Keep | CY, 0x8000, Keep | LGT | OV},
    {"INC 0001", 0x0582, 0x0001, Keep | CY | OV, 0x0002, Keep | LGT | AGT},
    {"INCT FFFF", 0x05C2, 0xFFFF, Keep, 0x0001, Keep | CY | LGT | AGT},
    {"INCT FFFE", 0x05C2, 0xFFFE, Keep, 0x0000, Keep | CY | EQ},
    {"INCT 7FFF", 0x05C2, 0x7FFF, Keep, 0x8001, Keep | LGT | OV},
    {"INCT 7FFE", 0x05C2, 0x7FFE, Keep, 0x8000, Keep | LGT | OV},
    {"DEC 0000", 0x0602, 0x0000, Keep | CY, 0xFFFF, Keep | LGT},
    {"DEC 8000", 0x0602, 0x8000, Keep, 0x7FFF, Keep | CY | OV | LGT | AGT},
    {"DEC 0001", 0x0602, 0x0001, Keep, 0x0000, Keep | CY | EQ},
    {"DECT 0001", 0x0642, 0x0001, Keep | OV, 0xFFFF, Keep | LGT},
    {"DECT 0000", 0x0642, 0x0000, Keep | CY, 0xFFFE, Keep | LGT},
    {"DECT 8001", 0x0642, 0x8001, Keep, 0x7FFF, Keep | CY | OV | LGT | AGT},
    {"DECT 8000", 0x0642, 0x8000, Keep, 0x7FFE, Keep | CY | OV | LGT | AGT},
    {"DECT 0005", 0x0642, 0x0005, Keep | OV, 0x0003, Keep | CY | LGT | AGT},
    {"CLR", 0x04C2, 0x1234, Keep | LGT | CY, 0x0000, Keep | LGT | CY},
    {"SETO", 0x0702, 0x1234, Keep | EQ, 0xFFFF, Keep | EQ},
    {"SWPB", 0x06C2, 0x1234, Keep | EQ | CY | OV, 0x3412, Keep | EQ | CY | OV},
};

TEST_F(SingleOperandTest, ResultsAndStatus) {
  for (const OperandCase& c : OperandCases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.ST = c.st_before;
    SetRegister(2, c.v);
    RunFirst({c.word});
    EXPECT_EQ(Register(2), c.r);
    EXPECT_EQ(cpu.ST, c.st_after);
  }
}

// The shifted register is R2; a count field of 0 takes the count from R0.
struct ShiftCase {
  const char* name;
  uint16_t word;
  uint16_t r0;
  uint16_t v;
  uint16_t st_before;
  uint16_t r;
  uint16_t st_after;
};

const ShiftCase ShiftCases[] = {
    {"SRA 1 negative", 0x0812, 0, 0x8001, Keep, 0xC000, Keep | CY | LGT},
    {"SRA 16 negative", 0x0802, 0x0000, 0x8000, Keep, 0xFFFF, Keep | CY | LGT},
    {"SRA 16 positive", 0x0802, 0x0010, 0x7FFF, Keep | CY, 0x0000, Keep | EQ},
    {"SRA count 3 from R0 = 0013", 0x0802, 0x0013, 0x0078, Keep | OV, 0x000F, Keep | OV | LGT | AGT},
    {"SRL 4", 0x0942, 0, 0x8018, Keep | CY, 0x0801, Keep | CY | LGT | AGT},
    {"SRL 4, carry clear", 0x0942, 0, 0x8007, Keep | CY, 0x0800, Keep | LGT | AGT},
    {"SRL 16", 0x0902, 0, 0x8000, Keep, 0x0000, Keep | CY | EQ},
    {"SLA 4000 by 1", 0x0A12, 0, 0x4000, Keep | CY, 0x8000, Keep | LGT | OV},
    {"SLA 4000 by 2", 0x0A22, 0, 0x4000, Keep | OV, 0x0000, Keep | CY | EQ},
    {"SLA sign changes and back", 0x0A22, 0, 0x5000, Keep | OV, 0x4000, Keep | CY | LGT | AGT},
    {"SLA 3 from R0 = 0013", 0x0A02, 0x0013, 0x0001, Keep | OV, 0x0008, Keep | LGT | AGT},
    {"SLA 16", 0x0A02, 0x0000, 0x8001, Keep, 0x0000, Keep | CY | EQ | OV},
    {"SRC 0001 by 1", 0x0B12, 0, 0x0001, Keep | CY, 0x8000, Keep | LGT},
    {"SRC 8000 by 1", 0x0B12, 0, 0x8000, Keep, 0x4000, Keep | CY | LGT | AGT},
    {"SRC 16: value kept, C from bit 14", 0x0B02, 0x0000, 0x4001, Keep, 0x4001, Keep | CY | LGT | AGT},
    {"SRC 16 with bit 14 clear", 0x0B02, 0x0010, 0x8001, Keep | CY, 0x8001, Keep | LGT},
    {"SRC 4", 0x0B42, 0, 0x1234, Keep, 0x4123, Keep | CY | LGT | AGT},
};

TEST_F(SingleOperandTest, ShiftsResultsAndStatus) {
  for (const ShiftCase& c : ShiftCases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.ST = c.st_before;
    SetRegister(0, c.r0);
    SetRegister(2, c.v);
    RunFirst({c.word});
    EXPECT_EQ(Register(2), c.r);
    EXPECT_EQ(cpu.ST, c.st_after);
    EXPECT_EQ(Register(0), c.r0);
  }
}

// The source is R1; the pair is Rd and the word after it, which for R15 lies at WP + 0020.
struct MultiplyDivideCase {
  const char* name;
  uint16_t word;
  unsigned d;
  uint16_t source;
  uint16_t high, low;
  uint16_t st_before;
  uint16_t high_after, low_after;
  uint16_t st_after;
};

constexpr uint16_t Flags = LGT | AGT | EQ | CY | OP | XB | 0x000F;

const MultiplyDivideCase MultiplyDivideCases[] = {
    {"MPY FFFF by FFFF", 0x3881, 2, 0xFFFF, 0xFFFF, 0x1111, Flags | OV, 0xFFFE, 0x0001, Flags | OV},
    {"MPY 1234 by 0100", 0x3881, 2, 0x0100, 0x1234, 0x0000, 0, 0x0012, 0x3400, 0},
    {"MPY into R15", 0x3BC1, 15, 0x0003, 0x8000, 0x0000, 0, 0x0001, 0x8000, 0},
    {"DIV 00010000 by 0002", 0x3C81, 2, 0x0002, 0x0001, 0x0000, Flags | OV, 0x8000, 0x0000, Flags},
    {"DIV with remainder", 0x3C81, 2, 0x0007, 0x0000, 0x0064, Flags, 0x000E, 0x0002, Flags},
    {"DIV by zero", 0x3C81, 2, 0x0000, 0x0000, 0x1234, Flags, 0x0000, 0x1234, Flags | OV},
    {"DIV high equals divisor", 0x3C81, 2, 0x0002, 0x0002, 0x1234, Flags, 0x0002, 0x1234, Flags | OV},
    {"DIV high above divisor", 0x3C81, 2, 0x0002, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, OV},
    {"DIV into R15", 0x3FC1, 15, 0x0010, 0x0001, 0x0023, 0, 0x1002, 0x0003, 0},
};

TEST_F(SingleOperandTest, MultiplyAndDivide) {
  for (const MultiplyDivideCase& c : MultiplyDivideCases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.ST = c.st_before;
    const uint16_t low_address = static_cast<uint16_t>(cpu.WP + 2 * c.d + 2);
    SetRegister(1, c.source);
    SetRegister(c.d, c.high);
    SetRam(low_address, c.low);
    RunFirst({c.word});
    EXPECT_EQ(Register(c.d), c.high_after);
    EXPECT_EQ(ReadWord(low_address), c.low_after);
    EXPECT_EQ(cpu.ST, c.st_after);
    EXPECT_EQ(Register(1), c.source);
  }
}

// With the workspace at 87E0, R15 is the unmapped word 87FE and the word after it is the VDP data
// port, whose reads advance VDPADD: an overflowing DIV must not read it, a working one reads it once.
TEST_F(SingleOperandTest, DivReadsTheLowHalfOnlyWhenItDivides) {
  PlaceWords(0x4100, {0x0000, 0x0002});
  const struct {
    const char* name;
    uint16_t divisor_address;
    int reads;
  } cases[] = {{"divisor 0000", 0x4100, 0}, {"divisor 0002", 0x4102, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.WP = 0x87E0;
    vdp.VDPADD = 0;
    RunFirst({0x3FE0, c.divisor_address});  // DIV @divisor,R15
    EXPECT_EQ(vdp.VDPADD, c.reads);
    EXPECT_EQ(cpu.ST & OV, c.reads ? 0 : OV);
  }
}

}  // namespace
}  // namespace tivaloren::testing
