// The plain run executes decoded ROM words; a run with an observer executes every instruction on
// the general path. Both must leave the same machine, word by word.
#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "cpu_test.h"
#include "machine/frame_timing.h"

namespace tivaloren::testing {
namespace {

class NoObserver : public InstructionObserver {
 public:
  void BeforeInstruction(const Machine&) override {}
};

class DecodedRomTest : public CpuTest {
 protected:
  // The same start on a second machine, which runs on the general path.
  void SetUp() override {
    CpuTest::SetUp();
    general.ClearToPowerOn();
    general.Reset();
    general.SetHost(&general_host);
  }
  void TearDown() override {
    general.SetHost(nullptr);
    CpuTest::TearDown();
  }

  void CopyToGeneral() { general.Restore(*machine.TakeSnapshot()); }

  // Runs both machines for count instructions and says where they differ.
  void RunBothAndCompare(uint64_t count, const char* what) {
    RunControl decoded_control;
    RunControl general_control;
    decoded_control.instruction_limit = general_control.instruction_limit = count;
    NoObserver observer;
    EXPECT_EQ(machine.Run(decoded_control), general.Run(general_control, observer)) << what;
    EXPECT_EQ(decoded_control.instructions, general_control.instructions) << what;
    ExpectSameState(what);
  }

  void ExpectSameState(const char* what) {
    const auto decoded = machine.TakeSnapshot();
    const auto reference = general.TakeSnapshot();
    EXPECT_EQ(decoded->registers, reference->registers) << what;
    EXPECT_TRUE(*decoded == *reference) << what << ": the stores, VDP or timing differ";
    EXPECT_EQ(host.reports, general_host.reports) << what;
  }

