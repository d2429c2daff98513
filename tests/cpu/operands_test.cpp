#include "cpu/operands.h"

#include <utility>

#include "cpu_test.h"

namespace tivaloren::testing {
namespace {

using OperandTest = CpuTest;

// No destination operand (td 4): only the source is resolved.
constexpr uint16_t NoDestination = 4;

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
    cpu.PC = ExtensionAt;
    const BusWorkspace ws{cpu, cpu.WP};
    const uint16_t step = c.byte_op ? 1 : 2;
    const uint16_t src = EffectiveAddressAtRunTime(ws, c.ts, c.src, step);
    const uint16_t dst = c.td <= 3 ? EffectiveAddressAtRunTime(ws, c.td, c.dst, step) : c.dst;
    EXPECT_EQ(src, c.want_src);
    EXPECT_EQ(dst, c.want_dst);
    EXPECT_EQ(cpu.PC, ExtensionAt + c.pc_advance);
    EXPECT_EQ(Register(1), c.want_r1);
  }
}

// Each rule writes only its own bits; the others keep whatever they held.
struct FlagCase {
  const char* name;
  void (*apply)(Cpu& cpu);
  uint16_t written;
  uint16_t want;
};

constexpr uint16_t CompareBits = LGT | AGT | EQ;

// The compare bits a byte result sets, as the byte handlers take them from the byte table.
void SetByteCompareBits(Cpu& cpu, uint8_t v) {
  cpu.result_flags.compare_parity.compare = cpu.flags.byte_result[v].compare;
}
constexpr uint16_t CarryBits = CY | OV;

const FlagCase FlagCases[] = {
    {"result 8000", [](Cpu& c) { SetResultFlags(c, 0x8000); }, CompareBits, LGT},
    {"result 0000", [](Cpu& c) { SetResultFlags(c, 0x0000); }, CompareBits, EQ},
    {"result 0001", [](Cpu& c) { SetResultFlags(c, 0x0001); }, CompareBits, LGT | AGT},
    {"result FFFF", [](Cpu& c) { SetResultFlags(c, 0xFFFF); }, CompareBits, LGT},
    {"byte result 80", [](Cpu& c) { SetByteCompareBits(c, 0x80); }, CompareBits, LGT},
    {"byte result 7F", [](Cpu& c) { SetByteCompareBits(c, 0x7F); }, CompareBits, LGT | AGT},
    {"byte result 00", [](Cpu& c) { SetByteCompareBits(c, 0x00); }, CompareBits, EQ},
    {"parity 00", [](Cpu& c) { SetParity(c, 0x00); }, OP, 0},
    {"parity 01", [](Cpu& c) { SetParity(c, 0x01); }, OP, OP},
    {"parity FF", [](Cpu& c) { SetParity(c, 0xFF); }, OP, 0},
    {"parity 07", [](Cpu& c) { SetParity(c, 0x07); }, OP, OP},
    {"parity 80", [](Cpu& c) { SetParity(c, 0x80); }, OP, OP},
    {"compare 0001 with FFFF", [](Cpu& c) { SetCompareFlags(c, 0x0001, 0xFFFF); }, CompareBits, AGT},
    {"compare 8000 with 0001", [](Cpu& c) { SetCompareFlags(c, 0x8000, 0x0001); }, CompareBits, LGT},
    {"compare equal", [](Cpu& c) { SetCompareFlags(c, 0x5A5A, 0x5A5A); }, CompareBits, EQ},
    {"compare 7FFF with 8000", [](Cpu& c) { SetCompareFlags(c, 0x7FFF, 0x8000); }, CompareBits, AGT},
    {"byte compare 01 with FF", [](Cpu& c) { SetByteCompareFlags(c, 0x01, 0xFF); }, CompareBits, AGT},
    {"byte compare 80 with 7F", [](Cpu& c) { SetByteCompareFlags(c, 0x80, 0x7F); }, CompareBits, LGT},
    {"byte compare equal", [](Cpu& c) { SetByteCompareFlags(c, 0x42, 0x42); }, CompareBits, EQ},
    {"add 7FFF+0001", [](Cpu& c) { (void)AddSettingCarryOverflow<uint16_t>(c, 0x7FFF, 0x0001); }, CarryBits,
     OV},
    {"add FFFF+0001", [](Cpu& c) { (void)AddSettingCarryOverflow<uint16_t>(c, 0xFFFF, 0x0001); }, CarryBits,
     CY},
    {"add 8000+8000", [](Cpu& c) { (void)AddSettingCarryOverflow<uint16_t>(c, 0x8000, 0x8000); }, CarryBits,
     CY | OV},
    {"add 1234+0001", [](Cpu& c) { (void)AddSettingCarryOverflow<uint16_t>(c, 0x1234, 0x0001); }, CarryBits,
     0},
    {"add byte 7F+01", [](Cpu& c) { (void)AddSettingCarryOverflow<uint8_t>(c, 0x7F, 0x01); }, CarryBits, OV},
    {"add byte FF+01", [](Cpu& c) { (void)AddSettingCarryOverflow<uint8_t>(c, 0xFF, 0x01); }, CarryBits, CY},
    {"add byte 80+80", [](Cpu& c) { (void)AddSettingCarryOverflow<uint8_t>(c, 0x80, 0x80); }, CarryBits,
     CY | OV},
    {"subtract 0", [](Cpu& c) { (void)SubtractSettingCarryOverflow<uint16_t>(c, 0x0005, 0x0000); }, CarryBits,
     CY},
    {"subtract 0000-0001", [](Cpu& c) { (void)SubtractSettingCarryOverflow<uint16_t>(c, 0x0000, 0x0001); },
     CarryBits, 0},
    {"subtract 8000-0001", [](Cpu& c) { (void)SubtractSettingCarryOverflow<uint16_t>(c, 0x8000, 0x0001); },
     CarryBits, CY | OV},
    {"subtract 7FFF-FFFF", [](Cpu& c) { (void)SubtractSettingCarryOverflow<uint16_t>(c, 0x7FFF, 0xFFFF); },
     CarryBits, OV},
    {"subtract equal", [](Cpu& c) { (void)SubtractSettingCarryOverflow<uint16_t>(c, 0x1234, 0x1234); },
     CarryBits, CY},
    {"subtract byte 80-01", [](Cpu& c) { (void)SubtractSettingCarryOverflow<uint8_t>(c, 0x80, 0x01); },
     CarryBits, CY | OV},
    {"subtract byte 00-01", [](Cpu& c) { (void)SubtractSettingCarryOverflow<uint8_t>(c, 0x00, 0x01); },
     CarryBits, 0},
};

