// The desktop program's machine session with a fake platform: every command from every state, the
// debug points kept across runs and builds, the program's files watched for a change on disk, and
// the reasons given for files that cannot be opened.
#include "host/common/machine_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tivaloren::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the session's thread for real; a report waits as a box would, until the run is ended.
class FakePlatform : public SessionPlatform, public MachineHost {
 public:
  MachineSession* session = nullptr;
  std::vector<std::string> problems;
  std::vector<assembler::Diagnostic> errors;
  std::vector<std::string> loaded;
  std::vector<std::string> notices;
  int splashes = 0;

  void ReportMessage(const char*) override {
    std::unique_lock lock(mutex_);
    report_open_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    report_open_ = false;
  }
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override { std::this_thread::yield(); }

  bool StartThread(void (*body)(void*), void* argument) override {
    thread_ = std::thread(body, argument);
    return true;
  }
  void WaitForThreadEnd() override {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }
  MachineHost& Host() override { return *this; }
  void RunStarting() override {
    const std::lock_guard lock(mutex_);
    released_ = false;
  }
  void StateChanged() override {
    if (!session->ShowsMachine()) ++splashes;
  }
  void ShowProblem(const std::string& text, const std::vector<assembler::Diagnostic>& list) override {
    problems.push_back(text);
    errors = list;
  }
  void ProgramLoaded(const std::string& path, const std::vector<std::string>& list, bool) override {
    loaded.push_back(path);
    notices = list;
  }

  bool WaitForReport() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return report_open_; });
  }
  bool ReportOpen() {
    const std::lock_guard lock(mutex_);
    return report_open_;
  }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool report_open_ = false;
  bool released_ = false;
};

// R1 names the program; LOOP is where it goes round.
const char* const ProgramA =
    "START LI R1,>1111\n"
    "LOOP  INC R2\n"
    "      JMP LOOP\n";
const char* const ProgramB =
    "START LI R1,>2222\n"
    "      NOP\n"
    "LOOP  INC R2\n"
    "      JMP LOOP\n";
// IDLE reports, then the program goes round.
const char* const Reporting =
    "START LI R1,>3333\n"
    "      IDLE\n"
    "LOOP  INC R2\n"
    "      JMP LOOP\n";

class MachineSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("session_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    platform_.session = &session_;
  }
  void TearDown() override {
    session_.Stop();
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // A change a second later than the last, whatever the file system's clock resolution.
  void Touch(const std::string& path) {
    static int seconds = 1;
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds++));
  }
  // Looks as the main window's timer does; the change is taken once it has held still for a look.
  bool Rebuilt() {
    for (int look = 0; look < 3; ++look)
      if (session_.CheckInputs()) return true;
    return false;
  }
  bool WaitForPause() {
    for (int i = 0; i < 2000 && session_.State() == SessionState::Running; ++i) {
      session_.Poll();
      std::this_thread::sleep_for(5ms);
    }
    return session_.State() == SessionState::Paused;
  }
  // The program in the machine, by its R1 (a running machine is paused once it is past its first
  // instruction, which sets R1; a loaded machine's thread may take a while to start on a busy host).
  uint16_t ProgramMark() {
    for (int look = 0; look < 1000 && session_.State() == SessionState::Running; ++look) {
      std::this_thread::sleep_for(5ms);
      session_.Pause();
      if (Pc() != 0x4000) break;
      session_.Continue();
    }
    const Machine* machine = session_.MachineIfNotRunning();
    return machine == nullptr ? 0 : machine->Register(1);
  }
  uint16_t Pc() { return session_.MachineIfNotRunning()->cpu.PC; }

  fs::path dir_;
  Machine machine_;
  FakePlatform platform_;
  MachineSession session_{platform_, machine_};
};

enum class Start { Empty, Running, ReportUp, Paused, Stopped };
enum class Command { OpenOther, OpenDirectory, Restart, Stop, Pause, Continue, StepInto };

struct StateCase {
  Start start;
  Command command;
  SessionState state;  // after the command
  uint16_t mark;       // the program in the machine afterwards (0: none to be seen)
  bool problem;        // a reason was shown
};

