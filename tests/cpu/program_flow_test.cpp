#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "cpu_test.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

using ProgramFlowTest = CpuTest;

const std::string RecursiveX = "Recursive X instruction!!!!!";
const std::string Illegal = "Illegal opcode!";

// Every jump has displacement 05: taken, it lands at 4002 + 000A.
TEST_F(ProgramFlowTest, JumpConditions) {
  const struct {
    const char* name;
    uint16_t word;
    uint16_t st;
    bool taken;
  } cases[] = {
      {"JMP", 0x1005, 0, true},
      {"JLT clear", 0x1105, 0, true},
      {"JLT A>", 0x1105, AGT, false},
      {"JLT EQ", 0x1105, EQ, false},
      {"JLT L> only", 0x1105, LGT, true},
      {"JLE clear", 0x1205, 0, true},
      {"JLE L>", 0x1205, LGT, false},
      {"JLE L> EQ", 0x1205, LGT | EQ, true},
      {"JEQ EQ", 0x1305, EQ, true},
      {"JEQ clear", 0x1305, 0, false},
      {"JHE L>", 0x1405, LGT, true},
      {"JHE EQ", 0x1405, EQ, true},
      {"JHE A> only", 0x1405, AGT, false},
      {"JGT A>", 0x1505, AGT, true},
      {"JGT L>", 0x1505, LGT, false},
      {"JNE clear", 0x1605, 0, true},
      {"JNE EQ", 0x1605, EQ, false},
      {"JNC clear", 0x1705, 0, true},
      {"JNC C", 0x1705, CY, false},
      {"JOC C", 0x1805, CY, true},
      {"JOC clear", 0x1805, 0, false},
      {"JNO clear", 0x1905, 0, true},
      {"JNO OV", 0x1905, OV, false},
      {"JL clear", 0x1A05, 0, true},
      {"JL L>", 0x1A05, LGT, false},
      {"JL EQ", 0x1A05, EQ, false},
      {"JL A> only", 0x1A05, AGT, true},
      {"JH L>", 0x1B05, LGT, true},
      {"JH L> EQ", 0x1B05, LGT | EQ, false},
      {"JH clear", 0x1B05, 0, false},
      {"JOP OP", 0x1C05, OP, true},
      {"JOP clear", 0x1C05, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.ST = c.st;
    RunFirst({c.word});
    EXPECT_EQ(cpu.PC, c.taken ? 0x400C : 0x4002);
    EXPECT_EQ(cpu.ST, c.st);
  }
}

TEST_F(ProgramFlowTest, JumpDisplacements) {
  SetRam(0xFFFC, 0x1002);  // JMP +2 at FFFC
  LowRom[4] = 0x10;        // JMP -4 at 0004
  LowRom[5] = 0xFC;
  const struct {
    const char* name;
    uint16_t pc;
    uint16_t word;  // placed at 4000 when pc is 4000
    uint16_t target;
  } cases[] = {
      {"+127", 0x4000, 0x107F, 0x4100},     {"-128", 0x4000, 0x1080, 0x3F02},
      {"-1 loops", 0x4000, 0x10FF, 0x4000}, {"0", 0x4000, 0x1000, 0x4002},
      {"wraps up", 0xFFFC, 0, 0x0002},      {"wraps down", 0x0004, 0, 0xFFFE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pc == 0x4000) PlaceWords(0x4000, {c.word});
    cpu.PC = c.pc;
    Step();
    EXPECT_EQ(cpu.PC, c.target);
  }
}

TEST_F(ProgramFlowTest, BranchAndLink) {
  const struct {
    const char* name;
    std::vector<uint16_t> program;
    uint16_t r3, r11;
    uint16_t pc, r11_after;
  } cases[] = {
      {"B R5 goes to the register itself", {0x0445}, 0, 0, 0xF00A, 0},
      {"B @>4100", {0x0460, 0x4100}, 0, 0, 0x4100, 0},
      {"B *R3", {0x0453}, 0x4200, 0, 0x4200, 0},
      {"BL @>4100", {0x06A0, 0x4100}, 0, 0, 0x4100, 0x4004},
      {"BL *R11+: the link overwrites the step", {0x06BB}, 0, 0x4100, 0x4100, 0x4002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    SetRegister(3, c.r3);
    SetRegister(11, c.r11);
    RunFirst(c.program);
    EXPECT_EQ(cpu.PC, c.pc);
    EXPECT_EQ(Register(11), c.r11_after);
  }
}

// BLWP saves WP, PC and ST in R13-R15 of the new workspace; RTWP restores all sixteen ST bits.
TEST_F(ProgramFlowTest, BlwpAndRtwp) {
  LoadProgram({0x0420, 0x4100});  // BLWP @>4100
  PlaceWords(0x4100, {0xF080, 0x4200});
  PlaceWords(0x4200, {0x0380});  // RTWP
  cpu.ST = 0x8403;
  Step();
  EXPECT_EQ(cpu.WP, 0xF080);
  EXPECT_EQ(cpu.PC, 0x4200);
  EXPECT_EQ(cpu.ST, 0x8403);
  EXPECT_EQ(Register(13), 0xF000);
  EXPECT_EQ(Register(14), 0x4004);
  EXPECT_EQ(Register(15), 0x8403);

  SetRegister(15, 0xFFFF);
  Step();
  EXPECT_EQ(cpu.WP, 0xF000);
  EXPECT_EQ(cpu.PC, 0x4004);
  EXPECT_EQ(cpu.ST, 0xFFFF);
}

// The vector at F0DA: new WP F0C0, whose R13 is the vector's first word and R14 its second, so
// the new PC is the value just saved there.
TEST_F(ProgramFlowTest, BlwpReadsTheNewPcAfterTheSaves) {
  SetRam(0xF0DA, 0xF0C0);
  SetRam(0xF0DC, 0x1111);
  LoadProgram({0x0420, 0xF0DA});
  Step();
  EXPECT_EQ(cpu.WP, 0xF0C0);
  EXPECT_EQ(cpu.PC, 0x4004);
}

TEST_F(ProgramFlowTest, XopSavesStatusWithTheXBitSet) {
  const uint8_t vector[] = {0xF0, 0x80, 0x42, 0x00};  // XOP 2: WP F080, PC 4200
  std::copy(std::begin(vector), std::end(vector), &LowRom[0x48]);
  LoadProgram({0x2CA0, 0xF040});  // XOP @>F040,2
  cpu.ST = 0xA5F3;
  Step();
  EXPECT_EQ(host.reports, std::vector<std::string>{"Executing XOP"});
  EXPECT_EQ(cpu.WP, 0xF080);
  EXPECT_EQ(cpu.PC, 0x4200);
  EXPECT_EQ(Register(11), 0xF040);
  EXPECT_EQ(Register(13), 0xF000);
  EXPECT_EQ(Register(14), 0x4004);
  EXPECT_EQ(Register(15), 0xA7F3);
  EXPECT_EQ(cpu.ST, 0xA603);
}

// A new workspace over the VDP write ports makes the order of the saves visible: R11, R13 and R15
// land on data ports (each write stores its high byte at VDPADD and steps it), R14 on the control
// port (its high byte becomes the high byte of VDPADD). Another order leaves other bytes behind.
TEST_F(ProgramFlowTest, ContextSavesHappenInOrder) {
  const uint8_t xop_vector[] = {0x8B, 0xEA, 0x42, 0x00};  // XOP 0: WP 8BEA (R11 at 8C00), PC 4200
  std::copy(std::begin(xop_vector), std::end(xop_vector), &LowRom[0x40]);
  PlaceWords(0x4100, {0x8BE6, 0x4200});  // BLWP vector: WP 8BE6 (R13 at 8C00), PC 4200
  const struct {
    const char* name;
    uint16_t word;
    uint8_t vram0, vram1;
  } cases[] = {
      // R13 F000 stores F0; R14 4004 sets VDPADD 4000; R15 1000 stores 10 at VRAM 0000.
      {"BLWP @>4100", 0x0420, 0x10, 0x00},
      // R11 4100 stores 41, R13 F000 stores F0 next; R14 sets VDPADD 4000; R15 stores 12, the X bit
      // already set.
      {"XOP @>4100,0", 0x2C20, 0x12, 0xF0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VdpReset(vdp);
    cpu.PC = 0x4000;
    cpu.WP = 0xF000;
    cpu.ST = 0x1000;
    host.reports.clear();
    RunFirst({c.word, 0x4100});
    EXPECT_EQ(vdp.VRAM[0], c.vram0);
    EXPECT_EQ(vdp.VRAM[1], c.vram1);
    EXPECT_EQ(vdp.VDPADD, 0x4001);
    EXPECT_EQ(vdp.LatchCount, 1);
    EXPECT_EQ(cpu.PC, 0x4200);
  }
}

// The low ROM holds no XOP vectors: WP and PC become 0000 and the saves fall on read-only words.
TEST_F(ProgramFlowTest, XopWithoutVectorsLosesItsSaves) {
  LoadProgram({0x2C01});  // XOP R1,0
  Step();
  EXPECT_EQ(cpu.WP, 0x0000);
  EXPECT_EQ(cpu.PC, 0x0000);
  for (uint16_t address : {0x0016, 0x001A, 0x001C, 0x001E}) EXPECT_EQ(ReadWord(address), 0) << address;
}

TEST_F(ProgramFlowTest, WorkspaceAndStatusLoadsAndStores) {
  LoadProgram({0x02E0, 0xF080,  // LWPI >F080
               0x0300, 0x1234,  // LIMI >1234
               0x02B3,          // STWP R3 (bit 4 set, still STWP)
               0x02C4,          // STST R4
               0x02E0, 0xF0A1,  // LWPI >F0A1: an odd workspace
               0x02A1});        // STWP R1, at F0A3, the word F0A2
  cpu.ST = 0xC0A8;
  Step(4);
  EXPECT_EQ(cpu.WP, 0xF080);
  EXPECT_EQ(cpu.ST, 0xC0A4);
  EXPECT_EQ(ReadWord(0xF086), 0xF080);
  EXPECT_EQ(ReadWord(0xF088), 0xC0A4);
  Step(2);
  EXPECT_EQ(cpu.WP, 0xF0A1);
  EXPECT_EQ(ReadWord(0xF0A2), 0xF0A1);
  EXPECT_EQ(cpu.PC, 0x4012);
}

// X runs the word at its operand's address; the target's extension words follow X's own.
TEST_F(ProgramFlowTest, ExecuteRunsItsTarget) {
  const struct {
    const char* name;
    std::vector<uint16_t> program;
    std::vector<std::pair<uint16_t, uint16_t>> before;  // address, word; R5 is F00A
    uint16_t r1, st;
    std::vector<std::string> reports;
  } cases[] = {
      {"LI", {0x0485, 0x1234}, {{0xF00A, 0x0201}}, 0x1234, LGT | AGT, {}},
      {"AI", {0x0485, 0x0005}, {{0xF00A, 0x0221}, {0xF002, 0x0003}}, 0x0008, LGT | AGT, {}},
      {"ANDI", {0x0485, 0x00F0}, {{0xF00A, 0x0241}, {0xF002, 0x1234}}, 0x0030, LGT | AGT, {}},
      {"ORI", {0x0485, 0x0F00}, {{0xF00A, 0x0261}, {0xF002, 0x1234}}, 0x1F34, LGT | AGT, {}},
      {"CI", {0x0485, 0x1234}, {{0xF00A, 0x0281}, {0xF002, 0x1234}}, 0x1234, EQ, {}},
      {"LI through X @>F040", {0x04A0, 0xF040, 0x5678}, {{0xF040, 0x0201}}, 0x5678, LGT | AGT, {}},
      {"MOV @>F040,R1", {0x0485, 0xF040}, {{0xF00A, 0xC060}, {0xF040, 0xBEEF}}, 0xBEEF, LGT, {}},
      {"undefined word", {0x0485}, {{0xF00A, 0x0000}}, 0, 0, {Illegal}},
      {"X of X", {0x0485, 0x1234}, {{0xF00A, 0x0486}, {0xF00C, 0x0201}}, 0x1234, LGT | AGT, {RecursiveX}},
      {"X of X of X",
       {0x0485, 0x1234},
       {{0xF00A, 0x0486}, {0xF00C, 0x0487}, {0xF00E, 0x0201}},
       0x1234,
       LGT | AGT,
       {RecursiveX, RecursiveX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cpu.PC = 0x4000;
    cpu.ST = 0;
    host.reports.clear();
    SetRegister(1, 0);
    for (const auto& [address, word] : c.before) SetRam(address, word);
    RunFirst(c.program);
    EXPECT_EQ(Register(1), c.r1);
    EXPECT_EQ(cpu.ST, c.st);
    EXPECT_EQ(cpu.PC, 0x4000 + 2 * c.program.size());
    EXPECT_EQ(host.reports, c.reports);
    EXPECT_EQ(cpu.ExecutingX, 0);
  }
}

// A jump executed by X counts from the word after the X instruction.
TEST_F(ProgramFlowTest, ExecuteOfAJump) {
  SetRegister(5, 0x1003);  // JMP +3
  RunFirst({0x0485});
  EXPECT_EQ(cpu.PC, 0x4008);
}

// The control instructions and the undefined words only report; nothing else changes.
TEST_F(ProgramFlowTest, ReportingInstructions) {
  const struct {
    uint16_t word;
    const char* text;
  } cases[] = {
      {0x0340, "IDLE instruction encountered!"},
      {0x035F, "IDLE instruction encountered!"},
      {0x0360, "ReSET instruction encountered!"},
      {0x03A0, "ClocK ON instruction encountered!"},
      {0x03C0, "ClocK OFf instruction encountered!"},
      {0x03E0, "Load or REstart eXecution instruction encountered!"},
      {0x0000, "Illegal opcode!"},
      {0x0320, "Illegal opcode!"},
      {0x0780, "Illegal opcode!"},
      {0x0FFF, "Illegal opcode!"},
  };
  for (unsigned n = 0; n < 16; ++n) SetRegister(n, static_cast<uint16_t>(0x1111 * n));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    host.reports.clear();
    cpu.PC = 0x4000;
    cpu.ST = 0x5A5A;
    RunFirst({c.word});
    EXPECT_EQ(host.reports, std::vector<std::string>{c.text});
    EXPECT_EQ(cpu.PC, 0x4002);
    EXPECT_EQ(cpu.WP, 0xF000);
    EXPECT_EQ(cpu.ST, 0x5A5A);
    for (unsigned n = 0; n < 16; ++n) EXPECT_EQ(Register(n), 0x1111 * n) << "R" << n;
  }
}

// X R5 with R5 holding that same X R5: the chain never reaches a target.
class EndlessXChainTest : public ProgramFlowTest {
 protected:
  void SetUp() override {
    ProgramFlowTest::SetUp();
    LoadProgram({0x0485});
    SetRegister(5, 0x0485);
  }
  RunControl control;
};

TEST_F(EndlessXChainTest, InstructionLimitEndsTheChain) {
  control.instruction_limit = 1000;
  EXPECT_EQ(RunLoop(control), StopReason::EndlessXChain);
  EXPECT_FALSE(control.stop_requested);  // the host's request stays the host's
  EXPECT_LE(control.instructions, 1u);
  EXPECT_FALSE(host.reports.empty());
  EXPECT_LT(host.reports.size(), 1000u);
  for (const std::string& report : host.reports) EXPECT_EQ(report, RecursiveX);
  EXPECT_EQ(cpu.ExecutingX, 0);
}

class StopOnReport : public RecordingHost {
 public:
  StopOnReport(RunControl& control, size_t after) : control_(control), after_(after) {}
  void ReportMessage(const char* text) override {
    RecordingHost::ReportMessage(text);
    if (reports.size() == after_) control_.stop_requested = true;
  }

 private:
  RunControl& control_;
  size_t after_;
};

TEST_F(EndlessXChainTest, StopRequestedDuringAReportEndsTheChain) {
  StopOnReport stopper(control, 5);
  SetMachineHost(&stopper);
  RunLoop(control);
  EXPECT_EQ(stopper.reports, std::vector<std::string>(5, RecursiveX));
  EXPECT_EQ(control.instructions, 1u);
  EXPECT_EQ(cpu.PC, 0x4002);
  EXPECT_EQ(cpu.ExecutingX, 0);
}

class CountingHost : public MachineHost {
 public:
  void ReportMessage(const char*) override { reports.fetch_add(1); }
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override {}
  std::atomic<int> reports{0};
};

TEST_F(EndlessXChainTest, StopRequestedFromAnotherThreadEndsTheChain) {
  CountingHost counter;
  SetMachineHost(&counter);
  std::atomic<bool> finished{false};
  std::thread runner([&] {
    RunLoop(control);
    finished = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (counter.reports < 100 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  control.stop_requested = true;
  runner.join();
  EXPECT_TRUE(finished);
  EXPECT_GE(counter.reports, 100);
  EXPECT_EQ(cpu.ExecutingX, 0);
}

}  // namespace
}  // namespace tivaloren::testing
