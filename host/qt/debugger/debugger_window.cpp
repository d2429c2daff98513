#include "host/qt/debugger/debugger_window.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <array>

#include "host/qt/debugger/disassembly_view.h"
#include "host/qt/debugger/memory_view.h"
#include "host/qt/debugger/point_list_view.h"
#include "host/qt/debugger/register_view.h"
#include "host/qt/debugger/vdp_view.h"

namespace tivaloren::qt {
namespace {

// How soon a start or stop from the main window shows here, and how often the VDP viewers follow a
// running machine.
constexpr int kRunStatePollMs = 200;

struct RunActionEntry {
  const char* text;
  QKeySequence key;
};
// By DebuggerWindow::RunCommand.
const std::array<RunActionEntry, 9> kRunActions = {{
    {"一時停止(&P)", QKeySequence(Qt::Key_Pause)},
    {"続行(&C)", QKeySequence(Qt::Key_F5)},
    {"ステップイン(&I)", QKeySequence(Qt::Key_F11)},
    {"ステップオーバー(&O)", QKeySequence(Qt::Key_F10)},
    {"ステップアウト(&U)", QKeySequence(Qt::SHIFT | Qt::Key_F11)},
    {"カーソル位置まで実行(&T)", QKeySequence(Qt::CTRL | Qt::Key_F10)},
    {"1フレーム進む(&F)", QKeySequence(Qt::Key_F6)},
    {"1ステップ戻る(&B)", QKeySequence(Qt::SHIFT | Qt::Key_F10)},
    {"前のブレークポイントまで戻る(&K)", QKeySequence(Qt::SHIFT | Qt::Key_F5)},
}};

QString Hex(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

// Why the machine paused, for the status line.
QString PauseText(const PauseEvent& event) {
  switch (event.cause) {
    case PauseCause::Breakpoint:
      return QStringLiteral("停止: %1 %2 (命令 %3, 値 %4)")
                 .arg(PointListView::KindText(event.point.kind), Hex(event.address),
                      Hex(event.instruction_address), Hex(event.value)) +
             (event.report.empty() ? QString() : QStringLiteral(": ") + QString::fromStdString(event.report));
    case PauseCause::PauseRequested:
      return QStringLiteral("一時停止しました");
    case PauseCause::StepDone:
      return QStringLiteral("ステップ完了");
    case PauseCause::FrameDone:
      return QStringLiteral("1フレーム完了");
    case PauseCause::HistoryStart:
      return QStringLiteral("記録の最初に戻りました");
    case PauseCause::MachineStop:
      return QStringLiteral("マシンが停止しました (終わらない X の連鎖)");
  }
  return {};
}

}  // namespace

DebuggerWindow::DebuggerWindow(MachineControl& control)
    : control_(control),
      session_(control),
      disassembly_(new DisassemblyView),
      registers_(new RegisterView),
      memory_(new MemoryView),
      vdp_(new VdpView),
      points_(new PointListView(session_)),
      tabs_(new QTabWidget),
      state_(new QLabel) {
  setWindowTitle(QStringLiteral("デバッガ"));
  AddRunActions();
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(disassembly_);
  top->addWidget(registers_);
  tabs_->addTab(memory_, QStringLiteral("メモリ"));
  tabs_->addTab(points_, QStringLiteral("ブレークポイント"));
  tabs_->addTab(vdp_, QStringLiteral("VDP"));
  auto* whole = new QSplitter(Qt::Vertical);
  whole->addWidget(top);
  whole->addWidget(tabs_);
  setCentralWidget(whole);
  statusBar()->addWidget(state_);
  resize(780, 560);  // fits an 800x600 screen

  connect(&session_, &DebugSession::finished, this, &DebuggerWindow::Paused);
  connect(registers_, &RegisterView::edited, this, &DebuggerWindow::EditRegister);
  connect(memory_, &MemoryView::edited, this, &DebuggerWindow::EditMemory);
  connect(&run_state_timer_, &QTimer::timeout, this, &DebuggerWindow::WatchRunState);
  Refresh();
}

void DebuggerWindow::AddRunActions() {
  QMenu* run_menu = menuBar()->addMenu(QStringLiteral("実行(&R)"));
  QToolBar* toolbar = addToolBar(QStringLiteral("実行"));
  for (int command = 0; command < static_cast<int>(kRunActions.size()); ++command) {
    auto* action = new QAction(QString::fromUtf8(kRunActions[command].text), this);
    action->setShortcut(kRunActions[command].key);
    connect(action, &QAction::triggered, this, [this, command] { Execute(RunCommand(command)); });
    run_actions_.append(action);
  }
  toggle_breakpoint_ = new QAction(QStringLiteral("ブレークポイントの切り替え(&G)"), this);
  toggle_breakpoint_->setShortcut(QKeySequence(Qt::Key_F9));
  connect(toggle_breakpoint_, &QAction::triggered, this, &DebuggerWindow::ToggleBreakpoint);
  run_actions_.append(toggle_breakpoint_);
  for (QAction* action : run_actions_) action->setShortcutContext(Qt::WindowShortcut);
  addActions(run_actions_);
  run_menu->addActions(run_actions_);
  toolbar->addActions(run_actions_);
}

// Pause stops either run; every other command runs the debugger from where the machine stands (a
// running program pauses first). The commands stay enabled, as every menu item here does; one that
// finds the debugger running does nothing.
void DebuggerWindow::Execute(RunCommand command) {
  if (command == Pause) {
    if (session_.Running()) {
      session_.Pause();
      last_pause_ = QStringLiteral("一時停止しました");
    } else if (control_.MachineRunning()) {
      session_.Ready();
      last_pause_ = QStringLiteral("一時停止しました");
    }
    Refresh();
    return;
  }
  const int cursor = disassembly_->SelectedAddress();
  if (command == RunToCursor && cursor < 0) return;
  const auto target = static_cast<uint16_t>(cursor);
  static const std::array<DebugSession::Command, 9> kCommands = {{
      nullptr,
      [](Debugger& d) { return d.Continue(); },
      [](Debugger& d) { return d.StepInto(); },
      [](Debugger& d) { return d.StepOver(); },
      [](Debugger& d) { return d.StepOut(); },
      nullptr,
      [](Debugger& d) { return d.RunFrame(); },
      [](Debugger& d) { return d.StepBack(); },
      [](Debugger& d) { return d.RunBack(); },
  }};
  session_.Run(command == RunToCursor
                   ? DebugSession::Command([target](Debugger& d) { return d.RunTo(target); })
                   : kCommands.at(command));
  Refresh();
}

void DebuggerWindow::Paused(const PauseEvent& event) {
  last_pause_ = PauseText(event);
  Refresh();
}

// At the line chosen in the disassembly, or at PC.
void DebuggerWindow::ToggleBreakpoint() {
  const int selected = disassembly_->SelectedAddress();
  if (selected < 0) return;
  session_.ToggleBreakpoint(static_cast<uint16_t>(selected));
  points_->Show();
  Refresh();
}

void DebuggerWindow::EditRegister(int row, uint16_t value) {
  if (!session_.Ready()) return;
  Debugger& debugger = session_.Attached();
  if (row < 16) debugger.SetRegister(static_cast<unsigned>(row), value);
  if (row == RegisterView::kPcRow) debugger.SetProgramCounter(value);
  if (row == RegisterView::kWpRow) debugger.SetWorkspacePointer(value);
  if (row == RegisterView::kStRow) debugger.SetStatus(value);
  Refresh();
}

void DebuggerWindow::EditMemory(uint16_t address, uint8_t value) {
  if (!session_.Ready()) return;
  session_.Attached().WriteByte(address, value);
  Refresh();
}

void DebuggerWindow::Refresh() {
  const bool busy = Busy();
  shown_busy_ = busy;
  state_->setText(busy ? QStringLiteral("実行中") : QStringLiteral("一時停止中"));
  statusBar()->showMessage(busy ? QString() : last_pause_);
  points_->Show();
  if (busy) return;  // the machine belongs to the thread that runs it
  Machine& machine = control_.DebuggedMachine();
  disassembly_->Show(machine, session_.Points());
  registers_->Show(machine, true);
  memory_->Show(machine, true);
  vdp_->Show(machine.cpu.bus.Vdp);
}

void DebuggerWindow::RomChanged() {
  const QString problem = disassembly_->LoadSymbolsBeside(control_.RomPath());
  if (!problem.isEmpty()) last_pause_ = problem;
  Refresh();
}

// The main window's Start, Stop and Open change the run state behind the window's back.
void DebuggerWindow::WatchRunState() {
  if (Busy() != shown_busy_) Refresh();
  if (shown_busy_) RefreshVdpWhileRunning();
}

// From a copy the machine's thread makes at a frame, while the VDP page is on show.
void DebuggerWindow::RefreshVdpWhileRunning() {
  if (tabs_->currentWidget() != vdp_) return;
  if (control_.TakeVdpCopy(*running_vdp_)) vdp_->Show(*running_vdp_);
  control_.WantVdpCopy();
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