const char* Name(Start start) {
  static const char* const names[] = {"Empty", "Running", "ReportUp", "Paused", "Stopped"};
  return names[static_cast<int>(start)];
}
const char* Name(Command command) {
  static const char* const names[] = {"OpenOther", "OpenDirectory", "Restart", "Stop",
                                      "Pause",     "Continue",      "StepInto"};
  return names[static_cast<int>(command)];
}
void PrintTo(const StateCase& c, std::ostream* os) { *os << Name(c.start) << "_" << Name(c.command); }

using S = SessionState;
// The program of each start: A (1111), or the reporting one (3333) for ReportUp; B is 2222.
const StateCase StateCases[] = {
    {Start::Empty, Command::OpenOther, S::Running, 0x2222, false},
    {Start::Empty, Command::OpenDirectory, S::Empty, 0, true},
    {Start::Empty, Command::Restart, S::Empty, 0, false},
    {Start::Empty, Command::Stop, S::Empty, 0, false},
    {Start::Empty, Command::Pause, S::Empty, 0, false},
    {Start::Empty, Command::Continue, S::Empty, 0, false},
    {Start::Empty, Command::StepInto, S::Empty, 0, false},
    {Start::Running, Command::OpenOther, S::Running, 0x2222, false},
    {Start::Running, Command::OpenDirectory, S::Running, 0x1111, true},
    {Start::Running, Command::Restart, S::Running, 0x1111, false},
    {Start::Running, Command::Stop, S::Stopped, 0, false},
    {Start::Running, Command::Pause, S::Paused, 0x1111, false},
    {Start::Running, Command::Continue, S::Running, 0x1111, false},
    {Start::Running, Command::StepInto, S::Paused, 0x1111, false},
    {Start::ReportUp, Command::OpenOther, S::Running, 0x2222, false},
    {Start::ReportUp, Command::OpenDirectory, S::Running, 0x3333, true},
    {Start::ReportUp, Command::Restart, S::Running, 0x3333, false},
    {Start::ReportUp, Command::Stop, S::Stopped, 0, false},
    {Start::ReportUp, Command::Pause, S::Paused, 0x3333, false},
    {Start::ReportUp, Command::Continue, S::Running, 0x3333, false},
    {Start::ReportUp, Command::StepInto, S::Paused, 0x3333, false},
    {Start::Paused, Command::OpenOther, S::Running, 0x2222, false},
    {Start::Paused, Command::OpenDirectory, S::Paused, 0x1111, true},
    {Start::Paused, Command::Restart, S::Running, 0x1111, false},
    {Start::Paused, Command::Stop, S::Stopped, 0, false},
    {Start::Paused, Command::Pause, S::Paused, 0x1111, false},
    {Start::Paused, Command::Continue, S::Running, 0x1111, false},
    {Start::Paused, Command::StepInto, S::Paused, 0x1111, false},
    {Start::Stopped, Command::OpenOther, S::Running, 0x2222, false},
    {Start::Stopped, Command::OpenDirectory, S::Stopped, 0, true},
    {Start::Stopped, Command::Restart, S::Running, 0x1111, false},
    {Start::Stopped, Command::Stop, S::Stopped, 0, false},
    {Start::Stopped, Command::Pause, S::Stopped, 0, false},
    {Start::Stopped, Command::Continue, S::Running, 0x1111, false},
    // From Stopped a step starts the program again, paused at its first instruction.
    {Start::Stopped, Command::StepInto, S::Paused, 0, false},
};

class SessionStateTableTest : public MachineSessionTest, public ::testing::WithParamInterface<StateCase> {
 protected:
  void Begin(Start start) {
    switch (start) {
      case Start::Empty:
        break;
      case Start::Running:
        ASSERT_TRUE(session_.Open(Write("a.asm", ProgramA)));
        std::this_thread::sleep_for(20ms);
        break;
      case Start::ReportUp:
        ASSERT_TRUE(session_.Open(Write("r.asm", Reporting)));
        ASSERT_TRUE(platform_.WaitForReport());
        break;
      case Start::Paused:
        ASSERT_TRUE(session_.Open(Write("a.asm", ProgramA)));
        std::this_thread::sleep_for(20ms);
        session_.Pause();
        break;
      case Start::Stopped:
        ASSERT_TRUE(session_.Open(Write("a.asm", ProgramA)));
        session_.Stop();
        break;
    }
  }
  void Do(Command command) {
    switch (command) {
      case Command::OpenOther:
        session_.Open(Write("b.asm", ProgramB));
        break;
      case Command::OpenDirectory:
        session_.Open(dir_.string());
        break;
      case Command::Restart:
        session_.Restart();
        break;
      case Command::Stop:
        session_.Stop();
        break;
      case Command::Pause:
        session_.Pause();
        break;
      case Command::Continue:
        session_.Continue();
        break;
      case Command::StepInto:
        session_.Run([](Debugger& debugger) { return debugger.StepInto(); });
        WaitForPause();
        break;
    }
  }
};

