#include "machine/history.h"

#include <random>
#include <vector>

#include "support/machine_fixture.h"

namespace tivaloren::testing {
namespace {

// Sets the VDP to write from VRAM 0000, then streams R2's high byte into VRAM, counting R2 up and
// reading the status each pass (which releases each frame): every page of VRAM changes within a
// few frames.
//   4000 LI   R1,>0040       400E INC  R2
//   4004 MOVB R1,@>8C02      4010 MOVB R2,@>8C00
//   4008 SWPB R1             4014 MOVB @>8802,R3
//   400A MOVB R1,@>8C02      4018 JMP  >400E
constexpr uint16_t VramStream[] = {0x0201, 0x0040, 0xD801, 0x8C02, 0x06C1, 0xD801, 0x8C02,
                                   0x0582, 0xD802, 0x8C00, 0xD0E0, 0x8802, 0x10FA};
// The same without the status read: after the first vertical blank the frame stays pending and
// no other is raised, so the history keeps no frame to draw again.
constexpr uint16_t VramStreamUnread[] = {0x0201, 0x0040, 0xD801, 0x8C02, 0x06C1, 0xD801,
                                         0x8C02, 0x0582, 0xD802, 0x8C00, 0x10FC};

constexpr uint64_t FrameInstructions = LinesPerFrame * InstructionsPerLine;

class HistoryTest : public MachineTest {
 protected:
  void Load(std::span<const uint16_t> words) {
    for (size_t i = 0; i < words.size(); ++i) RomImage[i] = words[i];
    cpu.RefreshDecodedRom();
  }
  static void RunFor(Machine& m, uint64_t instructions) {
    RunControl control;
    control.instruction_limit = instructions;
    m.Run(control);
  }
  // The state at position, reached by running there from program start with no history.
  std::vector<uint8_t> StraightTo(std::span<const uint16_t> program, uint64_t position) {
    Machine straight;
    straight.ClearToPowerOn();
    straight.Reset();
    for (size_t i = 0; i < program.size(); ++i) straight.cpu.bus.RomImage[i] = program[i];
    RunFor(straight, position);
    return straight.SaveState();
  }
};

// Ten minutes of a program that rewrites all of VRAM every few frames stay within the bound, all
// of them reachable.
TEST_F(HistoryTest, TenMinutesFitInTheByteLimit) {
  Load(VramStream);
  History history;
  machine.SetHistory(&history);
  history.Edited(machine);
  constexpr uint64_t Frames = 10 * 60 * FramesPerSecond;
  RunControl control;
  control.frame_limit = Frames;
  machine.Run(control);
  EXPECT_EQ(history.Frames().size(), Frames);
  EXPECT_EQ(history.Oldest(), 0u);
  EXPECT_LE(history.Bytes(), history.Options().byte_limit);
  machine.SetHistory(nullptr);
}

// Past the byte limit the oldest keyframes go, and what is left is still reached exactly.
TEST_F(HistoryTest, TheOldestGoPastTheLimit) {
  Load(VramStream);
  History history({.keyframe_interval = FrameInstructions, .byte_limit = 1 << 20});
  machine.SetHistory(&history);
  history.Edited(machine);
  RunFor(machine, 600 * FrameInstructions);
  EXPECT_LE(history.Bytes(), size_t{1} << 20);
  EXPECT_GT(history.Oldest(), 0u);
  EXPECT_FALSE(history.Seek(machine, history.Oldest() - 1));
  const uint64_t target = history.Oldest() + 12345;
  ASSERT_TRUE(history.Seek(machine, target));
  EXPECT_EQ(machine.SaveState(), StraightTo(VramStream, target));
  machine.SetHistory(nullptr);
}

struct SeekCase {
  const char* name;
  std::span<const uint16_t> program;
};

// At random positions: the state a seek gives is the one a straight run reaches, picture included,
// and one instruction on from the position before gives it again.
TEST_F(HistoryTest, SeekGivesTheStateOfAStraightRun) {
  const SeekCase cases[] = {{"frames released", VramStream}, {"frame held", VramStreamUnread}};
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine.ClearToPowerOn();
    machine.Reset();
    Load(c.program);
    History history;
    machine.SetHistory(&history);
    history.Edited(machine);
    const uint64_t start = machine.Position();
    RunFor(machine, 200 * FrameInstructions + 77);
    std::mt19937 random(7);
    std::uniform_int_distribution<uint64_t> within(1, machine.Position() - start);
    for (int i = 0; i < 20; ++i) {
      const uint64_t offset = within(random);
      ASSERT_TRUE(history.Seek(machine, start + offset - 1));
      RunFor(machine, 1);
      const std::vector<uint8_t> stepped = machine.SaveState();
      ASSERT_TRUE(history.Seek(machine, start + offset));
      ASSERT_EQ(machine.Position(), start + offset);
      const std::vector<uint8_t> sought = machine.SaveState();
      EXPECT_EQ(sought, stepped) << "at " << offset;
      EXPECT_EQ(sought, StraightTo(c.program, offset)) << "at " << offset;
    }
    machine.SetHistory(nullptr);
  }
}

// Running on from before an edit drops what the edit made; seeking alone keeps it.
TEST_F(HistoryTest, AnEditsFutureGoesOnceTheMachineRunsFromBeforeIt) {
  Load(VramStream);
  History history({.keyframe_interval = FrameInstructions});
  machine.SetHistory(&history);
  history.Edited(machine);
  RunFor(machine, 10 * FrameInstructions);
  machine.PokeByte(0xF080, 0x12);
  RunFor(machine, 10 * FrameInstructions);
  const uint64_t newest = history.Newest();
  ASSERT_TRUE(history.Seek(machine, machine.Position()));
  EXPECT_EQ(machine.PeekByte(0xF080), 0x12);
  ASSERT_TRUE(history.Seek(machine, 5 * FrameInstructions));
  EXPECT_EQ(history.Newest(), newest);
  RunFor(machine, 100);
  EXPECT_EQ(history.Newest(), 5 * FrameInstructions);
  ASSERT_TRUE(history.Seek(machine, 15 * FrameInstructions));
  EXPECT_EQ(machine.PeekByte(0xF080), 0x00);
  machine.SetHistory(nullptr);
}

}  // namespace
}  // namespace tivaloren::testing
