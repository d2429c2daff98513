// The debugger window: disassembly, registers, memory, the VDP and the debug points of the machine
// the main window runs, and the run commands. It is a window of its own, not a child of the main
// window, so the main window's report boxes (modal to that window alone) never block it: pause
// reaches the machine while reports keep coming. The run commands are actions, shared with the
// main window's デバッグ menu, so their keys work in both windows.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "host/qt/debugger/debug_session.h"
#include "host/qt/debugger/machine_control.h"

class QAction;
class QLabel;
class QTabWidget;

namespace tivaloren::qt {

class DisassemblyView;
class MemoryView;
class PointListView;
class RegisterView;
class VdpView;

class DebuggerWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum RunCommand { Pause, Continue, StepInto, StepOver, StepOut, RunToCursor, RunFrame, StepBack, RunBack };
  explicit DebuggerWindow(MachineControl& control);

  // The run commands, in menu order, then the breakpoint toggle.
  QList<QAction*> RunActions() const { return run_actions_; }
  QAction* Action(RunCommand command) const { return run_actions_.at(command); }
  QAction* ToggleBreakpointAction() const { return toggle_breakpoint_; }
  DebugSession& Session() { return session_; }
  bool Busy() const { return control_.MachineRunning() || session_.Running(); }

  // Shows the machine as it is now; the views are filled only while nothing runs it.
  void Refresh();
  // The ROM has changed: its labels are read anew.
  void RomChanged();

  DisassemblyView* Disassembly() const { return disassembly_; }
  RegisterView* Registers() const { return registers_; }
  MemoryView* Memory() const { return memory_; }
  VdpView* Vdp() const { return vdp_; }
  PointListView* Points() const { return points_; }
  QLabel* State() const { return state_; }
  QTabWidget* Pages() const { return tabs_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void AddRunActions();
  void Execute(RunCommand command);
  void Paused(const PauseEvent& event);
  void ToggleBreakpoint();
  void EditRegister(int row, uint16_t value);
  void EditMemory(uint16_t address, uint8_t value);
  void WatchRunState();
  void RefreshVdpWhileRunning();

  MachineControl& control_;
  DebugSession session_;
  DisassemblyView* disassembly_;
  RegisterView* registers_;
  MemoryView* memory_;
  VdpView* vdp_;
  PointListView* points_;
  QTabWidget* tabs_;
  QLabel* state_;
  QList<QAction*> run_actions_;
  QAction* toggle_breakpoint_ = nullptr;
  QTimer run_state_timer_;
  bool shown_busy_ = false;
  QString last_pause_;
  std::unique_ptr<VdpChip> running_vdp_ = std::make_unique<VdpChip>();
};

}  // namespace tivaloren::qt
