#include "cpu/operands.h"

#include <utility>

#include "cpu_test.h"

namespace tivaloren::testing {
namespace {

using OperandTest = CpuTest;

// Extension words at 4100: the resolver reads them from PC onward.
constexpr uint16_t ExtensionAt = 0x4100;
constexpr uint16_t FirstExtension = 0x0002;
constexpr uint16_t SecondExtension = 0xF040;

struct ResolveCase {
  const char* name;
  uint16_t ts, src, td, dst, byte_op;
  uint16_t r1, r5;
  uint16_t want_src, want_dst;
  uint16_t pc_advance;
  uint16_t want_r1;
};

const ResolveCase ResolveCases[] = {
    {"register", 0, 3, NoDestination, 7, 0, 0, 0, 0xF006, 7, 0, 0},
    {"indirect", 1, 1, NoDestination, 0, 0, 0x1234, 0, 0x1234, 0, 0, 0x1234},
    {"symbolic", 2, 0, NoDestination, 0, 0, 0, 0, FirstExtension, 0, 2, 0},
    {"indexed", 2, 5, NoDestination, 0, 0, 0, 0x0010, 0x0012, 0, 2, 0},
    {"indexed wraps", 2, 5, NoDestination, 0, 0, 0, 0xFFFF, 0x0001, 0, 2, 0},
    {"increment word", 3, 1, NoDestination, 0, 0, 0x1000, 0, 0x1000, 0, 0, 0x1002},
    {"increment byte", 3, 1, NoDestination, 0, 1, 0x1000, 0, 0x1000, 0, 0, 0x1001},
    {"increment byte wraps", 3, 1, NoDestination, 0, 1, 0xFFFF, 0, 0xFFFF, 0, 0, 0x0000},
    {"increment word wraps", 3, 1, NoDestination, 0, 0, 0xFFFE, 0, 0xFFFE, 0, 0, 0x0000},
    {"register to register", 0, 1, 0, 2, 0, 0, 0, 0xF002, 0xF004, 0, 0},
    {"source extension first", 2, 0, 2, 0, 0, 0, 0, FirstExtension, SecondExtension, 4, 0},
    {"indexed then symbolic", 2, 5, 2, 0, 0, 0, 0x0010, 0x0012, SecondExtension, 4, 0},
    {"same register stepped twice, words", 3, 1, 3, 1, 0, 0x1000, 0, 0x1000, 0x1002, 0, 0x1004},
    {"same register stepped twice, bytes", 3, 1, 3, 1, 1, 0x1000, 0, 0x1000, 0x1001, 0, 0x1002},
    {"destination sees the stepped register", 3, 1, 1, 1, 0, 0x1000, 0, 0x1000, 0x1002, 0, 0x1002},
};

TEST_F(OperandTest, ResolveOperandsGivesEffectiveAddresses) {
  PlaceWords(ExtensionAt, {FirstExtension, SecondExtension});
  for (const ResolveCase& c : ResolveCases) {
    SCOPED_TRACE(c.name);
    SetRegister(1, c.r1);
    SetRegister(5, c.r5);
    Cpu.PC = ExtensionAt;
    Cpu.Ts = c.ts;
    Cpu.Src = c.src;
    Cpu.Td = c.td;
    Cpu.Dst = c.dst;
    Cpu.ByteOp = c.byte_op;
    ResolveOperands();
    EXPECT_EQ(Cpu.Src, c.want_src);
    EXPECT_EQ(Cpu.Dst, c.want_dst);
    EXPECT_EQ(Cpu.PC, ExtensionAt + c.pc_advance);
    EXPECT_EQ(Register(1), c.want_r1);
  }
}

// Each rule writes only its own bits; the others keep whatever they held.
struct FlagCase {
  const char* name;
  void (*apply)();
  uint16_t written;
  uint16_t want;
};

constexpr uint16_t CompareBits = LGT | AGT | EQ;
constexpr uint16_t CarryBits = CY | OV;

const FlagCase FlagCases[] = {
    {"result 8000", [] { SetResultFlags(0x8000); }, CompareBits, LGT},
    {"result 0000", [] { SetResultFlags(0x0000); }, CompareBits, EQ},
    {"result 0001", [] { SetResultFlags(0x0001); }, CompareBits, LGT | AGT},
    {"result FFFF", [] { SetResultFlags(0xFFFF); }, CompareBits, LGT},
    {"byte result 80", [] { SetByteResultFlags(0x80); }, CompareBits, LGT},
    {"byte result 7F", [] { SetByteResultFlags(0x7F); }, CompareBits, LGT | AGT},
    {"byte result 00", [] { SetByteResultFlags(0x00); }, CompareBits, EQ},
    {"parity 00", [] { SetParity(0x00); }, OP, 0},
    {"parity 01", [] { SetParity(0x01); }, OP, OP},
    {"parity FF", [] { SetParity(0xFF); }, OP, 0},
    {"parity 07", [] { SetParity(0x07); }, OP, OP},
    {"parity 80", [] { SetParity(0x80); }, OP, OP},
    {"compare 0001 with FFFF", [] { SetCompareFlags(0x0001, 0xFFFF); }, CompareBits, AGT},
    {"compare 8000 with 0001", [] { SetCompareFlags(0x8000, 0x0001); }, CompareBits, LGT},
    {"compare equal", [] { SetCompareFlags(0x5A5A, 0x5A5A); }, CompareBits, EQ},
    {"compare 7FFF with 8000", [] { SetCompareFlags(0x7FFF, 0x8000); }, CompareBits, AGT},
    {"byte compare 01 with FF", [] { SetByteCompareFlags(0x01, 0xFF); }, CompareBits, AGT},
    {"byte compare 80 with 7F", [] { SetByteCompareFlags(0x80, 0x7F); }, CompareBits, LGT},
    {"byte compare equal", [] { SetByteCompareFlags(0x42, 0x42); }, CompareBits, EQ},
    {"add 7FFF+0001", [] { SetAddCarryOverflow(0x7FFF, 0x0001, 0x8000, WordSign); }, CarryBits, OV},
    {"add FFFF+0001", [] { SetAddCarryOverflow(0xFFFF, 0x0001, 0x0000, WordSign); }, CarryBits, CY},
    {"add 8000+8000", [] { SetAddCarryOverflow(0x8000, 0x8000, 0x0000, WordSign); }, CarryBits, CY | OV},
    {"add 1234+0001", [] { SetAddCarryOverflow(0x1234, 0x0001, 0x1235, WordSign); }, CarryBits, 0},
    {"add byte 7F+01", [] { SetAddCarryOverflow(0x7F, 0x01, 0x80, ByteSign); }, CarryBits, OV},
    {"add byte FF+01", [] { SetAddCarryOverflow(0xFF, 0x01, 0x00, ByteSign); }, CarryBits, CY},
    {"add byte 80+80", [] { SetAddCarryOverflow(0x80, 0x80, 0x00, ByteSign); }, CarryBits, CY | OV},
    {"subtract 0", [] { SetSubtractCarryOverflow(0x0005, 0x0000, 0x0005, WordSign); }, CarryBits, CY},
    {"subtract 0000-0001", [] { SetSubtractCarryOverflow(0x0000, 0x0001, 0xFFFF, WordSign); }, CarryBits, 0},
    {"subtract 8000-0001", [] { SetSubtractCarryOverflow(0x8000, 0x0001, 0x7FFF, WordSign); }, CarryBits,
     CY | OV},
    {"subtract 7FFF-FFFF", [] { SetSubtractCarryOverflow(0x7FFF, 0xFFFF, 0x8000, WordSign); }, CarryBits, OV},
    {"subtract equal", [] { SetSubtractCarryOverflow(0x1234, 0x1234, 0x0000, WordSign); }, CarryBits, CY},
    {"subtract byte 80-01", [] { SetSubtractCarryOverflow(0x80, 0x01, 0x7F, ByteSign); }, CarryBits, CY | OV},
    {"subtract byte 00-01", [] { SetSubtractCarryOverflow(0x00, 0x01, 0xFF, ByteSign); }, CarryBits, 0},
};

TEST_F(OperandTest, FlagRulesWriteOnlyTheirOwnBits) {
  for (const FlagCase& c : FlagCases) {
    SCOPED_TRACE(c.name);
    for (uint16_t before : {uint16_t{0x0000}, uint16_t{0xFFFF}}) {
      Cpu.ST = before;
      c.apply();
      EXPECT_EQ(Cpu.ST & c.written, c.want);
      EXPECT_EQ(Cpu.ST & ~c.written & 0xFFFF, before & ~c.written & 0xFFFF);
    }
  }
}

// Addressing as whole instructions see it: which bytes they touch and where PC ends.
struct AddressingCase {
  const char* name;
  std::vector<uint16_t> program;
  std::vector<std::pair<uint16_t, uint16_t>> before;  // address, word (registers are at F000)
  std::vector<std::pair<uint16_t, uint16_t>> after;
  uint16_t pc;
};

const AddressingCase AddressingCases[] = {
    {"MOVB @>F040,R3 replaces only the high byte",
     {0xD0E0, 0xF040},
     {{0xF040, 0xABCD}, {0xF006, 0x1234}},
     {{0xF006, 0xAB34}},
     0x4004},
    {"MOVB R3,@>F040 moves the high byte",
     {0xD803, 0xF040},
     {{0xF006, 0xABCD}, {0xF040, 0x1234}},
     {{0xF040, 0xAB34}, {0xF006, 0xABCD}},
     0x4004},
    {"MOV @>F040,@>F050: source extension first",
     {0xC820, 0xF040, 0xF050},
     {{0xF040, 0xBEEF}, {0xF050, 0x0000}},
     {{0xF050, 0xBEEF}, {0xF040, 0xBEEF}},
     0x4006},
    {"MOV @2(R5),@4(R6): both indexed",
     {0xC9A5, 0x0002, 0x0004},
     {{0xF00A, 0xF03E}, {0xF00C, 0xF04C}, {0xF040, 0xBEEF}, {0xF050, 0x0000}},
     {{0xF050, 0xBEEF}},
     0x4006},
    {"A *R1+,*R1+ adds neighbouring words",
     {0xAC71},
     {{0xF002, 0xF040}, {0xF040, 0x0003}, {0xF042, 0x0004}},
     {{0xF042, 0x0007}, {0xF002, 0xF044}},
     0x4002},
    {"AB *R1+,*R1+ adds neighbouring bytes",
     {0xBC71},
     {{0xF002, 0xF040}, {0xF040, 0x0304}},
     {{0xF040, 0x0307}, {0xF002, 0xF042}},
     0x4002},
    {"MOV *R1+,*R1 writes behind the stepped register",
     {0xC471},
     {{0xF002, 0xF040}, {0xF040, 0x1111}, {0xF042, 0x0000}},
     {{0xF042, 0x1111}, {0xF002, 0xF042}},
     0x4002},
};

TEST_F(OperandTest, InstructionsAddressTheirOperands) {
  for (const AddressingCase& c : AddressingCases) {
    SCOPED_TRACE(c.name);
    for (const auto& [address, word] : c.before) SetRam(address, word);
    Cpu.PC = 0x4000;
    RunFirst(c.program);
    for (const auto& [address, word] : c.after) EXPECT_EQ(ReadWord(address), word) << std::hex << address;
    EXPECT_EQ(Cpu.PC, c.pc);
  }
}

// Extension words come from wherever PC points: the last words of the ROM image, the empty range
// past it (which reads 0000), or the on-chip RAM. MOV @a,@b fetches two, LI one.
TEST_F(OperandTest, ExtensionWordsAreReadWherePcPoints) {
  const struct {
    const char* name;
    uint16_t at;                       // address of the instruction word
    std::vector<uint16_t> extensions;  // placed after it (ROM image) or written (RAM)
    uint16_t r0_after;
  } cases[] = {
      {"both words end the ROM image", 0x7FFA, {0xF040, 0xF000}, 0xBEEF},
      {"second word past the ROM image", 0x7FFC, {0xF040}, 0x1234},  // the move goes to 0000
      {"first word past the ROM image", 0x7FFE, {}, 0x1234},
      {"both words in on-chip RAM", 0xF060, {0xF040, 0xF000}, 0xBEEF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetRegister(0, 0x1234);
    SetRam(0xF040, 0xBEEF);
    std::vector<uint16_t> program = {0xC820};  // MOV @a,@b
    program.insert(program.end(), c.extensions.begin(), c.extensions.end());
    if (c.at >= 0xF000) {
      for (size_t i = 0; i < program.size(); ++i) SetRam(static_cast<uint16_t>(c.at + 2 * i), program[i]);
    } else {
      Place(c.at, program);
    }
    Cpu.PC = c.at;
    Step();
    EXPECT_EQ(Cpu.PC, static_cast<uint16_t>(c.at + 6));
    EXPECT_EQ(Register(0), c.r0_after);
  }
  const struct {
    uint16_t at;
    uint16_t r1_after;
  } immediates[] = {{0x7FFC, 0x5678}, {0x7FFE, 0x0000}};
  for (const auto& c : immediates) {
    const std::vector<uint16_t> li = {0x0201, 0x5678};  // LI R1,>5678; the immediate may lie past
    Place(c.at, std::span(li).first(c.at == 0x7FFE ? 1 : 2));
    SetRegister(1, 0xFFFF);
    Cpu.PC = c.at;
    Step();
    EXPECT_EQ(Register(1), c.r1_after) << std::hex << c.at;
    EXPECT_EQ(Cpu.PC, static_cast<uint16_t>(c.at + 4));
  }
}

// Every form except the two-operand byte forms steps *Rn+ by 2, even right after a byte
// instruction has left ByteOp at 1.
TEST_F(OperandTest, WordFormsStepByTwoAfterAByteInstruction) {
  const struct {
    const char* name;
    uint16_t word;
  } cases[] = {
      {"INC *R4+", 0x05B4},    {"CLR *R4+", 0x04F4},    {"COC *R4+,R0", 0x2034},
      {"XOR *R4+,R0", 0x2834}, {"MPY *R4+,R0", 0x3834}, {"LDCR *R4+,8", 0x3234},
      {"STCR *R4+,8", 0x3634}, {"B *R4+", 0x0474},      {"X *R4+", 0x04B4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cpu.PC = 0x4000;
    SetRegister(4, 0xF040);
    SetRam(0xF040, 0x1000);      // the X target: a jump to the next word
    RunFirst({0xD000, c.word});  // MOVB R0,R0 first
    ASSERT_EQ(Cpu.ByteOp, 1);
    Step();
    EXPECT_EQ(Register(4), 0xF042);
  }
}

}  // namespace
}  // namespace tivaloren::testing
