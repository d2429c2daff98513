#include <memory>

#include "machine/frame_timing.h"
#include "support/machine_fixture.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

class EmulationLoopTest : public MachineTest {
 protected:
  // Runs until the given number of top-level instructions has executed.
  uint64_t Run(uint64_t instructions) {
    control.instruction_limit = instructions;
    RunLoop(control);
    return control.instructions;
  }
  RunControl control;
};

constexpr uint16_t JmpSelf = 0x10FF;

TEST_F(EmulationLoopTest, FirstVerticalBlankAfter244Ticks) {
  LoadProgram({JmpSelf});
  Run(5368 - 22);  // 243 ticks
  EXPECT_EQ(ScanlineCounter, 243);
  EXPECT_EQ(host.frames_presented, 0);
  Run(5368);
  EXPECT_EQ(ScanlineCounter, 244);
  EXPECT_EQ(FramePending, 1);
  EXPECT_EQ(vdp.VdpStatus, 0x80);
  EXPECT_EQ(host.frames_presented, 1);
  EXPECT_EQ(control.frames, 1u);
}

// A program that never reads the status gets one frame; instructions go on at 22 per tick.
TEST_F(EmulationLoopTest, NoStatusReadMeansOneFrame) {
  LoadProgram({JmpSelf});
  Run(22 * 262 * 5);
  EXPECT_EQ(host.frames_presented, 1);
  EXPECT_EQ(ScanlineCounter, 244);
  EXPECT_EQ(control.instructions, 22u * 262 * 5);
  EXPECT_EQ(host.yields, 262 * 5);
}

// MOVB @>8802,R0 then JMP back: the status is read every other instruction.
TEST_F(EmulationLoopTest, PollingProgramGetsAFrameEvery262Ticks) {
  LoadProgram({0xD020, 0x8802, 0x10FD});
  Run(5368);
  EXPECT_EQ(host.frames_presented, 1);
  Run(5368 + 22 * 261);
  EXPECT_EQ(host.frames_presented, 1);
  EXPECT_EQ(ScanlineCounter, 243);
  Run(5368 + 22 * 262);
  EXPECT_EQ(host.frames_presented, 2);
  EXPECT_EQ(ScanlineCounter, 244);
}

TEST_F(EmulationLoopTest, CounterWrapsWithoutShowing262) {
  LoadProgram({0xD020, 0x8802, 0x10FD});
  uint16_t highest = 0;
  control.instruction_limit = 0;
  for (int tick = 0; tick < 600; ++tick) {
    control.instruction_limit += 22;
    RunLoop(control);
    highest = std::max(highest, ScanlineCounter);
  }
  EXPECT_EQ(highest, 261);
  EXPECT_EQ(host.frames_presented, 2);
}

TEST_F(EmulationLoopTest, LimitInsideAGroupSkipsTheTick) {
  LoadProgram({JmpSelf});
  Run(21);
  EXPECT_EQ(ScanlineCounter, 0);
  Run(22);
  EXPECT_EQ(ScanlineCounter, 1);
}

TEST_F(EmulationLoopTest, FrameLimitStopsRightAfterTheVerticalBlank) {
  LoadProgram({0xD020, 0x8802, 0x10FD});
  control.frame_limit = 2;
  RunLoop(control);
  EXPECT_EQ(control.frames, 2u);
  EXPECT_EQ(control.instructions, 22u * (244 + 262));
}

TEST_F(EmulationLoopTest, StopRequestEndsTheRun) {
  LoadProgram({JmpSelf});
  control.stop_requested = true;
  RunLoop(control);
  EXPECT_EQ(control.instructions, 0u);
}

