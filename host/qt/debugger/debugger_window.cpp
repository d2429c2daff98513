#include "host/qt/debugger/debugger_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>

#include "host/common/address_entry.h"
#include "host/qt/debugger/disassembly_view.h"
#include "host/qt/debugger/memory_view.h"
#include "host/qt/debugger/point_list_view.h"
#include "host/qt/debugger/register_view.h"
#include "host/qt/debugger/vdp_view.h"

namespace tivaloren::qt {
namespace {

using host::SessionState;

struct RunActionEntry {
  const char* text;
  const char* short_text;  // on the toolbar, which must fit an 800-pixel screen
  QKeySequence key;
};
// By DebuggerWindow::RunCommand.
const std::array<RunActionEntry, 9> RunActionTable = {{
    {"一時停止(&P)", "停止", QKeySequence(Qt::Key_Pause)},
    {"続行(&C)", "続行", QKeySequence(Qt::Key_F5)},
    {"ステップイン(&I)", "イン", QKeySequence(Qt::Key_F11)},
    {"ステップオーバー(&O)", "オーバー", QKeySequence(Qt::Key_F10)},
    {"ステップアウト(&U)", "アウト", QKeySequence(Qt::SHIFT | Qt::Key_F11)},
    {"カーソル位置まで実行(&T)", "ここまで", QKeySequence(Qt::CTRL | Qt::Key_F10)},
    {"1フレーム進む(&F)", "1フレーム", QKeySequence(Qt::Key_F6)},
    {"1ステップ戻る(&B)", "戻る", QKeySequence(Qt::SHIFT | Qt::Key_F10)},
    {"前のブレークポイントまで戻る(&K)", "BPまで戻る", QKeySequence(Qt::SHIFT | Qt::Key_F5)},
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

QString StateText(SessionState state) {
  switch (state) {
    case SessionState::Empty:
      return QStringLiteral("プログラムなし");
    case SessionState::Running:
      return QStringLiteral("実行中");
    case SessionState::Paused:
      return QStringLiteral("一時停止中");
    case SessionState::Stopped:
      return QStringLiteral("停止中");
  }
  return {};
}

}  // namespace

DebuggerWindow::DebuggerWindow(MachineControl& control)
    : control_(control),
      disassembly_(new DisassemblyView),
      go_to_(new QLineEdit),
      go_to_problem_(new QLabel),
      registers_(new RegisterView),
      memory_(new MemoryView),
      vdp_(new VdpView),
      points_(new PointListView(control.Session())),
      tabs_(new QTabWidget),
      state_(new QLabel) {
  setWindowTitle(QStringLiteral("デバッガ"));
  AddRunActions();
  disassembly_->SetSymbols(&Session().Symbols());
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(MakeDisassemblyPane());
  top->addWidget(registers_);
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);
  tabs_->addTab(memory_, QStringLiteral("メモリ"));
  tabs_->addTab(points_, QStringLiteral("ブレークポイント"));
  tabs_->addTab(vdp_, QStringLiteral("VDP"));
  auto* whole = new QSplitter(Qt::Vertical);
  whole->addWidget(top);
  whole->addWidget(tabs_);
  setCentralWidget(whole);
  statusBar()->addWidget(state_);
  resize(780, 560);  // fits an 800x600 screen
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

  connect(registers_, &RegisterView::edited, this, &DebuggerWindow::EditRegister);
  connect(memory_, &MemoryView::edited, this, &DebuggerWindow::EditMemory);
  connect(memory_, &MemoryView::editedVram, this, &DebuggerWindow::EditVram);
  connect(&live_timer_, &QTimer::timeout, this, &DebuggerWindow::FollowRunningMachine);
  Refresh();
}

// Go to: an address or a label above the instructions; what is wrong with the text is said.
QWidget* DebuggerWindow::MakeDisassemblyPane() {
  auto* pane = new QWidget;
  auto* go_to = new QHBoxLayout;
  go_to_->setPlaceholderText(QStringLiteral("移動先: 4010, LOOP, LOOP+4"));
  auto* go = new QPushButton(QStringLiteral("移動"));
  auto* to_pc = new QPushButton(QStringLiteral("PC"));
  go_to->addWidget(go_to_, 1);
  go_to->addWidget(go);
  go_to->addWidget(to_pc);
  connect(go_to_, &QLineEdit::returnPressed, this, &DebuggerWindow::GoTo);
  connect(go, &QPushButton::clicked, this, &DebuggerWindow::GoTo);
  connect(to_pc, &QPushButton::clicked, this, [this] {
    if (const Machine* machine = Session().MachineIfNotRunning()) disassembly_->GoTo(machine->cpu.PC);
  });
  go_to_problem_->setWordWrap(true);
  go_to_problem_->hide();
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(go_to);
  layout->addWidget(go_to_problem_);
  layout->addWidget(disassembly_, 1);
  return pane;
}

void DebuggerWindow::AddRunActions() {
  QMenu* run_menu = menuBar()->addMenu(QStringLiteral("実行(&R)"));
  QToolBar* toolbar = addToolBar(QStringLiteral("実行"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (int command = 0; command < static_cast<int>(RunActionTable.size()); ++command) {
    auto* action = new QAction(QString::fromUtf8(RunActionTable[command].text), this);
    action->setIconText(QString::fromUtf8(RunActionTable[command].short_text));
    action->setShortcut(RunActionTable[command].key);
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(action->text().remove(QLatin1Char('&')),
                                      RunActionTable[command].key.toString(QKeySequence::NativeText)));
    connect(action, &QAction::triggered, this, [this, command] { Execute(RunCommand(command)); });
    run_actions_.append(action);
  }
  toggle_breakpoint_ = new QAction(QStringLiteral("ブレークポイントの切り替え(&G)"), this);
  toggle_breakpoint_->setIconText(QStringLiteral("BP"));
  toggle_breakpoint_->setShortcut(QKeySequence(Qt::Key_F9));
  connect(toggle_breakpoint_, &QAction::triggered, this, &DebuggerWindow::ToggleBreakpoint);
  run_actions_.append(toggle_breakpoint_);
  for (QAction* action : run_actions_) action->setShortcutContext(Qt::WindowShortcut);
  addActions(run_actions_);
  run_menu->addActions(run_actions_);
  toolbar->addActions(run_actions_);
}

// Pause stops any run; Continue runs from a pause; every other command runs the debugger from where
// the machine stands (a running program pauses first).
void DebuggerWindow::Execute(RunCommand command) {
  host::MachineSession& session = Session();
  if (command == Pause) return session.Pause();
  if (command == Continue) return session.Continue();
  const int cursor = disassembly_->SelectedAddress();
  if (command == RunToCursor && cursor < 0) return;
  const auto target = static_cast<uint16_t>(cursor);
  static const std::array<host::MachineSession::DebugCommand, 9> Commands = {{
      nullptr,
      nullptr,
      [](Debugger& d) { return d.StepInto(); },
      [](Debugger& d) { return d.StepOver(); },
      [](Debugger& d) { return d.StepOut(); },
      nullptr,
      [](Debugger& d) { return d.RunFrame(); },
      [](Debugger& d) { return d.StepBack(); },
      [](Debugger& d) { return d.RunBack(); },
  }};
  session.Run(command == RunToCursor
                  ? host::MachineSession::DebugCommand([target](Debugger& d) { return d.RunTo(target); })
                  : Commands.at(command));
}

// At the line chosen in the disassembly.
void DebuggerWindow::ToggleBreakpoint() {
  const int selected = disassembly_->SelectedAddress();
  if (selected < 0) return;
  Session().ToggleBreakpoint(static_cast<uint16_t>(selected));
  Refresh();
}

void DebuggerWindow::GoTo() {
  const host::AddressEntry entry = host::ReadAddress(go_to_->text().toStdString(), Session().Symbols());
  go_to_->setStyleSheet(entry.ok ? QString() : QStringLiteral("background: #fcc"));
  go_to_problem_->setText(
      entry.ok ? QString() : QStringLiteral("移動できません: ") + QString::fromStdString(entry.problem));
  go_to_problem_->setVisible(!entry.ok);
  if (entry.ok) disassembly_->GoTo(entry.address);
}

void DebuggerWindow::EditRegister(int row, uint16_t value) {
  Debugger* debugger = Session().PausedDebugger();
  if (debugger == nullptr) return;
  if (row < 16) debugger->SetRegister(static_cast<unsigned>(row), value);
  if (row == RegisterView::PcRow) debugger->SetProgramCounter(value);
  if (row == RegisterView::WpRow) debugger->SetWorkspacePointer(value);
  if (row == RegisterView::StRow) debugger->SetStatus(value);
  Refresh();
}

void DebuggerWindow::EditMemory(uint16_t address, uint8_t value) {
  Debugger* debugger = Session().PausedDebugger();
  if (debugger == nullptr) return;
  debugger->WriteByte(address, value);
  Refresh();
}

// VRAM is the VDP's own store: written in place, the VDP's address and latch untouched.
void DebuggerWindow::EditVram(uint16_t address, uint8_t value) {
  Debugger* debugger = Session().PausedDebugger();
  if (debugger == nullptr) return;
  debugger->WriteVram(address, value);
  Refresh();
}

void DebuggerWindow::SessionChanged() {
  if (Session().State() == SessionState::Running) {
    control_.WantMachineCopy();
    if (isVisible()) live_timer_.start(LiveRefreshMs);
  } else {
    live_timer_.stop();
  }
  Refresh();
}

void DebuggerWindow::ProgramChanged() {
  disassembly_->SetSymbols(&Session().Symbols());
  Refresh();
}

void DebuggerWindow::Refresh() {
  const host::MachineSession& session = Session();
  state_->setText(StateText(session.State()));
  statusBar()->showMessage(session.State() == SessionState::Paused ? PauseText(session.LastPause())
                                                                   : QString());
  points_->Show();
  if (const Machine* machine = session.MachineIfNotRunning();
      machine && session.State() != SessionState::Empty)
    ShowMachine(*machine, session.State() == SessionState::Paused);
}

void DebuggerWindow::ShowMachine(const Machine& machine, bool paused) {
  disassembly_->Show(machine, Session().Points());
  registers_->Show(machine, paused);
  memory_->Show(machine, paused);
  vdp_->Show(machine.cpu.bus.Vdp);
}

// From a copy the machine's thread makes at a frame.
void DebuggerWindow::FollowRunningMachine() {
  if (!Busy()) return live_timer_.stop();
  if (control_.TakeMachineCopy(*running_copy_)) ShowMachine(*running_copy_, false);
  control_.WantMachineCopy();
}

void DebuggerWindow::showEvent(QShowEvent* event) {
  SessionChanged();
  QMainWindow::showEvent(event);
}

void DebuggerWindow::hideEvent(QHideEvent* event) {
  live_timer_.stop();
  QMainWindow::hideEvent(event);
}

}  // namespace tivaloren::qt
