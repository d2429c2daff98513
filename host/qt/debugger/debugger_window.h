// The debugger window: disassembly, registers, memory and VRAM, the VDP and the debug points of the
// machine the session runs, and the run commands. It is a window of its own, not a child of the main
// window, so the main window's report boxes (modal to that window alone) never block it: pause
// reaches the machine while reports keep coming. The run commands are actions, shared with the
// main window's デバッグ menu, so their keys work in both windows. While the machine runs, the views
// follow a copy of it taken a few times a second; while it is paused they show it and take edits.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "host/qt/debugger/machine_control.h"

class QAction;
class QLabel;
class QLineEdit;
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
  // How often the views follow a running machine.
  static constexpr int LiveRefreshMs = 250;
  explicit DebuggerWindow(MachineControl& control);

  // The run commands, in menu order, then the breakpoint toggle.
  QList<QAction*> RunActions() const { return run_actions_; }
  QAction* Action(RunCommand command) const { return run_actions_.at(command); }
  QAction* ToggleBreakpointAction() const { return toggle_breakpoint_; }
  host::MachineSession& Session() { return control_.Session(); }
  bool Busy() const { return control_.Session().State() == host::SessionState::Running; }

  // Shows the machine as it is now.
  void Refresh();
  // The session's state has changed (a pause, a run, a stop).
  void SessionChanged();
  // A program has been loaded or rebuilt: its labels are new.
  void ProgramChanged();

  DisassemblyView* Disassembly() const { return disassembly_; }
  QLineEdit* GoToField() const { return go_to_; }
  QLabel* GoToProblem() const { return go_to_problem_; }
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
  QWidget* MakeDisassemblyPane();
  void Execute(RunCommand command);
  void ToggleBreakpoint();
  void GoTo();
  void EditRegister(int row, uint16_t value);
  void EditMemory(uint16_t address, uint8_t value);
  void EditVram(uint16_t address, uint8_t value);
  void FollowRunningMachine();
  void ShowMachine(const Machine& machine, bool paused);

  MachineControl& control_;
  DisassemblyView* disassembly_;
  QLineEdit* go_to_;
  QLabel* go_to_problem_;
  RegisterView* registers_;
  MemoryView* memory_;
  VdpView* vdp_;
  PointListView* points_;
  QTabWidget* tabs_;
  QLabel* state_;
  QList<QAction*> run_actions_;
  QAction* toggle_breakpoint_ = nullptr;
  QTimer live_timer_;
  std::unique_ptr<Machine> running_copy_ = std::make_unique<Machine>();
};

}  // namespace tivaloren::qt