// A host that does not yield at each scanline lets the loop run on across the lines; the frames,
// the line count and the instructions must come out as with one that yields at each. The program
// reads the status after a delay that changes every pass (up to about 90 lines), so the reads that
// release a frame land at every place in a line, and runs stop at budgets that are not multiples
// of a line.
TEST_F(EmulationLoopTest, HostWithoutScanlineYieldsSeesTheSameTiming) {
  class QuietHost : public RecordingHost {
   public:
    bool YieldsEachScanline() const override { return false; }
    bool CountsScanlines() const override { return true; }
    void ScanlinesPassed(int count) override { lines_passed += count; }
    int lines_passed = 0;
  };
  const std::initializer_list<uint16_t> program = {
      0xD020, 0x8802,  // 4000 LOOP  MOVB @>8802,R0
      0xC042,          // 4004       MOV  R2,R1
      0x0241, 0x03FF,  // 4006       ANDI R1,>03FF
      0x0581,          // 400A       INC  R1
      0x0601,          // 400C DELAY DEC  R1
      0x16FE,          // 400E       JNE  DELAY
      0x0222, 0x00B5,  // 4010       AI   R2,>00B5
      0x10F5,          // 4014       JMP  LOOP
  };
  LoadProgram(program);
  const auto quiet_machine = std::make_unique<Machine>();
  Machine& quiet = *quiet_machine;
  quiet.Restore(*machine.TakeSnapshot());
  QuietHost quiet_host;
  quiet.SetHost(&quiet_host);
  RunControl quiet_control;
  for (int chunk = 0; chunk < 150 && !HasFailure(); ++chunk) {
    SCOPED_TRACE(chunk);
    control.instruction_limit += 997;
    quiet_control.instruction_limit += 997;
    RunLoop(control);
    quiet.Run(quiet_control);
    EXPECT_EQ(quiet_control.instructions, control.instructions);
    EXPECT_EQ(quiet_control.frames, control.frames);
    EXPECT_EQ(quiet.timing, machine.timing);
    EXPECT_TRUE(quiet.cpu.bus == bus);
    EXPECT_EQ(static_cast<const CpuRegisters&>(quiet.cpu), static_cast<const CpuRegisters&>(cpu));
  }
  EXPECT_EQ(quiet_host.frames_presented, host.frames_presented);
  EXPECT_GT(host.frames_presented, 15);
  EXPECT_EQ(quiet_host.yields, 0);
  EXPECT_EQ(quiet_host.lines_passed, host.yields);  // the desktop program paces on these
  quiet.SetHost(nullptr);
}

// The same with a frame limit: both stop right after the same vertical blank.
TEST_F(EmulationLoopTest, HostWithoutScanlineYieldsStopsAtTheSameFrame) {
  class QuietHost : public RecordingHost {
    bool YieldsEachScanline() const override { return false; }
  };
  LoadProgram({0xD020, 0x8802, 0x0201, 0x0100, 0x0601, 0x16FE, 0x10F9});  // read, then 256 DEC/JNE
  const auto quiet_machine = std::make_unique<Machine>();
  Machine& quiet = *quiet_machine;
  quiet.Restore(*machine.TakeSnapshot());
  QuietHost quiet_host;
  quiet.SetHost(&quiet_host);
  RunControl quiet_control;
  control.frame_limit = quiet_control.frame_limit = 3;
  RunLoop(control);
  quiet.Run(quiet_control);
  EXPECT_EQ(control.frames, 3u);
  EXPECT_EQ(quiet_control.frames, 3u);
  EXPECT_EQ(quiet_control.instructions, control.instructions);
  EXPECT_EQ(quiet.timing, machine.timing);
  quiet.SetHost(nullptr);
}

// The flags that results set live apart from ST while a run goes on; a host that copies the machine
// when a report arrives or a frame is presented (the desktop program's debugger does) sees ST whole.
TEST_F(EmulationLoopTest, HostSeesWholeStatusAtAReportAndAFrame) {
  class CopyingHost : public RecordingHost {
   public:
    explicit CopyingHost(const Machine& m) : machine(m) {}
    void ReportMessage(const char* text) override {
      RecordingHost::ReportMessage(text);
      status_at_report = machine.TakeSnapshot()->registers.ST;
    }
    void PresentFrame(const uint16_t* frame) override {
      RecordingHost::PresentFrame(frame);
      status_at_frame = machine.TakeSnapshot()->registers.ST;
    }
    const Machine& machine;
    uint16_t status_at_report = 0;
    uint16_t status_at_frame = 0;
  };
  CopyingHost copying(machine);
  machine.SetHost(&copying);
  LoadProgram({0x0221, 0x8000, 0x0340, JmpSelf});  // AI R1,>8000 (8000 + 8000: EQ, C, OV), IDLE
  SetRegister(1, 0x8000);
  machine.cpu.ST = 0x000F;  // the interrupt mask stays
  control.frame_limit = 1;
  RunLoop(control);
  const uint16_t want = StEqual | StCarry | StOverflow | 0x000F;
  EXPECT_EQ(copying.reports.size(), 1u);
  EXPECT_EQ(copying.status_at_report, want);
  EXPECT_EQ(copying.frames_presented, 1);
  EXPECT_EQ(copying.status_at_frame, want);
  EXPECT_EQ(machine.cpu.ST, want);
  machine.SetHost(nullptr);
}

}  // namespace
}  // namespace tivaloren::testing
