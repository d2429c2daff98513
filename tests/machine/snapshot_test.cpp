#include "machine/snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "support/machine_fixture.h"

namespace tivaloren::testing {
namespace {

// Writes VRAM through both ports, polls the status (so frames are drawn and shown) and counts.
constexpr uint16_t VdpProgram[] = {
    0x0201, 0x0040,  // 4000       LI   R1,>0040      VRAM write address 0000
    0xD801, 0x8C02,  // 4004       MOVB R1,@>8C02
    0x0582,          // 4008 LOOP  INC  R2
    0xD802, 0x8C00,  // 400A       MOVB R2,@>8C00
    0xD0E0, 0x8802,  // 400E       MOVB @>8802,R3
    0x10FA,          // 4012       JMP  LOOP
};

class SnapshotTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (size_t i = 0; i < std::size(VdpProgram); ++i) RomImage[i] = VdpProgram[i];
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    MachineTest::TearDown();
  }
  void Run(Machine& target, uint64_t instructions) {
    RunControl control;
    control.instruction_limit = instructions;
    target.Run(control);
  }
  std::string File(const std::string& name) {
    std::filesystem::create_directories(dir_);
    return (dir_ / name).string();
  }
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("tivaloren-snapshot-" + std::to_string(::getpid()));
};

// Run N, save, run M; restore, run M: the same state, frame buffer and timing included.
TEST_F(SnapshotTest, RestoredMachineRunsToTheSameState) {
  Run(machine, 10'001);
  const auto saved = machine.TakeSnapshot();
  Run(machine, 30'000);
  const auto first = machine.TakeSnapshot();
  ASSERT_GE(host.frames_presented, 2);

  machine.Restore(*saved);
  EXPECT_TRUE(*machine.TakeSnapshot() == *saved);
  Run(machine, 30'000);
  EXPECT_TRUE(*machine.TakeSnapshot() == *first);
}

// Taken into a snapshot that holds other bytes, every part of it is replaced: a part left out would
// keep those bytes, where a new snapshot holds zeros.
TEST_F(SnapshotTest, SnapshotTakenIntoAnExistingOneReplacesItAll) {
  Run(machine, 30'000);
  auto reused = std::make_unique<Snapshot>();
  std::memset(static_cast<void*>(reused.get()), 0xA5, sizeof(Snapshot));
  machine.TakeSnapshot(*reused);
  EXPECT_TRUE(*reused == *machine.TakeSnapshot());
}

// Through a file's bytes and into another machine, which then runs on as the first one does.
TEST_F(SnapshotTest, SaveStateFileCarriesTheWholeState) {
  Run(machine, 12'345);
  const std::vector<uint8_t> file = machine.SaveState();
  EXPECT_EQ(file.size(), SaveStateFileSize());

  Machine other;
  ASSERT_EQ(other.LoadState(file), "");
  EXPECT_TRUE(*other.TakeSnapshot() == *machine.TakeSnapshot());
  Run(machine, 20'000);
  Run(other, 20'000);
  EXPECT_TRUE(*other.TakeSnapshot() == *machine.TakeSnapshot());
}

// A refused file names why and leaves the machine exactly as it was.
TEST_F(SnapshotTest, BadSaveStateFilesChangeNothing) {
  Run(machine, 5'000);
  const std::vector<uint8_t> bytes = machine.SaveState();
  const auto patched = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> copy = bytes;
    copy[at] = value;
    return copy;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> contents;
    const char* message;
  };
  const Case cases[] = {
      {"short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), "too short"},
      {"empty", {}, "not a save state"},
      {"other magic", patched(0, 'X'), "not a save state"},
      {"other version", patched(8, 2), "version 2"},
      {"other size", patched(12, static_cast<uint8_t>(bytes[12] + 1)), "holds"},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "cut short"},
      {"appended",
       [&] {
         std::vector<uint8_t> copy = bytes;
         copy.push_back(0);
         return copy;
       }(),
       "appended"},
      {"corrupt", patched(bytes.size() / 2, static_cast<uint8_t>(bytes[bytes.size() / 2] ^ 0x40)),
       "checksum"},
  };
  Machine untouched_copy;
  ASSERT_EQ(untouched_copy.LoadState(bytes), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string problem = machine.LoadState(c.contents);
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
    EXPECT_TRUE(*machine.TakeSnapshot() == *untouched_copy.TakeSnapshot());
  }
}

// Each machine is all its own state: two run at once on two threads and end exactly as each
// ends when run alone.
TEST_F(SnapshotTest, TwoMachinesRunAtOnceOnTwoThreads) {
  const auto prepare = [this](Machine& target, uint16_t step) {
    target.Restore(*machine.TakeSnapshot());
    target.PokeByte(0x4009, static_cast<uint8_t>(0x80 + step));  // INC R2 becomes INC R<step>
  };
  Machine alone_a, alone_b, together_a, together_b;
  prepare(alone_a, 2);
  prepare(alone_b, 5);
  prepare(together_a, 2);
  prepare(together_b, 5);
  Run(alone_a, 50'000);
  Run(alone_b, 50'000);
  std::thread first([&] { Run(together_a, 50'000); });
  std::thread second([&] { Run(together_b, 50'000); });
  first.join();
  second.join();
  EXPECT_TRUE(*together_a.TakeSnapshot() == *alone_a.TakeSnapshot());
  EXPECT_TRUE(*together_b.TakeSnapshot() == *alone_b.TakeSnapshot());
  EXPECT_FALSE(*alone_a.TakeSnapshot() == *alone_b.TakeSnapshot());
}

}  // namespace
}  // namespace tivaloren::testing
