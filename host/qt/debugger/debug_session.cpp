#include "host/qt/debugger/debug_session.h"

#include <algorithm>

namespace tivaloren::qt {

DebugSession::DebugSession(MachineControl& control, QObject* parent) : QObject(parent), control_(control) {
  qRegisterMetaType<PauseEvent>("tivaloren::PauseEvent");
  connect(&done_poll_, &QTimer::timeout, this, &DebugSession::Joined);
}

DebugSession::~DebugSession() { Detach(); }

bool DebugSession::Ready() {
  if (Running()) return false;
  if (control_.MachineRunning()) control_.PauseMachine();
  Attach();
  return true;
}

void DebugSession::Attach() {
  if (debugger_) return;
  control_.UseProgramHost();
  debugger_ = std::make_unique<Debugger>(control_.DebuggedMachine());
  ids_.clear();
  for (const Point& point : points_) {
    ids_.push_back(debugger_->Add(point.kind, point.address));
    debugger_->SetEnabled(ids_.back(), point.enabled);
  }
}

void DebugSession::Run(Command command) {
  if (!Ready()) return;
  control_.BeginDebugRun();
  command_done_ = false;
  // The GUI thread looks for the end rather than being called from the worker: the join is then the
  // one hand-over of the result, which every race checker sees.
  worker_ = std::thread([this, command = std::move(command)] {
    result_ = command(*debugger_);
    command_done_ = true;
  });
  done_poll_.start(5);
}

void DebugSession::Joined() {
  if (!command_done_ || !worker_.joinable()) return;  // still running, or Pause has joined it already
  done_poll_.stop();
  worker_.join();
  control_.EndDebugRun();
  emit finished(result_);
}

void DebugSession::Pause() {
  if (!Running()) return;
  if (!command_done_) debugger_->RequestPause();
  control_.ReleaseDebugRun();
  done_poll_.stop();
  worker_.join();
  control_.EndDebugRun();
}

void DebugSession::Detach() {
  Pause();
  debugger_.reset();
}

void DebugSession::AddPoint(WatchKind kind, uint16_t address) {
  Pause();  // the debugger's points belong to the thread that runs it
  points_.push_back({kind, address, true});
  if (debugger_) ids_.push_back(debugger_->Add(kind, address));
}

void DebugSession::SetPointEnabled(size_t index, bool enabled) {
  Pause();  // the debugger's points belong to the thread that runs it
  points_.at(index).enabled = enabled;
  if (debugger_) debugger_->SetEnabled(ids_.at(index), enabled);
}

void DebugSession::DeletePoint(size_t index) {
  Pause();  // the debugger's points belong to the thread that runs it
  points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!debugger_) return;
  debugger_->Delete(ids_.at(index));
  ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(index));
}

void DebugSession::ToggleBreakpoint(uint16_t address) {
  const auto found = std::find_if(points_.begin(), points_.end(), [address](const Point& point) {
    return point.kind == WatchKind::Breakpoint && point.address == address;
  });
  if (found == points_.end()) {
    AddPoint(WatchKind::Breakpoint, address);
  } else {
    DeletePoint(static_cast<size_t>(found - points_.begin()));
  }
}

}  // namespace tivaloren::qt
