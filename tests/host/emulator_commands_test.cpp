#include "host/common/emulator_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"

namespace tivaloren::host {
namespace {

using Calls = std::vector<std::string>;

// Records every action the command logic asks of the platform; the thread is a flag.
class FakePlatform : public HostPlatform {
 public:
  bool ChooseRomFile(std::string& path) override {
    calls.push_back("dialog");
    if (dialog_answer.empty()) return false;
    path = dialog_answer;
    return true;
  }
  bool EmulationRunning() const override { return running; }
  void StartEmulation() override {
    calls.push_back("start");
    running = true;
  }
  void StopEmulation() override {
    calls.push_back("stop");
    running = false;
  }
  int CreateScreenSurface() override {
    calls.push_back("surface");
    return surface_result;
  }
  void DrawSplash() override { calls.push_back("splash"); }
  void ShowAbout() override { calls.push_back("about"); }
  void CloseWindow() override { calls.push_back("close"); }

  Calls calls;
  bool running = false;
  std::string dialog_answer;  // empty: the user cancels
  int surface_result = 0;
};

class EmulatorCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.ClearToPowerOn();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteRom(const std::string& name, uint8_t first_byte) {
    auto path = (dir_ / name).string();
    const char bytes[4] = {static_cast<char>(first_byte), 0x10, static_cast<char>(0xFF), 0};
    std::ofstream(path, std::ios::binary).write(bytes, sizeof bytes);
    return path;
  }

  FakePlatform platform;
  std::unique_ptr<Machine> owned_machine = std::make_unique<Machine>();
  Machine& machine = *owned_machine;
  uint16_t (&RomImage)[RomImageSize / 2] = machine.cpu.bus.RomImage;
  EmulatorCommands commands{platform, machine};
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("tivaloren-commands-" + std::to_string(::getpid()));
};

struct CommandCase {
  const char* name;
  bool running;
  int command;
  Calls expected;
  bool running_after;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Open needs a file and is covered on its own below.
const CommandCase CommandCases[] = {
    {"OpenWhileRunningShowsNoDialog", true, CommandOpen, {}, true},
    {"RestartWhileIdleDoesNothing", false, CommandRestart, {}, false},
    {"RestartWhileRunning", true, CommandRestart, {"stop", "surface", "splash", "start"}, true},
    {"StopWhileIdleRedrawsTheSplash", false, CommandStop, {"surface", "splash"}, false},
    {"StopWhileRunning", true, CommandStop, {"stop", "surface", "splash"}, false},
    {"ExitWhileIdle", false, CommandExit, {"close"}, false},
    {"ExitWhileRunningStopsFirst", true, CommandExit, {"stop", "close"}, false},
    {"AboutWhileIdle", false, CommandAbout, {"about"}, false},
    {"AboutWhileRunningKeepsTheMachineRunning", true, CommandAbout, {"about"}, true},
    {"SpeedUpIdle", false, CommandSpeedUp, {}, false},
    {"SpeedUpRunning", true, CommandSpeedUp, {}, true},
    {"SpeedDownIdle", false, CommandSpeedDown, {}, false},
    {"SpeedDownRunning", true, CommandSpeedDown, {}, true},
    {"ScreenNormalIdle", false, CommandScreenNormal, {}, false},
    {"ScreenNormalRunning", true, CommandScreenNormal, {}, true},
    {"ScreenDoubleIdle", false, CommandScreenDouble, {}, false},
    {"ScreenDoubleRunning", true, CommandScreenDouble, {}, true},
    {"ScreenTripleIdle", false, CommandScreenTriple, {}, false},
    {"ScreenTripleRunning", true, CommandScreenTriple, {}, true},
    {"UnknownCommandIdle", false, 40005, {}, false},
    {"UnknownCommandRunning", true, 0, {}, true},
};

class CommandTableTest : public EmulatorCommandsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, PlatformCallsInOrder) {
  const CommandCase& c = GetParam();
  platform.running = c.running;
  commands.Execute(c.command);
  EXPECT_EQ(platform.calls, c.expected);
  EXPECT_EQ(platform.running, c.running_after);
}

INSTANTIATE_TEST_SUITE_P(ByStateAndCommand, CommandTableTest, ::testing::ValuesIn(CommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmulatorCommandsTest, OpenWhileIdleLoadsTheChosenFileThenStarts) {
  platform.dialog_answer = WriteRom("a.rom", 0xAB);
  commands.Execute(CommandOpen);
  EXPECT_EQ(platform.calls, (Calls{"dialog", "start"}));
  EXPECT_EQ(ByteOf(RomImage, 0), 0xAB);
  EXPECT_EQ(machine.cpu.PC, 0x4000);  // the load reset the machine
  EXPECT_EQ(machine.cpu.WP, 0xF000);
}

// Cancel and an unreadable file leave the program idle, the image and the machine untouched.
TEST_F(EmulatorCommandsTest, OpenCancelledOrUnreadableDoesNothingMore) {
  for (const std::string& answer : {std::string(), (dir_ / "missing.rom").string(), dir_.string()}) {
    SCOPED_TRACE(answer.empty() ? "cancelled" : answer);
    platform.calls.clear();
    platform.dialog_answer = answer;
    ByteOf(RomImage, 0) = 0x5A;
    machine.cpu.PC = 0x1234;
    commands.Execute(CommandOpen);
    EXPECT_EQ(platform.calls, Calls{"dialog"});
    EXPECT_FALSE(platform.running);
    EXPECT_EQ(ByteOf(RomImage, 0), 0x5A);
    EXPECT_EQ(machine.cpu.PC, 0x1234);
  }
}

// The image read by Open is what the restarted machine runs, even once the file has changed.
TEST_F(EmulatorCommandsTest, RestartKeepsTheImageWithoutReadingTheFile) {
  const std::string path = WriteRom("a.rom", 0xAB);
  platform.dialog_answer = path;
  commands.Execute(CommandOpen);
  WriteRom("a.rom", 0xCD);
  platform.calls.clear();
  commands.Execute(CommandRestart);
  EXPECT_EQ(platform.calls, (Calls{"stop", "surface", "splash", "start"}));
  EXPECT_EQ(ByteOf(RomImage, 0), 0xAB);
  std::filesystem::remove(path);
  commands.Execute(CommandRestart);
  EXPECT_TRUE(platform.running);
  EXPECT_EQ(ByteOf(RomImage, 0), 0xAB);
}

// A surface that cannot be made again does not end Restart or Stop.
TEST_F(EmulatorCommandsTest, FailedSurfaceIsIgnored) {
  platform.surface_result = -1;
  platform.running = true;
  commands.Execute(CommandRestart);
  EXPECT_EQ(platform.calls, (Calls{"stop", "surface", "splash", "start"}));
  platform.calls.clear();
  commands.Execute(CommandStop);
  EXPECT_EQ(platform.calls, (Calls{"stop", "surface", "splash"}));
}

TEST_F(EmulatorCommandsTest, ActivationDrawsTheSplashOnlyWhileIdle) {
  commands.WindowActivationChanged();
  EXPECT_EQ(platform.calls, Calls{"splash"});
  platform.calls.clear();
  platform.running = true;
  commands.WindowActivationChanged();
  EXPECT_EQ(platform.calls, Calls{});
}

}  // namespace
}  // namespace tivaloren::host
