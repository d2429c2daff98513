#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <string>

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

// LDCR and STCR read R12 again for every bit. With the workspace at 8800, R12 lies on the VDP's
// data read port (8818): each word read of it takes the byte at the VRAM address into its high
// half and steps the address on. So a transfer of c bits moves the address c times, and bit i goes
// to cell (VRAM byte i << 7) + i. The single-bit forms read R12 once. Every path that runs a
// workspace off chip must agree with these figures, and the observed one reports each read.
TEST_F(CruTest, ReadsR12ForEveryBit) {
  const struct {
    const char* name;
    uint16_t word;  // the operand is @F000
    int port_reads;
    bool sends;  // LDCR: bit i of the operand (55AA) reaches its cell
  } cases[] = {
      {"LDCR 8 bits", 0x3220, 8, true},    {"LDCR 16 bits", 0x3020, 16, true},
      {"LDCR 3 bits", 0x30E0, 3, true},    {"STCR 8 bits", 0x3620, 8, false},
      {"STCR 12 bits", 0x3720, 12, false}, {"SBO 0", 0x1D00, 1, false},
      {"TB 0", 0x1F00, 1, false},
  };
  constexpr uint16_t Vram = 0x0100;
  constexpr uint16_t Operand = 0x55AA;
  struct PortReads final : AccessObserver {
    void Accessed(const Access& access) override {
      r12_reads += access.register_number == 12 && !access.write;
    }
    int r12_reads = 0;
  };
  const std::atomic<bool> never{false};
  const struct {
    const char* name;
    bool observed;
    std::function<void(Machine&, PortReads&)> run;
  } paths[] = {
      {"outside the loop", false, [](Machine& m, PortReads&) { m.Step(); }},
      {"the loop", false,
       [](Machine& m, PortReads&) {
         RunControl control;
         control.instruction_limit = 1;
         m.Run(control);
       }},
      {"a debugger's step", false, [&never](Machine& m, PortReads&) { m.StepInLoop(never, 100); }},
      {"observed", true, [&never](Machine& m, PortReads& reads) { m.StepInLoop(never, 100, &reads); }},
  };
  for (const auto& path : paths) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(path.name) + ": " + c.name);
      ResetMachine();
      std::fill(std::begin(CruBits), std::end(CruBits), uint8_t{0});
      for (int i = 0; i < 16; ++i) vdp.VRAM[Vram + i] = static_cast<uint8_t>(0x11 * (i + 1));
      vdp.VDPADD = Vram;
      SetRam(0xF000, Operand);
      PlaceWords(0x4000, {c.word, 0xF000});
      cpu.WP = 0x8800;
      PortReads reads;
      path.run(machine, reads);
      EXPECT_EQ(vdp.VDPADD, Vram + c.port_reads);
      if (path.observed) {
        EXPECT_EQ(reads.r12_reads, c.port_reads);
      }
      if (!c.sends) continue;
      const int count = c.port_reads;
      const uint16_t value = count <= 8 ? Operand >> 8 : Operand;
      for (int i = 0; i < count; ++i) {
        const int cell = ((vdp.VRAM[Vram + i] << 7) + i) & 0xFFF;
        EXPECT_EQ(CruBits[cell], (value >> i) & 1) << "bit " << i;
      }
    }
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
