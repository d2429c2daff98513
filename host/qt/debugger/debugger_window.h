// The debugger window: disassembly, registers, memory and the VDP of the machine the main window
// runs, and the run commands. It is a window of its own, not a child of the main window, so the
// main window's report boxes (modal to that window alone) never block it: pause reaches the
// machine while reports keep coming. The run commands are actions, shared with the main window's
// デバッグ menu, so their keys work in both windows.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include "host/qt/debugger/machine_control.h"

class QAction;
class QLabel;
class QTabWidget;

namespace tivaloren::qt {

class DisassemblyView;
class MemoryView;
class RegisterView;
class VdpView;

class DebuggerWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit DebuggerWindow(MachineControl& control);

  // The run commands, in menu order (pause, continue, step into).
  QList<QAction*> RunActions() const { return run_actions_; }
  QAction* PauseAction() const { return pause_; }
  QAction* ContinueAction() const { return continue_; }
  QAction* StepIntoAction() const { return step_into_; }

  // Shows the machine as it is now; the views are filled only while it is paused.
  void Refresh();
  // The ROM has changed: its labels are read anew.
  void RomChanged();

  DisassemblyView* Disassembly() const { return disassembly_; }
  RegisterView* Registers() const { return registers_; }
  MemoryView* Memory() const { return memory_; }
  VdpView* Vdp() const { return vdp_; }
  QLabel* State() const { return state_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QAction* AddRunAction(const QString& text, const QKeySequence& key, void (DebuggerWindow::*command)());
  void Pause();
  void Continue();
  void StepInto();
  void WatchRunState();

  MachineControl& control_;
  DisassemblyView* disassembly_;
  RegisterView* registers_;
  MemoryView* memory_;
  VdpView* vdp_;
  QTabWidget* tabs_;
  QLabel* state_;
  QList<QAction*> run_actions_;
  QAction* pause_ = nullptr;
  QAction* continue_ = nullptr;
  QAction* step_into_ = nullptr;
  QTimer run_state_timer_;
  bool shown_running_ = false;
};

}  // namespace tivaloren::qt
