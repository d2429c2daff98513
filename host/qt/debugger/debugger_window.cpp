#include "host/qt/debugger/debugger_window.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "host/qt/debugger/disassembly_view.h"
#include "host/qt/debugger/memory_view.h"
#include "host/qt/debugger/register_view.h"
#include "host/qt/debugger/vdp_view.h"

namespace tivaloren::qt {
namespace {

constexpr int kRunStatePollMs = 200;  // how soon a start or stop from the main window shows here

}  // namespace

DebuggerWindow::DebuggerWindow(MachineControl& control)
    : control_(control),
      disassembly_(new DisassemblyView),
      registers_(new RegisterView),
      memory_(new MemoryView),
      vdp_(new VdpView),
      tabs_(new QTabWidget),
      state_(new QLabel) {
  setWindowTitle(QStringLiteral("デバッガ"));
  pause_ = AddRunAction(QStringLiteral("一時停止(&P)"), QKeySequence(Qt::Key_Pause), &DebuggerWindow::Pause);
  continue_ = AddRunAction(QStringLiteral("続行(&C)"), QKeySequence(Qt::Key_F5), &DebuggerWindow::Continue);
  step_into_ =
      AddRunAction(QStringLiteral("ステップイン(&I)"), QKeySequence(Qt::Key_F11), &DebuggerWindow::StepInto);
  QMenu* run_menu = menuBar()->addMenu(QStringLiteral("実行(&R)"));
  run_menu->addActions(run_actions_);
  QToolBar* toolbar = addToolBar(QStringLiteral("実行"));
  toolbar->addActions(run_actions_);

  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(disassembly_);
  top->addWidget(registers_);
  tabs_->addTab(memory_, QStringLiteral("メモリ"));
  tabs_->addTab(vdp_, QStringLiteral("VDP"));
  auto* whole = new QSplitter(Qt::Vertical);
  whole->addWidget(top);
  whole->addWidget(tabs_);
  setCentralWidget(whole);
  statusBar()->addWidget(state_);
  resize(900, 760);

  // An edit shows everywhere: a register edit moves the disassembly, a memory edit the registers.
  connect(registers_, &RegisterView::edited, this, &DebuggerWindow::Refresh);
  connect(memory_, &MemoryView::edited, this, &DebuggerWindow::Refresh);
  connect(&run_state_timer_, &QTimer::timeout, this, &DebuggerWindow::WatchRunState);
  Refresh();
}

QAction* DebuggerWindow::AddRunAction(const QString& text, const QKeySequence& key,
                                      void (DebuggerWindow::*command)()) {
  auto* action = new QAction(text, this);
  action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, command);
  addAction(action);
  run_actions_.append(action);
  return action;
}

void DebuggerWindow::Pause() {
  control_.PauseMachine();
  Refresh();
}

void DebuggerWindow::Continue() {
  control_.ContinueMachine();
  Refresh();
}

// A running machine pauses first, so the step starts between two instructions.
void DebuggerWindow::StepInto() {
  if (control_.MachineRunning()) control_.PauseMachine();
  control_.DebuggedMachine().Step();
  Refresh();
}

void DebuggerWindow::Refresh() {
  const bool running = control_.MachineRunning();
  shown_running_ = running;
  pause_->setEnabled(running);
  continue_->setEnabled(!running);
  state_->setText(running ? QStringLiteral("実行中") : QStringLiteral("一時停止中"));
  if (running) return;  // the machine belongs to its thread until it pauses
  Machine& machine = control_.DebuggedMachine();
  disassembly_->Show(machine);
  registers_->Show(machine, true);
  memory_->Show(machine, true);
  vdp_->Show(machine.cpu.bus.Vdp);
}

void DebuggerWindow::RomChanged() {
  const QString problem = disassembly_->LoadSymbolsBeside(control_.RomPath());
  if (!problem.isEmpty()) statusBar()->showMessage(problem);
  Refresh();
}

// The main window's Start, Stop and Open change the run state behind the window's back.
void DebuggerWindow::WatchRunState() {
  if (control_.MachineRunning() != shown_running_) Refresh();
}

void DebuggerWindow::showEvent(QShowEvent* event) {
  run_state_timer_.start(kRunStatePollMs);
  Refresh();
  QMainWindow::showEvent(event);
}

void DebuggerWindow::hideEvent(QHideEvent* event) {
  run_state_timer_.stop();
  QMainWindow::hideEvent(event);
}

}  // namespace tivaloren::qt
