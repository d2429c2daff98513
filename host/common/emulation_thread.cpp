#include "host/common/emulation_thread.h"

namespace tivaloren::host {

EmulationThread::~EmulationThread() {
  Stop();
  machine_.SetHost(nullptr);
}

bool EmulationThread::Start() {
  if (running_) return true;
  machine_.SetHost(&host_);
  control_.ClearForNewRun();
  running_ = platform_.StartThread(&EmulationThread::Body, this);
  return running_;
}

void EmulationThread::Stop() {
  if (!running_) return;
  control_.stop_requested.store(true);
  platform_.WaitForThreadEnd();
  running_ = false;
}

void EmulationThread::Body(void* self) {
  auto& thread = *static_cast<EmulationThread*>(self);
  thread.machine_.ResetAndRun(thread.control_);
}

}  // namespace tivaloren::host
