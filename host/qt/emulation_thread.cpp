#include "host/qt/emulation_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <algorithm>
#include <string>
#include <system_error>

namespace tivaloren::qt {
namespace {

// One display refresh in whole milliseconds, rounded down: looking a little more often than the
// display refreshes never skips a frame that a refresh could have shown. 60 Hz when the screen does
// not say.
int DisplayIntervalMs() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double rate = screen != nullptr && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
  return std::max(1, static_cast<int>(1000.0 / rate));
}

}  // namespace

EmulationThread::EmulationThread(QObject* parent)
    : QObject(parent), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  wake_notifier_ = new QSocketNotifier(wake_fd_, QSocketNotifier::Read, this);
  connect(wake_notifier_, &QSocketNotifier::activated, this, &EmulationThread::DeliverReport);
  copy_ = machine_->TakeSnapshot();
  display_timer_.setTimerType(Qt::PreciseTimer);
  connect(&display_timer_, &QTimer::timeout, this, &EmulationThread::DeliverFrame);
}

// The thread ends here, while everything it uses still exists (the session asks it to end first).
EmulationThread::~EmulationThread() {
  if (worker_.joinable()) WaitForThreadEnd();
  delete wake_notifier_;
  ::close(wake_fd_);
}

void EmulationThread::RunStarting() {
  reports_.Reopen();
  pacer_.Resume();
  display_timer_.start(DisplayIntervalMs());
}

void EmulationThread::ClearFrames() { frames_.Clear(); }

// The loop honours the stop between instructions; a report waiting for its box and a pacing sleep
// are cut short first, so the join never depends on the GUI thread.
void EmulationThread::WaitForThreadEnd() {
  reports_.Cancel();
  pacer_.Interrupt();
  worker_.join();
  display_timer_.stop();
  DeliverFrame();  // the run's last frame, if it has not been shown
}

bool EmulationThread::StartThread(void (*body)(void*), void* argument) {
  try {
    worker_ = std::thread(body, argument);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void EmulationThread::ReportMessage(const char* text) {
  const uint64_t id = reports_.Post(text);
  WakeGuiThread();
  reports_.Wait(id);
}

// The GUI thread takes the newest frame at the display's rate; frames in between are never shown.
// A copy of the machine only when the debugger has asked for one: one flag test a frame otherwise.
void EmulationThread::PresentFrame(const uint16_t* frame) {
  (void)frames_.Publish(frame);
  if (!copy_wanted_.load(std::memory_order_relaxed) || !copy_wanted_.exchange(false)) return;
  const std::lock_guard lock(copy_mutex_);
  machine_->TakeSnapshot(*copy_);
  copy_fresh_ = true;
}

bool EmulationThread::TakeMachineCopy(Machine& copy) {
  const std::lock_guard lock(copy_mutex_);
  if (!copy_fresh_) return false;
  copy.Restore(*copy_);
  copy_fresh_ = false;
  return true;
}

// Paced speeds sleep once per frame's worth of lines; unlimited gives up the time slice there
// instead. A plain run calls once per stretch of lines (at most a frame); the debugger, which runs
// an instruction at a time, once per line.
void EmulationThread::YieldTimeSlice() { ScanlinesPassed(1); }

void EmulationThread::ScanlinesPassed(int count) {
  if (pacer_.LinesDone(count)) std::this_thread::yield();
}

// Nothing is allocated: the counter of the eventfd is the message.
void EmulationThread::WakeGuiThread() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

void EmulationThread::DeliverReport() {
  uint64_t count;
  [[maybe_unused]] const ssize_t read = ::read(wake_fd_, &count, sizeof count);
  uint64_t id;
  std::string text;
  if (reports_.Take(id, text)) emit reportArrived(id, QString::fromUtf8(text));
}

void EmulationThread::DeliverFrame() {
  if (frames_.TakeLatest()) emit frameArrived(frames_.Front());
}

}  // namespace tivaloren::qt
