// The shared emulation thread and command logic against a machine that reports without end: every
// command still reaches it, and a stop never waits for a report box to be answered.
#include "host/common/emulation_thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/common/emulator_commands.h"
#include "machine/machine.h"

namespace tivaloren::host {
namespace {

// The machine's host as a desktop program is: each report waits until the user answers its box,
// or until the stop releases it.
class ReportBoxes final : public MachineHost {
 public:
  void ReportMessage(const char*) override {
    std::unique_lock lock(mutex_);
    const uint64_t id = ++shown_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return answered_ >= id || released_; });
  }
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override { std::this_thread::yield(); }

  // The user answers the next box once it is up.
  void AnswerNext() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shown_ > answered_; });
    answered_ = shown_;
    changed_.notify_all();
  }
  uint64_t Shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  void WaitForBox(uint64_t after) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shown_ > after; });
  }
  // A box of the current run is up and unanswered (a count read after the start could already
  // include it, and then no later box would ever come).
  void WaitForOpenBox() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shown_ > answered_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  void Reopen() {
    std::lock_guard lock(mutex_);
    released_ = false;
    answered_ = shown_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t shown_ = 0;
  uint64_t answered_ = 0;
  bool released_ = false;
};

// A std::thread, and a wait that releases the box first as the desktop programs do.
class StdThreads final : public ThreadPlatform {
 public:
  explicit StdThreads(ReportBoxes& boxes) : boxes_(boxes) {}
  bool StartThread(void (*body)(void*), void* argument) override {
    boxes_.Reopen();
    thread_ = std::thread(body, argument);
    ++started;
    return true;
  }
  void WaitForThreadEnd() override {
    boxes_.Release();
    thread_.join();
    ++ended;
  }
  int started = 0, ended = 0;

 private:
  ReportBoxes& boxes_;
  std::thread thread_;
};

// The platform operations over the real thread; the screen, dialogs and window are no-ops.
class ThreadedPlatform final : public HostPlatform {
 public:
  explicit ThreadedPlatform(EmulationThread& thread) : thread_(thread) {}
  bool ChooseRomFile(std::string&) override { return false; }
  bool EmulationRunning() const override { return thread_.Running(); }
  void StartEmulation() override { thread_.Start(); }
  void StopEmulation() override { thread_.Stop(); }
  int CreateScreenSurface() override { return 0; }
  void DrawSplash() override {}
  void ShowAbout() override {}
  void CloseWindow() override { closed = true; }
  bool closed = false;

 private:
  EmulationThread& thread_;
};

class ReportStormTest : public ::testing::Test {
 protected:
  // IDLE; JMP back: a report at every other instruction.
  void SetUp() override {
    machine_.ClearToPowerOn();
    machine_.cpu.bus.RomImage[0] = 0x0340;
    machine_.cpu.bus.RomImage[1] = 0x10FE;
  }
  void TearDown() override { thread_.Stop(); }

  std::unique_ptr<Machine> owned_machine_ = std::make_unique<Machine>();
  Machine& machine_ = *owned_machine_;
  ReportBoxes boxes_;
  StdThreads threads_{boxes_};
  EmulationThread thread_{threads_, boxes_, machine_};
  ThreadedPlatform platform_{thread_};
  EmulatorCommands commands_{platform_, machine_};
};

TEST_F(ReportStormTest, ReportsComeOneAtATimeUntilTheStop) {
  ASSERT_TRUE(thread_.Start());
  EXPECT_TRUE(thread_.Running());
  for (int box = 0; box < 50; ++box) boxes_.AnswerNext();
  boxes_.WaitForBox(50);
  thread_.Stop();  // a box is up and nobody answers it
  EXPECT_FALSE(thread_.Running());
  EXPECT_EQ(threads_.ended, 1);
  const uint64_t shown = boxes_.Shown();
  EXPECT_GE(shown, 51u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(boxes_.Shown(), shown) << "the machine went on after the stop";
}

TEST_F(ReportStormTest, StopRestartAndExitReachTheMachineDuringTheStorm) {
  ASSERT_TRUE(thread_.Start());
  boxes_.WaitForOpenBox();
  commands_.Execute(CommandRestart);
  EXPECT_TRUE(thread_.Running());
  EXPECT_EQ(threads_.started, 2);
  EXPECT_EQ(threads_.ended, 1);
  boxes_.WaitForOpenBox();  // the new run reports again

  commands_.Execute(CommandStop);
  EXPECT_FALSE(thread_.Running());
  EXPECT_EQ(threads_.ended, 2);

  commands_.Execute(CommandRestart);  // idle: nothing to restart
  EXPECT_FALSE(thread_.Running());

  ASSERT_TRUE(thread_.Start());
  boxes_.WaitForOpenBox();
  commands_.Execute(CommandExit);
  EXPECT_FALSE(thread_.Running());
  EXPECT_TRUE(platform_.closed);
}

}  // namespace
}  // namespace tivaloren::host
