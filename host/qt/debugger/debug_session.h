// The debugger attached to the machine while the user debugs, and its run commands on a thread of
// their own, so the window stays live while one runs and can pause it. The debug points outlive a
// detach (the program's own run needs the machine's host back): they are added again on attach.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "host/qt/debugger/machine_control.h"
#include "machine/debugger.h"

namespace tivaloren::qt {

class DebugSession : public QObject {
  Q_OBJECT

 public:
  using Command = std::function<PauseEvent(Debugger&)>;
  explicit DebugSession(MachineControl& control, QObject* parent = nullptr);
  ~DebugSession() override;

  bool Running() const { return worker_.joinable(); }
  // Pauses the plain run and attaches; false while a command runs.
  bool Ready();
  // Runs the command on the worker; `finished` tells how it paused.
  void Run(Command command);
  // Asks the running command to pause and returns once it has.
  void Pause();
  // Pauses and gives the machine back to the plain run.
  void Detach();
  // The attached debugger, for edits while paused (after Ready).
  Debugger& Attached() { return *debugger_; }

  // The debug points, attached or not. A change pauses a running command first.
  struct Point {
    WatchKind kind;
    uint16_t address;
    bool enabled;
  };
  const std::vector<Point>& Points() const { return points_; }
  void AddPoint(WatchKind kind, uint16_t address);
  void SetPointEnabled(size_t index, bool enabled);
  void DeletePoint(size_t index);
  // Adds or deletes the breakpoint at this address.
  void ToggleBreakpoint(uint16_t address);

 signals:
  void finished(const tivaloren::PauseEvent& event);

 private:
  void Attach();
  void Joined();

  MachineControl& control_;
  std::unique_ptr<Debugger> debugger_;
  std::vector<Point> points_;
  std::vector<int> ids_;  // the debugger's id of each point while attached
  std::thread worker_;
  std::atomic<bool> command_done_{false};  // a pause request after it would linger to the next command
  PauseEvent result_;                      // written by the worker, read once it has been joined
  QTimer done_poll_;                       // looks for the end of a command on the GUI thread
};

}  // namespace tivaloren::qt
