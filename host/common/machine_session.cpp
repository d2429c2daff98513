#include "host/common/machine_session.h"

#include <algorithm>

#include "host/common/point_entry.h"

namespace tivaloren::host {

MachineSession::MachineSession(SessionPlatform& platform, Machine& machine, std::string library_dir)
    : platform_(platform), machine_(machine), library_dir_(std::move(library_dir)) {
  machine_.SetHistory(&history_);
}

MachineSession::~MachineSession() {
  Halt();
  Detach();
  machine_.SetHost(nullptr);
  machine_.SetHistory(nullptr);
}

void MachineSession::SetState(SessionState state) {
  state_ = state;
  platform_.StateChanged();
}

const Machine* MachineSession::MachineIfNotRunning() const { return thread_running_ ? nullptr : &machine_; }

bool MachineSession::Open(const std::string& path, bool run) {
  LoadedProgram program = LoadProgram(path, library_dir_);
  if (!program.problem.empty()) {
    platform_.ShowProblem(program.problem, program.errors);
    return false;
  }
  Load(path, std::move(program), false, run);
  return true;
}

// The image replaces the old one only now that it has been read whole; the machine starts afresh.
void MachineSession::Load(const std::string& path, LoadedProgram program, bool rebuilt, bool run) {
  Halt();
  Detach();
  path_ = path;
  symbols_ = std::move(program.symbols);
  lines_ = std::move(program.lines);
  ++builds_;
  watch_.Watch(program.inputs);
  points_.FollowLabels(symbols_);
  history_.Clear();  // another program's past
  machine_.PlaceRomImage(program.image);
  platform_.ProgramLoaded(path_, program.notices, rebuilt);
  ResetProgram();
  // A program the user has stopped stays stopped when it is built anew.
  if (rebuilt && state_ == SessionState::Stopped) return;
  if (!run) return SetState(SessionState::Stopped);
  Resume();
}

// The image already read is kept.
void MachineSession::Restart() {
  if (state_ == SessionState::Empty) return;
  Halt();
  Detach();
  ResetProgram();
  Resume();
}

void MachineSession::Stop() {
  Halt();
  Detach();
  SetState(state_ == SessionState::Empty ? SessionState::Empty : SessionState::Stopped);
}

void MachineSession::Pause() {
  if (state_ != SessionState::Running) return;
  Halt();
  SetState(SessionState::Paused);
}

void MachineSession::Continue() {
  if (state_ == SessionState::Stopped) return Restart();
  if (state_ != SessionState::Paused) return;
  Resume();
}

void MachineSession::Run(const DebugCommand& command) {
  switch (state_) {
    case SessionState::Empty:
      return;
    case SessionState::Stopped:
      ResetProgram();
      Attach();
      last_pause_ = {};
      last_pause_.cause = PauseCause::StepDone;
      return SetState(SessionState::Paused);
    case SessionState::Running:
      Halt();
      break;
    case SessionState::Paused:
      break;
  }
  StartDebugger(command);
}

// A debugger command ends by itself; so does a plain run that the machine stops (an endless X
// chain).
bool MachineSession::Poll() {
  if (!thread_running_ || !run_done_) return false;
  platform_.WaitForThreadEnd();  // the thread has ended its run: this is the join
  thread_running_ = false;
  last_pause_ = result_;
  Attach();
  SetState(SessionState::Paused);
  return true;
}

// A new build replaces the running one; a build that fails leaves the last good one running and
// says why.
bool MachineSession::CheckInputs() {
  if (path_.empty() || !watch_.Look()) return false;
  LoadedProgram program = LoadProgram(path_, library_dir_);
  if (!program.problem.empty()) {
    platform_.ShowProblem(program.problem, program.errors);
    return false;
  }
  Load(path_, std::move(program), true);
  return true;
}

void MachineSession::Halt() {
  if (!thread_running_) return;
  if (!debugger_run_) {
    control_.stop_requested = true;
  } else if (!run_done_) {
    debugger_->RequestPause();
  }
  platform_.WaitForThreadEnd();
  thread_running_ = false;
  last_pause_ = result_;
  Attach();
}

void MachineSession::Resume() {
  if (points_.AnyEnabled()) return StartDebugger([](Debugger& debugger) { return debugger.Continue(); });
  StartPlain();
}

// The plain run pays nothing for the debugger: a debugger attached goes first (its history would no
// longer match the machine).
void MachineSession::StartPlain() {
  Detach();
  machine_.SetHost(&platform_.Host());
  control_.ClearForNewRun();
  run_done_ = false;
  debugger_run_ = false;
  platform_.RunStarting();
  thread_running_ = platform_.StartThread(&MachineSession::PlainBody, this);
  SetState(thread_running_ ? SessionState::Running : SessionState::Paused);
  if (!thread_running_) Attach();
}

void MachineSession::StartDebugger(DebugCommand command) {
  Attach();
  command_ = std::move(command);
  run_done_ = false;
  debugger_run_ = true;
  platform_.RunStarting();
  thread_running_ = platform_.StartThread(&MachineSession::DebuggerBody, this);
  SetState(thread_running_ ? SessionState::Running : SessionState::Paused);
}

void MachineSession::PlainBody(void* self) {
  auto& session = *static_cast<MachineSession*>(self);
  const StopReason reason = session.machine_.Run(session.control_);
  session.result_ = {};
  session.result_.cause =
      reason == StopReason::StopRequested ? PauseCause::PauseRequested : PauseCause::MachineStop;
  session.run_done_ = reason != StopReason::StopRequested;
}

void MachineSession::DebuggerBody(void* self) {
  auto& session = *static_cast<MachineSession*>(self);
  session.result_ = session.command_(*session.debugger_);
  session.run_done_ = true;
}

std::ptrdiff_t MachineSession::FrameOnShow() const { return history_.FrameAt(machine_.Position()); }

bool MachineSession::RewindFrames(size_t frames) {
  if (state_ == SessionState::Running) {
    Halt();
    SetState(SessionState::Paused);
  }
  if (state_ != SessionState::Paused || history_.Frames().empty()) return false;
  const std::ptrdiff_t shown = FrameOnShow();
  return SeekFrame(
             static_cast<size_t>(std::max<std::ptrdiff_t>(shown - static_cast<std::ptrdiff_t>(frames), 0))) &&
         shown > 0;
}

bool MachineSession::SeekFrame(size_t index) {
  if (state_ == SessionState::Running) Halt();
  if ((state_ != SessionState::Running && state_ != SessionState::Paused) ||
      index >= history_.Frames().size())
    return false;
  Attach();
  last_pause_ = debugger_->Seek(history_.Frames()[index]);
  SetState(SessionState::Paused);
  return last_pause_.cause == PauseCause::StepDone;
}

// The debugger passes reports and frames on to the host the machine has when it attaches.
void MachineSession::Attach() {
  if (debugger_) return;
  machine_.SetHost(&platform_.Host());
  debugger_ = std::make_unique<Debugger>(machine_);
  points_.AddTo(*debugger_);
}

void MachineSession::Detach() { debugger_.reset(); }

void MachineSession::ResetProgram() {
  machine_.Reset();
  last_pause_ = {};
}

// The debugger's points belong to the thread that runs it: a run pauses for the change and goes on
// (under the debugger or plainly, as the points now ask).
// The attached debugger keeps its history: its points are replaced, not the debugger.
void MachineSession::ChangePoints(const std::function<void()>& change) {
  const bool was_running = state_ == SessionState::Running;
  Halt();
  change();
  if (debugger_) points_.ReplaceIn(*debugger_);
  if (was_running) Resume();
}

std::string MachineSession::AddPoint(WatchKind kind, const std::string& where, const std::string& value,
                                     const std::string& condition) {
  const PointEntry entry = ReadPointEntry(kind, where, value, condition, symbols_);
  if (entry.ok) ChangePoints([&] { points_.Add(PointFromEntry(entry, where)); });
  return entry.problem;
}

void MachineSession::AddPointAt(WatchKind kind, uint16_t address) {
  ChangePoints([&] { points_.AddAt(kind, address, symbols_); });
}

void MachineSession::SetPointEnabled(size_t index, bool enabled) {
  ChangePoints([&] { points_.SetEnabled(index, enabled); });
}

void MachineSession::DeletePoint(size_t index) {
  ChangePoints([&] { points_.Delete(index); });
}

void MachineSession::ToggleBreakpoint(uint16_t address) {
  const int index = points_.BreakpointAt(address);
  if (index < 0) return AddPointAt(WatchKind::Breakpoint, address);
  DeletePoint(static_cast<size_t>(index));
}

}  // namespace tivaloren::host