TEST_P(SessionStateTableTest, CommandWorksFromTheState) {
  const StateCase& c = GetParam();
  Begin(c.start);
  const int splashes = platform_.splashes;
  Do(c.command);
  EXPECT_EQ(session_.State(), c.state);
  EXPECT_EQ(platform_.problems.size(), c.problem ? 1u : 0u);
  // The splash only where no machine is on show; a paused machine keeps its picture.
  if (c.state == S::Paused || c.state == S::Running) {
    EXPECT_EQ(platform_.splashes, splashes);
  }
  // A report box waits only on a run.
  if (c.start == Start::ReportUp && c.state != S::Running) {
    EXPECT_FALSE(platform_.ReportOpen());
  }
  if (c.mark != 0) {
    EXPECT_EQ(ProgramMark(), c.mark);
  }
  if (c.start == Start::Stopped && c.command == Command::StepInto) {
    EXPECT_EQ(Pc(), 0x4000);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCommandFromEveryState, SessionStateTableTest, ::testing::ValuesIn(StateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                           return std::string(Name(info.param.start)) + "_" + Name(info.param.command);
                         });

// A breakpoint typed as a label works in the run Open starts, follows the label into another
// program and into a Restart, and a plain run picks it up when it is added while running.
TEST_F(MachineSessionTest, BreakpointsByLabelStayActiveAcrossOpenAndRestart) {
  ASSERT_TRUE(session_.Open(Write("a.asm", ProgramA)));
  ASSERT_FALSE(session_.DebuggerRunning());
  EXPECT_EQ(session_.AddPoint(WatchKind::Breakpoint, "LOOP"), "");
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(Pc(), 0x4004);
  EXPECT_EQ(session_.LastPause().cause, PauseCause::Breakpoint);

  ASSERT_TRUE(session_.Open(Write("b.asm", ProgramB)));
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(Pc(), 0x4006);  // B's LOOP, after the NOP
  EXPECT_EQ(session_.Points().at(0).address, 0x4006);

  session_.Restart();
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(Pc(), 0x4006);

  // Continue from a breakpoint comes back to it once round; disabled, the machine runs on plainly.
  const uint16_t rounds = session_.MachineIfNotRunning()->Register(2);
  session_.Continue();
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(session_.MachineIfNotRunning()->Register(2), rounds + 1);
  session_.SetPointEnabled(0, false);
  session_.Continue();
  EXPECT_EQ(session_.State(), SessionState::Running);
  EXPECT_FALSE(session_.DebuggerRunning());
}

// An edit while paused is part of the history: a step and a step back return to the edited state.
TEST_F(MachineSessionTest, StepBackAfterAnEditKeepsTheEdit) {
  ASSERT_TRUE(session_.Open(Write("a.asm", ProgramA)));
  session_.Pause();
  session_.PausedDebugger()->SetRegister(5, 0xBEEF);
  session_.PausedDebugger()->WriteVram(0x1234, 0x5A);
  session_.Run([](Debugger& debugger) { return debugger.StepInto(); });
  ASSERT_TRUE(WaitForPause());
  session_.Run([](Debugger& debugger) { return debugger.StepBack(); });
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(session_.LastPause().cause, PauseCause::StepDone);
  EXPECT_EQ(session_.MachineIfNotRunning()->Register(5), 0xBEEF);
  EXPECT_EQ(session_.MachineIfNotRunning()->cpu.bus.Vdp.VRAM[0x1234], 0x5A);
}

TEST_F(MachineSessionTest, PointsWithoutALabelStayAtTheirAddress) {
  ASSERT_TRUE(session_.Open(Write("a.asm", ProgramA)));
  session_.Pause();
  session_.AddPointAt(WatchKind::Breakpoint, 0x4006);  // JMP LOOP: no label of its own
  EXPECT_EQ(session_.AddPoint(WatchKind::DataWrite, ">F004"), "");
  ASSERT_TRUE(session_.Open(Write("b.asm", ProgramB)));
  session_.Pause();
  ASSERT_EQ(session_.Points().size(), 2u);
  EXPECT_EQ(session_.Points()[0].address, 0x4006);
  EXPECT_EQ(session_.Points()[1].address, 0xF004);
}

TEST_F(MachineSessionTest, AddressesTypedWrongSayWhy) {
  ASSERT_TRUE(session_.Open(Write("a.asm", ProgramA)));
  struct Case {
    const char* text;
    const char* problem;  // a part of the reason
  };
  const Case cases[] = {
      {"", "no address"}, {"NOWHERE", "NOWHERE"}, {"LOOP+", "expected"}, {"LOOP 4", "after"}};
  for (const Case& c : cases) {
    const std::string problem = session_.AddPoint(WatchKind::Breakpoint, c.text);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
  }
  EXPECT_TRUE(session_.Points().empty());
  EXPECT_EQ(session_.AddPoint(WatchKind::Breakpoint, "LOOP+2"), "");
  EXPECT_EQ(session_.Points().at(0).address, 0x4006);
}

// The source loop: a save in place, a save by rename, a broken save (the last good build runs on)
// and a change of a file the source COPYs each bring a new build.
TEST_F(MachineSessionTest, SourceChangesOnDiskBuildAndRestart) {
  Write("values.asm", "MARK EQU >1111\n");
  const std::string source = Write("main.asm",
                                   "       COPY 'values.asm'\n"
                                   "START  LI R1,MARK\n"
                                   "LOOP   INC R2\n"
                                   "       JMP LOOP\n");
  ASSERT_TRUE(session_.Open(source));
  EXPECT_FALSE(Rebuilt());
  EXPECT_EQ(session_.AddPoint(WatchKind::Breakpoint, "LOOP"), "");
  ASSERT_TRUE(WaitForPause());

  // In place: the new build restarts, its breakpoint at the label's new address.
  Write("main.asm",
        "       COPY 'values.asm'\n"
        "START  LI R1,MARK+1\n"
        "       NOP\n"
        "LOOP   INC R2\n"
        "       JMP LOOP\n");
  Touch(source);
  ASSERT_TRUE(Rebuilt());
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(Pc(), 0x4006);
  EXPECT_EQ(ProgramMark(), 0x1112);

  // By rename, as editors save.
  const std::string saved = Write("main.asm.new",
                                  "       COPY 'values.asm'\n"
                                  "START  LI R1,MARK+2\n"
                                  "LOOP   INC R2\n"
                                  "       JMP LOOP\n");
  fs::rename(saved, source);
  ASSERT_TRUE(Rebuilt());
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(Pc(), 0x4004);
  EXPECT_EQ(ProgramMark(), 0x1113);

  // Broken: the errors name the file and line; the last good build stays.
  Write("main.asm",
        "       COPY 'values.asm'\n"
        "START  LI R1,MARK+3\n"
        "       FROB R1\n");
  Touch(source);
  EXPECT_FALSE(Rebuilt());
  ASSERT_EQ(platform_.errors.size(), 1u);
  EXPECT_EQ(platform_.errors[0].line, 3);
  EXPECT_NE(platform_.errors[0].file.find("main.asm"), std::string::npos);
  EXPECT_EQ(ProgramMark(), 0x1113);

  // Fixed again, then a change in the COPY'd file alone.
  Write("main.asm",
        "       COPY 'values.asm'\n"
        "START  LI R1,MARK\n"
        "LOOP   INC R2\n"
        "       JMP LOOP\n");
  Touch(source);
  ASSERT_TRUE(Rebuilt());
  ASSERT_TRUE(WaitForPause());
  const std::string values = Write("values.asm", "MARK EQU >5555\n");
  Touch(values);
  ASSERT_TRUE(Rebuilt());
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(ProgramMark(), 0x5555);

  // Stopped by the user, a new build waits for Restart.
  session_.Stop();
  Write("values.asm", "MARK EQU >6666\n");
  Touch(values);
  ASSERT_TRUE(Rebuilt());
  EXPECT_EQ(session_.State(), SessionState::Stopped);
  session_.Restart();
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(ProgramMark(), 0x6666);
}

// A ROM rebuilt by an external assembler is taken too, with its symbol file.
TEST_F(MachineSessionTest, RomChangesOnDiskLoadWithTheirSymbols) {
  const auto rom = [this](uint16_t mark) {
    const std::string bytes = {0x02,
                               0x01,
                               static_cast<char>(mark >> 8),
                               static_cast<char>(mark & 0xFF),
                               0x05,
                               static_cast<char>(0x82),
                               0x10,
                               static_cast<char>(0xFE)};
    return Write("prog.rom", bytes);
  };
  const std::string path = rom(0x1234);
  Write("prog.sym", "LOOP >4004 prog.asm:2\nSTART >4000 prog.asm:1\n");
  ASSERT_TRUE(session_.Open(path));
  EXPECT_EQ(session_.Symbols().ValueOf("loop"), 0x4004);
  rom(0x4321);
  Touch(path);
  ASSERT_TRUE(Rebuilt());
  EXPECT_EQ(ProgramMark(), 0x4321);
}

// Files that cannot be opened get the reason, and the machine keeps what it had; an image over the
// ROM window is loaded cut, and said so.
TEST_F(MachineSessionTest, BadFilesSayWhy) {
  const std::string fifo = (dir_ / "pipe.rom").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = Write("huge.rom", "");
  fs::resize_file(huge, (size_t{16} << 20) + 1);
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {{fifo, "FIFO"},
                        {dir_.string(), "directory"},
                        {huge, "larger"},
                        {(dir_ / "missing.rom").string(), "No such file"}};
  for (const Case& c : cases) {
    platform_.problems.clear();
    EXPECT_FALSE(session_.Open(c.path));
    ASSERT_EQ(platform_.problems.size(), 1u) << c.path;
    EXPECT_NE(platform_.problems[0].find(c.reason), std::string::npos) << platform_.problems[0];
    EXPECT_NE(platform_.problems[0].find(c.path), std::string::npos) << platform_.problems[0];
  }
  EXPECT_EQ(session_.State(), SessionState::Empty);

  const std::string big = Write("big.rom", std::string(16384 + 2, '\x10'));
  ASSERT_TRUE(session_.Open(big));
  ASSERT_EQ(platform_.notices.size(), 1u);
  EXPECT_NE(platform_.notices[0].find("only the first 16384"), std::string::npos) << platform_.notices[0];
}

// Reads the status each pass, so that a frame is raised every frame's worth of lines.
const char* const Polling =
    "START LI R1,>4444\n"
    "LOOP  MOVB @>8802,R3\n"
    "      INC R2\n"
    "      JMP LOOP\n";

// The plain run keeps the history: right after a pause the machine steps back, rewinds by frames
// and jumps to the oldest frame kept.
TEST_F(MachineSessionTest, HistoryReachesBackRightAfterAPause) {
  ASSERT_TRUE(session_.Open(Write("polling.asm", Polling)));
  std::this_thread::sleep_for(300ms);
  session_.Pause();
  ASSERT_EQ(session_.State(), SessionState::Paused);
  const uint64_t position = session_.MachineIfNotRunning()->Position();
  session_.Run([](Debugger& d) { return d.StepBack(); });
  ASSERT_TRUE(WaitForPause());
  EXPECT_EQ(session_.LastPause().cause, PauseCause::StepDone);
  EXPECT_EQ(session_.MachineIfNotRunning()->Position(), position - 1);

  const auto& frames = session_.KeptHistory().Frames();
  ASSERT_GT(frames.size(), 3u);
  const std::ptrdiff_t shown = session_.FrameOnShow();
  ASSERT_GE(shown, 2);
  EXPECT_TRUE(session_.RewindFrames(2));
  EXPECT_EQ(session_.FrameOnShow(), shown - 2);
  EXPECT_EQ(session_.MachineIfNotRunning()->Position(), frames[static_cast<size_t>(shown - 2)]);
  EXPECT_TRUE(session_.SeekFrame(0));
  EXPECT_EQ(session_.MachineIfNotRunning()->Position(), frames[0]);
  EXPECT_FALSE(session_.RewindFrames(1));
  session_.Continue();
  EXPECT_EQ(session_.State(), SessionState::Running);
}

}  // namespace
}  // namespace tivaloren::host
