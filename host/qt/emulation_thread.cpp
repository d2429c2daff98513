#include "host/qt/emulation_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <string>
#include <system_error>

namespace tivaloren::qt {

EmulationThread::EmulationThread(QObject* parent)
    : QObject(parent), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  wake_notifier_ = new QSocketNotifier(wake_fd_, QSocketNotifier::Read, this);
  connect(wake_notifier_, &QSocketNotifier::activated, this, &EmulationThread::DeliverPending);
}

EmulationThread::~EmulationThread() {
  Stop();
  machine_->SetHost(nullptr);
  delete wake_notifier_;
  ::close(wake_fd_);
}

bool EmulationThread::Start() {
  if (Running()) return true;
  control_.ClearForNewRun();
  reports_.Reopen();
  machine_->SetHost(this);
  try {
    thread_ = std::thread([this] { machine_->ResetAndRun(control_); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// The loop honours the request between instructions; a report waiting for its box is released
// first, so the join never depends on the GUI thread.
void EmulationThread::Stop() {
  if (!Running()) return;
  control_.stop_requested.store(true);
  reports_.Cancel();
  thread_.join();
}

void EmulationThread::ClearFrames() { frames_.Clear(); }

void EmulationThread::ReportMessage(const char* text) {
  const uint64_t id = reports_.Post(text);
  WakeGuiThread();
  reports_.Wait(id);
}

void EmulationThread::PresentFrame(const uint16_t* frame) {
  if (frames_.Publish(frame)) WakeGuiThread();
}

void EmulationThread::YieldTimeSlice() { std::this_thread::yield(); }

// Nothing is allocated: the counter of the eventfd is the message.
void EmulationThread::WakeGuiThread() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

void EmulationThread::DeliverPending() {
  uint64_t count;
  [[maybe_unused]] const ssize_t read = ::read(wake_fd_, &count, sizeof count);
  if (frames_.TakeLatest()) emit frameArrived(frames_.Front());
  uint64_t id;
  std::string text;
  if (reports_.Take(id, text)) emit reportArrived(id, QString::fromUtf8(text));
}

}  // namespace tivaloren::qt
