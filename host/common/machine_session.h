// The one owner of the desktop program's machine. It runs the machine on one thread, either plainly
// or under the debugger (whenever a debug point is enabled, and for every debugger command), and
// switches between the two without losing the machine's state. Every command works from every
// state: nothing loaded, running (a report box may be up), paused in the debugger, stopped.
//
//   Empty    no program yet: the splash
//   Running  the thread runs the machine: plainly, or a debugger command (DebuggerRunning)
//   Paused   the machine stands still under the debugger; its picture stays on show
//   Stopped  stopped by the user: the splash; Restart and the run commands start the program again
//
// Open (and a change on disk of the program's files) reads the program before anything stops, so a
// file that cannot be used changes nothing but is said. The debug points belong to the session: they
// survive Open and Restart, following their labels into a new build.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/common/debug_points.h"
#include "host/common/emulation_thread.h"
#include "host/common/program_files.h"
#include "machine/debugger.h"
#include "machine/history.h"
#include "machine/machine.h"

namespace tivaloren::host {

class SessionPlatform : public ThreadPlatform {
 public:
  // The host of every run, the debugger's included: reports, frames and pacing.
  virtual MachineHost& Host() = 0;
  // A run is about to start on the thread: reports and frames flow again.
  virtual void RunStarting() = 0;
  // The state has changed (UI thread): the splash while no machine is on show, the machine's picture
  // while it is paused, the menus and the debugger window.
  virtual void StateChanged() = 0;
  // A file that cannot be used, or a source that does not assemble (errors lists why).
  virtual void ShowProblem(const std::string& text, const std::vector<assembler::Diagnostic>& errors) = 0;
  // A program has been loaded (notices: what the user should know of it); rebuilt is true for a
  // new build of the same program after a change on disk.
  virtual void ProgramLoaded(const std::string& path, const std::vector<std::string>& notices,
                             bool rebuilt) = 0;
};

enum class SessionState : uint8_t { Empty, Running, Paused, Stopped };

class MachineSession {
 public:
  using DebugCommand = std::function<PauseEvent(Debugger&)>;

  MachineSession(SessionPlatform& platform, Machine& machine, std::string library_dir = {});
  ~MachineSession();  // stops the thread
  MachineSession(const MachineSession&) = delete;
  MachineSession& operator=(const MachineSession&) = delete;

  SessionState State() const { return state_; }
  bool DebuggerRunning() const { return state_ == SessionState::Running && debugger_run_; }
  // A machine exists whose picture should be on show.
  bool ShowsMachine() const { return state_ == SessionState::Running || state_ == SessionState::Paused; }
  const std::string& ProgramPath() const { return path_; }
  const SymbolTable& Symbols() const { return symbols_; }
  // Where each source line of the program placed its first byte (empty for a ROM).
  const std::vector<assembler::LineAddress>& Lines() const { return lines_; }
  // Counts the programs loaded, new builds included: a front end that did not ask for a build
  // sees one here.
  uint64_t Builds() const { return builds_; }

  // Menu commands. Open reads the file first: a problem is shown and nothing else changes. Open
  // returns whether the program was loaded. With run false the program is loaded stopped, for a
  // front end that sets its points before the first instruction runs.
  bool Open(const std::string& path, bool run = true);
  void Restart();
  void Stop();  // and Exit's first step

  // Debugger commands. Pause pauses any run; Continue runs from a pause; Run starts a debugger
  // command (a running machine pauses first). From Stopped, each starts the program again: Continue
  // runs it, the others leave it paused at its first instruction.
  void Pause();
  void Continue();
  void Run(const DebugCommand& command);
  // UI thread, a few times a second: collects a debugger command that has finished (true when the
  // state changed) and rebuilds the program when one of its files has changed on disk.
  bool Poll();
  bool CheckInputs();
  // Why the last debugger command paused.
  const PauseEvent& LastPause() const { return last_pause_; }

  // While Paused: the attached debugger, for edits. Null otherwise.
  Debugger* PausedDebugger() { return state_ == SessionState::Paused ? debugger_.get() : nullptr; }
  // Read-only access to the machine; only while nothing runs it.
  const Machine* MachineIfNotRunning() const;

  // The machine's history, kept through every run, plain or under the debugger, from the program's
  // load on (a restart is part of it); only while nothing runs the machine. Step back and run back
  // reach into it straight after a pause.
  const History& KeptHistory() const { return history_; }
  // Rewinding while playing: a running machine pauses, and the machine goes back to the frame
  // `frames` before the one on show (the oldest kept at most). False once nothing is older.
  bool RewindFrames(size_t frames);
  // The timeline: the machine, paused, to the frame at index of KeptHistory().Frames().
  bool SeekFrame(size_t index);
  // The index of the frame on show in KeptHistory().Frames(), or -1 before the first kept.
  std::ptrdiff_t FrameOnShow() const;

  // Debug points, in every state; a running machine pauses for the change and runs on. The text
  // is an address as ReadAddress takes it; the result is its problem, or an empty string.
  const std::vector<SessionPoint>& Points() const { return points_.Points(); }
  // Where, as typed (an address, a range, a register); an access's value and a register condition
  // may be empty. Returns why the point cannot be set, or empty once it is.
  std::string AddPoint(WatchKind kind, const std::string& where, const std::string& value = {},
                       const std::string& condition = {});
  void AddPointAt(WatchKind kind, uint16_t address);
  void SetPointEnabled(size_t index, bool enabled);
  void DeletePoint(size_t index);
  void ToggleBreakpoint(uint16_t address);

 private:
  void Load(const std::string& path, LoadedProgram program, bool rebuilt, bool run = true);
  // Ends any run on the thread; the machine stands still, its debugger (if any) still attached.
  void Halt();
  // Runs from where the machine stands: under the debugger when a point is enabled, else plainly.
  void Resume();
  void StartPlain();
  void StartDebugger(DebugCommand command);
  void Attach();
  void Detach();
  void ResetProgram();
  void ChangePoints(const std::function<void()>& change);
  void SetState(SessionState state);
  static void PlainBody(void* self);
  static void DebuggerBody(void* self);

  SessionPlatform& platform_;
  Machine& machine_;
  std::string library_dir_;
  SessionState state_ = SessionState::Empty;
  std::string path_;
  SymbolTable symbols_;
  std::vector<assembler::LineAddress> lines_;
  uint64_t builds_ = 0;
  InputWatch watch_;
  DebugPointList points_;
  History history_;
  std::unique_ptr<Debugger> debugger_;
  RunControl control_;
  bool thread_running_ = false;
  bool debugger_run_ = false;
  DebugCommand command_;
  std::atomic<bool> run_done_{false};  // the run ended by itself
  PauseEvent result_;                  // written by the thread, read once it has been joined
  PauseEvent last_pause_;
};

}  // namespace tivaloren::host
