#include "machine/debugger.h"

#include <chrono>
#include <optional>
#include <thread>

#include "support/machine_fixture.h"

namespace tivaloren::testing {
namespace {

// LI R1,5; then a loop that calls a routine which stores R1 at F020 and counts it down.
//   4000 LI   R1,>0005      4010 MOV  R1,@>F020
//   4004 BL   @>4010        4014 DEC  R1
//   4008 INC  R2            4016 B    *R11
//   400A JMP  >4004
constexpr uint16_t CallLoop[] = {0x0201, 0x0005, 0x06A0, 0x4010, 0x0582, 0x10FC,
                                 0x0000, 0x0000, 0xC801, 0xF020, 0x0601, 0x045B};

// Points the VDP at VRAM 0105 for writing, writes AA twice, sets VR7 to F4, then spins.
//   4000 LI   R1,>0541     400E LI   R2,>AA00      401A LI   R3,>F487
//   4004 MOVB R1,@>8C02    4012 MOVB R2,@>8C00     401E MOVB R3,@>8C02
//   4008 SWPB R1           4016 MOVB R2,@>8C00     4022 SWPB R3
//   400A MOVB R1,@>8C02                            4024 MOVB R3,@>8C02
//                                                  4028 JMP  $
constexpr uint16_t VdpWrites[] = {0x0201, 0x0541, 0xD801, 0x8C02, 0x06C1, 0xD801, 0x8C02,
                                  0x0202, 0xAA00, 0xD802, 0x8C00, 0xD802, 0x8C00, 0x0203,
                                  0xF487, 0xD803, 0x8C02, 0x06C3, 0xD803, 0x8C02, 0x10FF};

class DebuggerTest : public MachineTest {
 protected:
  void Load(std::span<const uint16_t> words) {
    for (size_t i = 0; i < words.size(); ++i) RomImage[i] = words[i];
  }
  Debugger& Attach(DebuggerOptions options = {}) {
    debugger = std::make_unique<Debugger>(machine, options);
    return *debugger;
  }
  void TearDown() override {
    debugger.reset();
    MachineTest::TearDown();
  }
  std::unique_ptr<Debugger> debugger;
};

TEST_F(DebuggerTest, BreakpointPausesBeforeTheInstruction) {
  Load(CallLoop);
  Debugger& d = Attach();
  const int id = d.Add(WatchKind::Breakpoint, 0x4014);
  PauseEvent event = d.Continue();
  EXPECT_EQ(event.cause, PauseCause::Breakpoint);
  EXPECT_EQ(event.point.id, id);
  EXPECT_EQ(cpu.PC, 0x4014);
  EXPECT_EQ(d.Position(), 3u);     // LI, BL, MOV
  EXPECT_EQ(PeekWord(0xF020), 5);  // the MOV before it has run
  EXPECT_EQ(Register(1), 5);       // the DEC at it has not
  event = d.Continue();            // leaves the breakpoint, comes round to it again
  EXPECT_EQ(event.cause, PauseCause::Breakpoint);
  EXPECT_EQ(Register(1), 4);
  EXPECT_EQ(d.Position(), 9u);
  ASSERT_TRUE(d.SetEnabled(id, false));
  EXPECT_EQ(d.RunTo(0x4008).cause, PauseCause::StepDone);  // a disabled one does not stop
  ASSERT_TRUE(d.Delete(id));
  EXPECT_TRUE(d.Points().empty());
  EXPECT_FALSE(d.Delete(id));
}

TEST_F(DebuggerTest, StepOverRunsTheWholeCall) {
  Load(CallLoop);
  Debugger& d = Attach();
  d.StepInto();  // LI
  ASSERT_EQ(cpu.PC, 0x4004);
  EXPECT_EQ(d.StepOver().cause, PauseCause::StepDone);
  EXPECT_EQ(cpu.PC, 0x4008);
  EXPECT_EQ(Register(1), 4);
  EXPECT_EQ(d.Position(), 5u);
  d.StepOver();  // INC is no call: one step
  EXPECT_EQ(cpu.PC, 0x400A);
  EXPECT_EQ(d.Position(), 6u);
}

// A step run in pieces keeps the goal read when it started: a watch in the routine ends the first
// piece, where a step over would now be a step into the DEC; the next piece ends after the call.
TEST_F(DebuggerTest, StepOverInPiecesEndsWhereTheWholeStepEnds) {
  Load(CallLoop);
  Debugger& d = Attach();
  d.StepInto();  // LI
  const StepGoal goal = d.StepOverGoal();
  const int watch = d.Add(WatchKind::DataWrite, 0xF020);
  EXPECT_EQ(d.RunToward(goal).cause, PauseCause::Breakpoint);
  EXPECT_EQ(cpu.PC, 0x4014);
  d.Delete(watch);
  EXPECT_EQ(d.RunToward(goal).cause, PauseCause::StepDone);
  EXPECT_EQ(cpu.PC, 0x4008);
  EXPECT_EQ(d.Position(), 5u);
  d.RunTo(0x4014);
  const StepGoal out = d.StepOutGoal();
  d.StepInto();  // DEC: the routine's frame is still the one read
  EXPECT_EQ(d.RunToward(out).cause, PauseCause::StepDone);
  EXPECT_EQ(cpu.PC, 0x4008);
}

TEST_F(DebuggerTest, StepOverStopsAtABreakpointInTheCall) {
  Load(CallLoop);
  Debugger& d = Attach();
  d.StepInto();
  d.Add(WatchKind::Breakpoint, 0x4014);
  EXPECT_EQ(d.StepOver().cause, PauseCause::Breakpoint);
  EXPECT_EQ(cpu.PC, 0x4014);
}

TEST_F(DebuggerTest, StepOutReturnsToTheCallerOfABlRoutine) {
  Load(CallLoop);
  Debugger& d = Attach();
  d.RunTo(0x4014);
  EXPECT_EQ(d.StepOut().cause, PauseCause::StepDone);
  EXPECT_EQ(cpu.PC, 0x4008);
  EXPECT_EQ(d.Position(), 5u);  // after the B *R11
}

// BLWP @>4100 with the vector WP F080, PC 4020; the routine does INC R0 and RTWP.
TEST_F(DebuggerTest, StepOutReturnsToTheCallerOfABlwpRoutine) {
  Load(std::initializer_list<uint16_t>{0x0420, 0x4100, 0x10FF});
  PlaceWords(0x4100, {0xF080, 0x4020});
  PlaceWords(0x4020, {0x0580, 0x0580, 0x0380});
  Debugger& d = Attach();
  d.StepInto();
  ASSERT_EQ(cpu.WP, 0xF080);
  EXPECT_EQ(d.StepOut().cause, PauseCause::StepDone);
  EXPECT_EQ(cpu.PC, 0x4004);
  EXPECT_EQ(cpu.WP, 0xF000);
  EXPECT_EQ(PeekWord(0xF080), 2);
}

// Every state on the way comes back exactly, across scanline ticks and snapshot boundaries.
TEST_F(DebuggerTest, StepBackRestoresTheExactState) {
  Load(VdpWrites);
  Debugger& d = Attach({.history = {.keyframe_interval = 7}});
  std::vector<std::unique_ptr<Snapshot>> states;
  for (int i = 0; i < 60; ++i) {
    states.push_back(machine.TakeSnapshot());
    d.StepInto();
  }
  for (int i = 59; i >= 0; --i) {
    ASSERT_EQ(d.StepBack().cause, PauseCause::StepDone);
    ASSERT_EQ(d.Position(), static_cast<uint64_t>(i));
    ASSERT_TRUE(*machine.TakeSnapshot() == *states[i]) << "at position " << i;
  }
  EXPECT_EQ(d.StepBack().cause, PauseCause::HistoryStart);
}

TEST_F(DebuggerTest, RunBackFindsThePreviousBreakpoint) {
  Load(CallLoop);
  Debugger& d = Attach({.history = {.keyframe_interval = 4}});
  d.Add(WatchKind::Breakpoint, 0x4014);
  d.Continue();
  const auto first = machine.TakeSnapshot();
  d.Continue();
  d.StepInto();
  const PauseEvent event = d.RunBack();  // passes the hit it started after
  EXPECT_EQ(event.cause, PauseCause::Breakpoint);
  EXPECT_EQ(d.Position(), 9u);
  EXPECT_EQ(d.RunBack().cause, PauseCause::Breakpoint);
  EXPECT_EQ(d.Position(), 3u);
  EXPECT_TRUE(*machine.TakeSnapshot() == *first);
  EXPECT_EQ(d.RunBack().cause, PauseCause::HistoryStart);
  EXPECT_EQ(d.Position(), 0u);
}

// An edit is part of the history from then on: stepping back over later instructions keeps it.
TEST_F(DebuggerTest, EditsStayInTheHistoryAfterThem) {
  Load(CallLoop);
  Debugger& d = Attach({.history = {.keyframe_interval = 100}});
  d.StepInto();
  d.SetRegister(1, 9);
  d.StepInto();
  d.StepInto();
  EXPECT_EQ(PeekWord(0xF020), 9);
  d.StepBack();
  d.StepBack();
  EXPECT_EQ(Register(1), 9);
  EXPECT_EQ(d.Position(), 1u);
  d.StepBack();
  EXPECT_EQ(Register(1), 0);
}

struct DataWatchCase {
  const char* name;
  WatchKind kind;
  uint16_t address;
  uint16_t instruction;  // the instruction that made the access
  uint16_t value;
};

// The routine's MOV R1,@>F020 reads R1 (F002) and writes F020; a byte watch inside a word counts.
TEST_F(DebuggerTest, DataWatchesPauseAfterTheAccessingInstruction) {
  const DataWatchCase cases[] = {
      {"write", WatchKind::DataWrite, 0xF020, 0x4010, 5},
      {"write to the low byte", WatchKind::DataWrite, 0xF021, 0x4010, 5},
      {"read of a register", WatchKind::DataRead, 0xF002, 0x4010, 5},
      {"access by the BL's link", WatchKind::DataAccess, 0xF016, 0x4004, 0x4008},
  };
  for (const DataWatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(CallLoop);
    Debugger& d = Attach();
    d.StepInto();                          // past LI, which writes R1
    d.Add(WatchKind::Breakpoint, 0x400A);  // ends the run if the watch misses
    d.Add(c.kind, c.address);
    const PauseEvent event = d.Continue();
    EXPECT_EQ(event.cause, PauseCause::Breakpoint);
    EXPECT_EQ(event.point.kind, c.kind);
    EXPECT_EQ(event.instruction_address, c.instruction);
    EXPECT_EQ(event.value, c.value);
    EXPECT_EQ(cpu.PC, c.instruction == 0x4004 ? 0x4010 : 0x4014);
  }
}

// X R3 runs the MOV R1,@>F020 held in R3, with the word after the X as its extension word.
TEST_F(DebuggerTest, DataWatchSeesTheTargetOfAnX) {
  Load(std::initializer_list<uint16_t>{0x0203, 0xC801, 0x0201, 0x0007, 0x0483, 0xF020, 0x10FF});
  Debugger& d = Attach();
  d.Add(WatchKind::Breakpoint, 0x400C);
  d.Add(WatchKind::DataWrite, 0xF020);
  const PauseEvent event = d.Continue();
  EXPECT_EQ(event.point.kind, WatchKind::DataWrite);
  EXPECT_EQ(event.instruction_address, 0x4008);
  EXPECT_EQ(event.value, 7);
}

DebugPoint Point(WatchKind kind, uint16_t first, uint16_t last, std::optional<uint16_t> value = {},
                 std::optional<RegisterCondition> when = {}) {
  DebugPoint point;
  point.kind = kind;
  point.address = first;
  point.last = last;
  point.value = value;
  point.when = when;
  return point;
}

struct ConditionCase {
  const char* name;
  DebugPoint point;
  bool fires;            // before the guard: a breakpoint at 400A once R2 is 8
  uint16_t instruction;  // the instruction that fired it
  uint16_t r1;           // R1 when it paused
};

// The loop's routine writes R1 to F020 and counts R1 down from 5.
TEST_F(DebuggerTest, RangesAndConditionsChooseWhichAccessPauses) {
  const ConditionCase cases[] = {
      {"a write inside a range", Point(WatchKind::DataWrite, 0xF01E, 0xF021), true, 0x4010, 5},
      {"a range beside the write", Point(WatchKind::DataWrite, 0xF022, 0xF03F), false, 0, 0},
      {"a write of a given value", Point(WatchKind::DataWrite, 0xF020, 0xF020, 3), true, 0x4010, 3},
      {"a word write seen at its low byte", Point(WatchKind::DataWrite, 0xF021, 0xF021, 4), true, 0x4010, 4},
      {"a value never written", Point(WatchKind::DataWrite, 0xF020, 0xF021, 0x0400), false, 0, 0},
      {"a read of a given value", Point(WatchKind::DataRead, 0xF002, 0xF003, 2), true, 0x4010, 2},
      {"a breakpoint while a register holds a value",
       Point(WatchKind::Breakpoint, 0x4014, 0x4014, {}, RegisterCondition{1, 1}), true, 0x4014, 1},
      {"a watch while a register holds a value",
       Point(WatchKind::DataWrite, 0xF020, 0xF020, {}, RegisterCondition{1, 2}), true, 0x4010, 2},
      {"a register taking a value", Point(WatchKind::RegisterValue, 1, 1, 3), true, 0x4014, 3},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(CallLoop);
    Debugger& d = Attach();
    const int guard = d.Add(Point(WatchKind::Breakpoint, 0x400A, 0x400A, {}, RegisterCondition{2, 8}));
    const int id = d.Add(c.point);
    ASSERT_NE(id, 0);
    const PauseEvent event = d.Continue();
    EXPECT_EQ(event.cause, PauseCause::Breakpoint);
    EXPECT_EQ(event.point.id, c.fires ? id : guard);
    if (!c.fires) continue;
    EXPECT_EQ(event.instruction_address, c.instruction);
    EXPECT_EQ(Register(1), c.r1);
  }
}

TEST_F(DebuggerTest, PointsThatCannotBeSetAreRefusedWithTheReason) {
  const DebugPoint refused[] = {
      Point(WatchKind::DataWrite, 0xF020, 0xF01F),
      Point(WatchKind::VramWrite, 0x3FF0, 0x4000),
      Point(WatchKind::VdpRegisterWrite, 8, 8),
      Point(WatchKind::RegisterValue, 1, 1),
      Point(WatchKind::RegisterValue, 16, 16, 0),
      Point(WatchKind::Breakpoint, 0x4000, 0x4000, {}, RegisterCondition{16, 0}),
      Point(WatchKind::Report, 1, 1),
      Point(WatchKind::Breakpoint, 0x4000, 0x4000, 0x0090),  // the value of an access: a PC has none
      Point(WatchKind::VerticalBlank, 0, 0, 1),
  };
  Debugger& d = Attach();
  for (const DebugPoint& point : refused) {
    EXPECT_FALSE(Debugger::PointProblem(point).empty());
    EXPECT_EQ(d.Add(point), 0);
  }
  EXPECT_TRUE(d.Points().empty());
  const int id = d.Add(WatchKind::DataWrite, 0xF020);
  DebugPoint changed = d.Points()[0];
  changed.last = 0xF000;
  EXPECT_FALSE(d.Replace(changed));
  changed.last = 0xF03F;
  EXPECT_TRUE(d.Replace(changed));
  EXPECT_EQ(d.Points()[0].last, 0xF03F);
  EXPECT_EQ(d.Points()[0].id, id);
}

// A front end shows what the last instruction read and wrote; a step back forgets it.
TEST_F(DebuggerTest, LastAccessesAreThoseOfTheInstructionJustRun) {
  Load(CallLoop);
  Debugger& d = Attach();
  d.RunTo(0x4010);
  d.StepInto();  // MOV R1,@>F020
  const std::vector<Access> expected = {{0xF002, 5, 2, false, 1}, {0xF020, 5, 2, true, -1}};
  EXPECT_EQ(std::vector<Access>(d.LastAccesses().begin(), d.LastAccesses().end()), expected);
  d.StepBack();
  EXPECT_TRUE(d.LastAccesses().empty());
  EXPECT_EQ(d.OldestPosition(), 0u);
}

TEST_F(DebuggerTest, VramWatchPausesAfterTheWriteToThatAddress) {
  Load(VdpWrites);
  Debugger& d = Attach();
  d.Add(WatchKind::Breakpoint, 0x4028);  // ends the run if the watch misses
  d.Add(WatchKind::VramWrite, 0x0106);
  const PauseEvent event = d.Continue();
  EXPECT_EQ(event.cause, PauseCause::Breakpoint);
  EXPECT_EQ(event.address, 0x0106);
  EXPECT_EQ(event.value, 0xAA);
  EXPECT_EQ(event.instruction_address, 0x4016);
  EXPECT_EQ(cpu.PC, 0x401A);
}

TEST_F(DebuggerTest, VdpRegisterWatchPausesAfterTheSecondControlByte) {
  Load(VdpWrites);
  Debugger& d = Attach();
  d.Add(WatchKind::Breakpoint, 0x4028);
  d.Add(WatchKind::VdpRegisterWrite, 3);  // never written
  d.Add(WatchKind::VdpRegisterWrite, 7);
  const PauseEvent event = d.Continue();
  EXPECT_EQ(event.point.address, 7);
  EXPECT_EQ(event.value, 0xF4);
  EXPECT_EQ(event.instruction_address, 0x4024);
  EXPECT_EQ(vdp.VR[7], 0xF4);
}

TEST_F(DebuggerTest, ReportWatchPausesAfterTheReportReachedTheHost) {
  Load(std::initializer_list<uint16_t>{0x1000, 0x0340, 0x10FF});  // NOP, IDLE, JMP $
  Debugger& d = Attach();
  d.Add(WatchKind::Breakpoint, 0x4004);
  d.Add(WatchKind::Report);
  const PauseEvent event = d.Continue();
  EXPECT_EQ(event.report, "IDLE instruction encountered!");
  EXPECT_EQ(event.instruction_address, 0x4002);
  EXPECT_EQ(host.reports.size(), 1u);
}

TEST_F(DebuggerTest, RunFrameAndTheVerticalBlankWatchStopAtTheTick) {
  Load(std::initializer_list<uint16_t>{0x10FF});
  Debugger& d = Attach();
  EXPECT_EQ(d.RunFrame().cause, PauseCause::FrameDone);
  EXPECT_EQ(d.Position(), 5368u);  // 244 lines of 22
  EXPECT_EQ(host.frames_presented, 1);
  vdp.FramePending = 0;
  d.Add(WatchKind::VerticalBlank);
  EXPECT_EQ(d.Continue().point.kind, WatchKind::VerticalBlank);
  EXPECT_EQ(d.Position(), 5368u + 262 * 22);
}

TEST_F(DebuggerTest, PauseFromAnotherThread) {
  Load(std::initializer_list<uint16_t>{0x10FF});
  Debugger& d = Attach({.history = {.keyframe_interval = 1 << 20}});
  std::thread pauser([&d] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d.RequestPause();
  });
  const PauseEvent event = d.Continue();
  pauser.join();
  EXPECT_EQ(event.cause, PauseCause::PauseRequested);
  EXPECT_GT(d.Position(), 0u);
}

// Stepping under the debugger and the plain loop leave the same machine, host calls included,
// and detaching gives the host back.
TEST_F(DebuggerTest, PlainRunIsUnaffected) {
  constexpr int Instructions = 6000;
  Load(VdpWrites);
  Machine plain;
  RecordingHost plain_host;
  plain.Restore(*machine.TakeSnapshot());
  plain.SetHost(&plain_host);
  RunControl control;
  control.instruction_limit = Instructions;
  plain.Run(control);
  {
    Debugger& d = Attach({.history = {.keyframe_interval = 1000}});
    for (int i = 0; i < Instructions; ++i) d.StepInto();
    debugger.reset();
  }
  EXPECT_TRUE(*machine.TakeSnapshot() == *plain.TakeSnapshot());
  EXPECT_EQ(host.yields, plain_host.yields);
  EXPECT_EQ(host.frames_presented, plain_host.frames_presented);
  EXPECT_EQ(machine.Host(), &host);
}

struct RunBackCase {
  const char* name;
  std::span<const uint16_t> program;
  DebugPoint point;
  int hits;  // forward, before the run goes on past the last
};

constexpr uint16_t IdleLoop[] = {0x0340, 0x10FE};            // IDLE; JMP back
constexpr uint16_t StatusPoll[] = {0xD0E0, 0x8802, 0x10FD};  // MOVB @>8802,R4; JMP back

// Run back stops, for each kind of point, at each pause a forward run made, latest first, with its
// event and its state, then at the start of the history.
TEST_F(DebuggerTest, RunBackRetracesEveryPauseOfAForwardRun) {
  const RunBackCase cases[] = {
      {"breakpoint", CallLoop, Point(WatchKind::Breakpoint, 0x4014, 0x4014), 3},
      {"breakpoint with a register condition", CallLoop,
       Point(WatchKind::Breakpoint, 0x4014, 0x4014, std::nullopt, RegisterCondition{1, 2}), 1},
      {"data write", CallLoop, Point(WatchKind::DataWrite, 0xF020, 0xF020), 3},
      {"data write of a value", CallLoop, Point(WatchKind::DataWrite, 0xF020, 0xF021, 4), 1},
      {"data read", CallLoop, Point(WatchKind::DataRead, 0xF002, 0xF002), 3},
      {"VRAM write", VdpWrites, Point(WatchKind::VramWrite, 0x0105, 0x0106), 2},
      {"VDP register", VdpWrites, Point(WatchKind::VdpRegisterWrite, 7, 7), 1},
      {"register value", CallLoop, Point(WatchKind::RegisterValue, 1, 1, 3), 1},
      {"report", IdleLoop, Point(WatchKind::Report, 0, 0), 2},
      {"vertical blank", StatusPoll, Point(WatchKind::VerticalBlank, 0, 0), 2},
  };

  for (const RunBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine.ClearToPowerOn();
    machine.Reset();
    Load(c.program);
    Debugger& d = Attach({.history = {.keyframe_interval = 500}});
    d.Add(c.point);
    struct Pause {
      uint64_t position;
      PauseEvent event;
      std::vector<uint8_t> state;
    };
    std::vector<Pause> forward;
    for (int i = 0; i < c.hits; ++i) {
      PauseEvent event = d.Continue();
      ASSERT_EQ(event.cause, PauseCause::Breakpoint);
      forward.push_back({d.Position(), event, machine.SaveState()});
    }
    d.StepInto();  // past the last pause
    for (size_t i = forward.size(); i-- > 0;) {
      const PauseEvent event = d.RunBack();
      EXPECT_EQ(event.cause, PauseCause::Breakpoint);
      EXPECT_EQ(d.Position(), forward[i].position) << "pause " << i;
      EXPECT_EQ(event.point.kind, c.point.kind);
      EXPECT_EQ(event.address, forward[i].event.address);
      EXPECT_EQ(event.value, forward[i].event.value);
      EXPECT_EQ(event.instruction_address, forward[i].event.instruction_address);
      EXPECT_EQ(event.report, forward[i].event.report);
      EXPECT_TRUE(machine.SaveState() == forward[i].state) << "pause " << i;
    }
    EXPECT_EQ(d.RunBack().cause, PauseCause::HistoryStart);
    EXPECT_EQ(d.Position(), d.OldestPosition());
    debugger.reset();
  }
}

// Run back to the cursor stops where PC last stood at the address.
TEST_F(DebuggerTest, RunBackToAnAddressStopsWherePcLastStoodThere) {
  Load(CallLoop);
  Debugger& d = Attach();
  for (int i = 0; i < 20; ++i) d.StepInto();  // three passes: 4014 at 3, 9 and 15
  EXPECT_EQ(d.RunBackTo(0x4014).cause, PauseCause::StepDone);
  EXPECT_EQ(d.Position(), 15u);
  EXPECT_EQ(d.RunBackTo(0x4014).cause, PauseCause::StepDone);
  EXPECT_EQ(d.Position(), 9u);
}

}  // namespace
}  // namespace tivaloren::testing
