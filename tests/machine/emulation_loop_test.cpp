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

}  // namespace
}  // namespace tivaloren::testing