  RecordingHost general_host;
  std::unique_ptr<Machine> owned_general = std::make_unique<Machine>();
  Machine& general = *owned_general;
};

// Each word once from the same state on both machines, and the instruction after it: registers
// holding on-chip addresses, patterned RAM, extension words after it in the ROM image. The state is
// set and compared in place (a whole snapshot per word would take a minute). Stops at the first
// few differing words. The extension words put symbolic operands outside the on-chip RAM, in it (at
// odd and even addresses, at the window's last word) and just past it, where decoding resolves them
// differently, and the destination's word apart from an indexed source's. The next two sets send
// branches, calls and context switches into the ROM image, through vectors in the low ROM and in
// the image whose workspaces lie on chip, off chip and at an odd address: the word there is handed
// over in the new workspace, or left to the general path. The last puts a vector at the image's
// last word, whose second word lies past it (decoding must not take it as lying in the image), and
// one at an odd address in it.
TEST_F(DecodedRomTest, EveryWordLeavesTheSameStateOnBothPaths) {
  struct ExtensionWords {
    uint16_t first, second;
  };
  const ExtensionWords extension_words[] = {{0x0012, 0xF044}, {0xF011, 0xF0F8}, {0xF0FA, 0x8C00},
                                            {0xF012, 0x8C00}, {0x4010, 0x0044}, {0x0040, 0x4014},
                                            {0x7FFF, 0x4015}};
  // Vectors (WP, PC): in the low ROM for BLWP @>0040 and >0044 and for XOP 0 to 15, in the image
  // at >4010 and >4014; the words they lead to increment R3.
  constexpr uint16_t Vectors[] = {0xF0C0, 0x4020, 0x4100, 0x4022, 0xF0A1, 0x4024, 0x8000, 0x4026};
  for (unsigned i = 0; i < 0x40; i += 2) {
    const uint16_t word = Vectors[(i / 2) % std::size(Vectors)];
    LowRom[0x40 + i] = static_cast<uint8_t>(word >> 8);
    LowRom[0x41 + i] = static_cast<uint8_t>(word);
  }
  for (unsigned i = 0; i < 4; ++i) RomImage[8 + i] = Vectors[i];
  for (unsigned i = 12; i < 24; ++i) RomImage[i] = 0x0583;  // INC R3
  std::copy(std::begin(LowRom), std::end(LowRom), general.cpu.bus.LowRom);
  std::copy(std::begin(RomImage), std::end(RomImage), general.cpu.bus.RomImage);
  const VdpChip reset_vdp = vdp;
  const auto prepare = [&reset_vdp](Machine& m, uint16_t word, ExtensionWords extension) {
    Cpu& c = m.cpu;
    for (unsigned i = 0; i < OnChipRamSize / 2; ++i) {
      c.bus.OnChipRam[i] = static_cast<uint16_t>(0x9C31 * (i + 7));
    }
    for (unsigned n = 0; n < 16; ++n) c.bus.OnChipRam[n] = static_cast<uint16_t>(0xF020 + 6 * n + (n & 1));
    c.bus.OnChipRam[0] = 0x0003;  // shift counts from R0
    c.bus.RomImage[1] = word;
    c.bus.RomImage[2] = extension.first;
    c.bus.RomImage[3] = extension.second;
    c.bus.Vdp = reset_vdp;
    std::fill(std::begin(c.CruBits), std::end(c.CruBits), 0);
    static_cast<CpuRegisters&>(c) =
        CpuRegisters{.PC = 0x4002, .WP = 0xF000, .ST = 0x5A5F, .IR = 0, .ExecutingX = 0};
    m.timing = FrameTiming{};
  };
  int differing = 0;
  NoObserver observer;
  for (const ExtensionWords& extension : extension_words) {
    for (uint32_t word = 0; word < 0x10000 && differing < 5; ++word) {
      const auto w = static_cast<uint16_t>(word);
      prepare(machine, w, extension);
      prepare(general, w, extension);
      host.reports.clear();
      general_host.reports.clear();
      RunControl decoded_control;
      RunControl general_control;
      decoded_control.instruction_limit = general_control.instruction_limit = 2;
      machine.Run(decoded_control);
      general.Run(general_control, observer);
      const bool same = static_cast<const CpuRegisters&>(cpu) == general.cpu && bus == general.cpu.bus &&
                        std::equal(std::begin(CruBits), std::end(CruBits), general.cpu.CruBits) &&
                        host.reports == general_host.reports;
      if (!same) {
        ++differing;
        ADD_FAILURE() << std::hex << "word " << word << " with extension words " << extension.first << ", "
                      << extension.second << " differs between the paths";
      }
    }
  }
}

// Decoded words hand over to one another within a group; PC and IR must be right wherever a run
// stops: after a register form, after extension words, after a taken and an untaken jump, and
// around a jump out of the ROM image into on-chip RAM and back.
TEST_F(DecodedRomTest, RunsStoppedAtEveryInstructionAgree) {
  LoadProgram({
      0x0201, 0xF040,          // 4000       LI   R1,>F040
      0x0202, 0x0003,          // 4004       LI   R2,3
      0xCC42,                  // 4008 LOOP  MOV  R2,*R1+
      0xA0C2,                  // 400A       A    R2,R3
      0xC820, 0xF040, 0xF060,  // 400C       MOV  @>F040,@>F060
      0x0917,                  // 4012       SRL  R7,1
      0x0602,                  // 4014       DEC  R2
      0x16F8,                  // 4016       JNE  LOOP
      0x0460, 0xF080,          // 4018       B    @>F080
      0x1000,                  // 401C BACK  JMP  401E
      0x10FE,                  // 401E       JMP  BACK
  });
  SetRam(0xF080, 0x0460);  // F080 B @>401C
  SetRam(0xF082, 0x401C);
  CopyToGeneral();
  for (uint64_t count = 1; count <= 40; ++count) {
    SCOPED_TRACE(count);
    const auto start = machine.TakeSnapshot();
    RunBothAndCompare(count, "stopped run");
    machine.Restore(*start);
    CopyToGeneral();
  }
}

// Calls, returns and context switches hand over to the word at their target, in the new workspace
// when WP changes and that one lies on chip; LWPI into a workspace off chip leaves the decoded words
// until LWPI comes back. The other forms that run decoded appear once each. The run is stopped at
// every instruction of three passes.
TEST_F(DecodedRomTest, CallsAndContextSwitchesAgreeWhereverARunStops) {
  LoadProgram({
      0x0201, 0xF040,  // 4000 LOOP  LI   R1,>F040
      0x06A0, 0x4040,  // 4004       BL   @SUB
      0x0420, 0x4044,  // 4008       BLWP @VEC
      0x2C11,          // 400C       XOP  *R1,0
      0x04A0, 0x4050,  // 400E       X    @XT
      0x02E0, 0xF0C0,  // 4012       LWPI >F0C0
      0x0583,          // 4016       INC  R3
      0x02E0, 0x4100,  // 4018       LWPI >4100     registers in the ROM image: writes are lost
      0x0583,          // 401C       INC  R3
      0x02E0, 0xF000,  // 401E       LWPI >F000
      0x0300, 0x1234,  // 4022       LIMI >1234
      0x02C5,          // 4026       STST R5
      0x02A6,          // 4028       STWP R6
      0x3887,          // 402A       MPY  R7,R2
      0x3C87,          // 402C       DIV  R7,R2
      0x1D05,          // 402E       SBO  5
      0x1F03,          // 4030       TB   3
      0x3220, 0xF044,  // 4032       LDCR @>F044,8
      0x3511,          // 4036       STCR *R1,4
      0x2081,          // 4038       COC  R1,R2
      0x2A20, 0xF046,  // 403A       XOR  @>F046,R8
      0x10E0,          // 403E       JMP  LOOP
      0x05C4,          // 4040 SUB   INCT R4
      0x045B,          // 4042       B    *R11
      0xF080, 0x4048,  // 4044 VEC   DATA >F080,HANDLER
      0x0584,          // 4048 HANDLER INC R4
      0x0380,          // 404A       RTWP
      0x0585,          // 404C XOPH  INC  R5
      0x0380,          // 404E       RTWP
      0x0583,          // 4050 XT    INC  R3
  });
  const uint8_t xop_vector[] = {0xF0, 0xA0, 0x40, 0x4C};  // XOP 0: WP F0A0, PC 404C
  std::copy(std::begin(xop_vector), std::end(xop_vector), &LowRom[0x40]);
  SetRegister(7, 0x0123);
  CopyToGeneral();
  for (uint64_t count = 1; count <= 3 * 30; ++count) {
    SCOPED_TRACE(count);
    const auto start = machine.TakeSnapshot();
    RunBothAndCompare(count, "stopped run");
    machine.Restore(*start);
    CopyToGeneral();
    host.reports.clear();
    general_host.reports.clear();
  }
}

// The last words of the ROM image: extension words that lie in it, and ones that lie past it (at
// 8000, read through the bus).
TEST_F(DecodedRomTest, ExtensionWordsAtTheEndOfTheRomImage) {
  struct Case {
    uint16_t address;
    std::vector<uint16_t> words;
    const char* name;
  };
  const Case cases[] = {
      {0x7FFA, {0xC820, 0x1234, 0xF010}, "MOV @>1234,@>F010: both extension words inside"},
      {0x7FFC, {0x0201, 0x5678}, "LI R1,>5678: the last word"},
      {0x7FFE, {0x0201}, "LI R1: the immediate past the image"},
      {0x7FFC, {0xC060, 0x7FFE}, "MOV @>7FFE,R1 from the image's last word"},
      {0x7FFE, {0x05C1}, "INCT R1 on the last word, then 8000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.words.size(); ++i)
      PlaceWords(static_cast<uint16_t>(c.address + 2 * i), {c.words[i]});
    cpu.PC = c.address;
    CopyToGeneral();
    RunBothAndCompare(2, c.name);
  }
}

// A host may change the ROM image while the machine is paused: by poking a byte, by writing it, or
// by restoring a snapshot. The next run executes the new words, extension words included.
TEST_F(DecodedRomTest, RomChangedWhilePausedRunsTheNewWords) {
  LoadProgram({
      0x0201, 0x1111,  // 4000 LI R1,>1111
      0x0581,          // 4004 INC R1
      0x10FC,          // 4006 JMP 4000
  });
  CopyToGeneral();
  RunBothAndCompare(5, "before the changes");
  const auto original = machine.TakeSnapshot();

  machine.PokeByte(0x4003, 0x22);  // the immediate's low byte: LI R1,>1122
  general.PokeByte(0x4003, 0x22);
  RunBothAndCompare(3, "after poking an extension word");
  EXPECT_EQ(Register(1), 0x1123);

  RomImage[2] = 0x05C1;  // 4004 INCT R1
  general.cpu.bus.RomImage[2] = 0x05C1;
  RunBothAndCompare(4, "after writing an instruction");
  EXPECT_EQ(Register(1), 0x1124);

  machine.Restore(*original);
  general.Restore(*original);
  RunBothAndCompare(3, "after restoring the old image");
  EXPECT_EQ(Register(1), 0x1112);
}

// Random images reach every form, mode, jump and workspace; bursts enter at random words, every
// other one with a random workspace (often off chip, where nothing runs decoded).
TEST_F(DecodedRomTest, RandomImagesLeaveTheSameStateOnBothPaths) {
  std::mt19937 random(11);
  for (uint16_t& word : RomImage) word = static_cast<uint16_t>(random());
  for (uint8_t& byte : LowRom) byte = static_cast<uint8_t>(random());
  for (uint16_t& word : OnChipRam) word = static_cast<uint16_t>(random());
  ResetMachine();
  for (int burst = 0; burst < 200 && !::testing::Test::HasFailure(); ++burst) {
    cpu.PC = static_cast<uint16_t>(0x4000 + (random() & 0x3FFE));
    if (burst % 2) cpu.WP = static_cast<uint16_t>(random());
    host.reports.clear();
    CopyToGeneral();
    general_host.reports.clear();
    SCOPED_TRACE(burst);
    RunBothAndCompare(500, "random burst");
  }
}

}  // namespace
}  // namespace tivaloren::testing