TEST_F(OperandTest, FlagRulesWriteOnlyTheirOwnBits) {
  for (const FlagCase& c : FlagCases) {
    SCOPED_TRACE(c.name);
    for (uint16_t before : {uint16_t{0x0000}, uint16_t{0xFFFF}}) {
      cpu.ST = before;
      cpu.BeginInstructions();
      c.apply(cpu);
      cpu.EndInstructions();
      EXPECT_EQ(cpu.ST & c.written, c.want);
      EXPECT_EQ(cpu.ST & ~c.written & 0xFFFF, before & ~c.written & 0xFFFF);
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
    cpu.PC = 0x4000;
    RunFirst(c.program);
    for (const auto& [address, word] : c.after) EXPECT_EQ(ReadWord(address), word) << std::hex << address;
    EXPECT_EQ(cpu.PC, c.pc);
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
    cpu.PC = c.at;
    Step();
    EXPECT_EQ(cpu.PC, static_cast<uint16_t>(c.at + 6));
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
    cpu.PC = c.at;
    Step();
    EXPECT_EQ(Register(1), c.r1_after) << std::hex << c.at;
    EXPECT_EQ(cpu.PC, static_cast<uint16_t>(c.at + 4));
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
    cpu.PC = 0x4000;
    SetRegister(4, 0xF040);
    SetRam(0xF040, 0x1000);      // the X target: a jump to the next word
    RunFirst({0xD000, c.word});  // MOVB R0,R0 first
    Step();
    EXPECT_EQ(Register(4), 0xF042);
  }
}

}  // namespace
}  // namespace tivaloren::testing
