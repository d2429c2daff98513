#include "host/qt/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "host/common/frame_pacer.h"
#include "host/common/main_window_place.h"
#include "host/common/menu_bar.h"
#include "host/qt/about_box.h"
#include "host/qt/debugger/debugger_window.h"
#include "host/qt/rewind_control.h"
#include "host/qt/screen_widget.h"
#include "shared/input_file.h"
#include "tivaloren_version.h"

#ifndef TIVALOREN_ASM_LIBRARY_DIR
#define TIVALOREN_ASM_LIBRARY_DIR ""
#endif

namespace tivaloren::qt {

using namespace host;

const char* const MainWindow::Title = version::WindowTitle;
static_assert(std::size(MainWindow::SpeedTexts) == FramePacer::SpeedCount);

namespace {

// The one local file a drag carries, or an empty string.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return {};
  return data->urls().front().toLocalFile();
}

}  // namespace

MainWindow::MainWindow()
    : session_(*this, emulation_.machine(), TIVALOREN_ASM_LIBRARY_DIR),
      screen_(new ScreenWidget(this)),
      splash_(QStringLiteral(":/splash.bmp")) {
  setWindowTitle(QString::fromUtf8(Title));
  setWindowIcon(QIcon(QStringLiteral(":/tivaloren.ico")));
  setCentralWidget(screen_);
  setAcceptDrops(true);
  BuildMenus();
  resize(sizeHint());
  move(MainWindowLeft, MainWindowTop);
  connect(&emulation_, &EmulationThread::frameArrived, screen_, &ScreenWidget::ShowFrame);
  connect(&emulation_, &EmulationThread::reportArrived, this, &MainWindow::ShowReport);
  AddErrorDock();
  // A run that ends by itself (a debugger command) is collected while one runs; the program's files
  // are looked at for a change on disk.
  poll_timer_ = new QTimer(this);
  connect(poll_timer_, &QTimer::timeout, this, [this] { session_.Poll(); });
  input_timer_ = new QTimer(this);
  connect(input_timer_, &QTimer::timeout, this, [this] { session_.CheckInputs(); });
  input_timer_->start(InputLookMs);
}

// The thread must end before the machine's host and the window go away.
MainWindow::~MainWindow() {
  session_.Stop();
  debugger_.reset();
}

bool MainWindow::ShowFirstPicture() {
  CreateScreenSurface();
  DrawSplash();
  return true;
}

// The commands of the shared menu table; Open, Restart, Stop and Exit work in every state.
void MainWindow::Execute(int command) {
  switch (command) {
    case CommandOpen: {
      QString path;
      if (ChooseFile(path)) session_.Open(QFile::encodeName(path).toStdString());
      break;
    }
    case CommandRestart:
      session_.Restart();
      break;
    case CommandStop:
      session_.Stop();
      break;
    case CommandExit:
      Exit();
      break;
    case CommandAbout:
      ShowAbout();
      break;
    case CommandSpeedDown:
      SetSpeed(SpeedIndex() - 1);
      break;
    case CommandSpeedUp:
      SetSpeed(SpeedIndex() + 1);
      break;
    default:
      if (const int scale = ScreenScaleOf(command); scale != 0) SetScale(scale);
      break;
  }
}

void MainWindow::OpenWithoutDialog(const QString& path) {
  preset_path_ = path.isNull() ? QStringLiteral("") : path;
  Execute(CommandOpen);
  preset_path_ = QString();
}

// Below the picture, shown only while a source has errors: the errors, and the source around the
// one chosen.
void MainWindow::AddErrorDock() {
  error_dock_ = new QDockWidget(QStringLiteral("アセンブルエラー"), this);
  error_dock_->setObjectName(QStringLiteral("errors"));
  auto* inside = new QWidget(error_dock_);
  auto* layout = new QVBoxLayout(inside);
  layout->setContentsMargins(0, 0, 0, 0);
  error_list_ = new QListWidget(inside);
  error_source_ = new QPlainTextEdit(inside);
  error_source_->setReadOnly(true);
  error_source_->setLineWrapMode(QPlainTextEdit::NoWrap);
  error_source_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(error_list_);
  layout->addWidget(error_source_);
  error_dock_->setWidget(inside);
  addDockWidget(Qt::BottomDockWidgetArea, error_dock_);
  error_dock_->hide();
  connect(error_list_, &QListWidget::currentRowChanged, this, &MainWindow::ShowErrorSource);
}

// The file of the chosen error, its line selected and in view.
void MainWindow::ShowErrorSource() {
  const QListWidgetItem* item = error_list_->currentItem();
  if (item == nullptr) return;
  // Read as every input is: the file may have become a FIFO since it was assembled.
  const QString path = item->data(Qt::UserRole).toString();
  file_io::InputFile file;
  file_io::ReadProblem problem;
  if (!file_io::ReadInputFile(QFile::encodeName(path).toStdString(), file, problem)) {
    error_source_->setPlainText(
        QStringLiteral("%1 を読めません: %2").arg(path, QString::fromStdString(problem.text)));
    return;
  }
  error_source_->setPlainText(
      QString::fromUtf8(file.bytes.data(), static_cast<qsizetype>(file.bytes.size())));
  const QTextBlock block =
      error_source_->document()->findBlockByNumber(item->data(Qt::UserRole + 1).toInt() - 1);
  QTextCursor cursor(block);
  cursor.select(QTextCursor::LineUnderCursor);
  error_source_->setTextCursor(cursor);
  error_source_->centerCursor();
}

// The shared menu table, then what only this program has: the speed steps, marks on the screen
// sizes and the recent files.
void MainWindow::BuildMenus() {
  std::vector<QMenu*> open_menus;
  QMenu* speed_menu = nullptr;
  screen_sizes_ = new QActionGroup(this);
  for (const MenuEntry& entry : MenuBar) {
    const QString text = QString::fromUtf8(entry.text);
    switch (entry.kind) {
      case MenuEntryKind::Popup:
        open_menus.push_back(open_menus.empty() ? menuBar()->addMenu(text)
                                                : open_menus.back()->addMenu(text));
        if (file_menu_ == nullptr) file_menu_ = open_menus.back();
        break;
      case MenuEntryKind::End:
        open_menus.pop_back();
        break;
      case MenuEntryKind::Separator:
        open_menus.back()->addSeparator();
        break;
      case MenuEntryKind::Item:
        AddCommandItem(open_menus.back(), entry);
        if (entry.command == CommandSpeedUp) speed_menu = open_menus.back();
        break;
    }
  }
  AddSpeedSteps(speed_menu);
  MarkScreenSize();
  AddDebugMenu();
  recent_separator_ = file_menu_->addSeparator();
  ShowRecentFiles();
}

// The screen sizes can be checked, one at a time.
void MainWindow::AddCommandItem(QMenu* menu, const MenuEntry& entry) {
  QAction* action = menu->addAction(QString::fromUtf8(entry.text));
  action->setData(entry.command);
  action->setMenuRole(QAction::NoRole);
  connect(action, &QAction::triggered, this, [this, command = entry.command] { Execute(command); });
  if (ScreenScaleOf(entry.command) == 0) return;
  action->setCheckable(true);
  screen_sizes_->addAction(action);
}

// Each step can be chosen directly as well; the one in force is checked.
void MainWindow::AddSpeedSteps(QMenu* speed_menu) {
  speed_menu->addSeparator();
  speed_steps_ = new QActionGroup(this);
  for (int index = 0; index < FramePacer::SpeedCount; ++index) {
    QAction* action = speed_menu->addAction(QString::fromUtf8(SpeedTexts[index]));
    action->setCheckable(true);
    action->setChecked(index == SpeedIndex());
    speed_steps_->addAction(action);
    connect(action, &QAction::triggered, this, [this, index] { SetSpeed(index); });
  }
}

// This program's alone, after the settings: the debugger window and its run commands, whose keys
// work here as in the debugger window.
void MainWindow::AddDebugMenu() {
  debug_menu_ = new QMenu(QStringLiteral("デバッグ(&D)"), this);
  menuBar()->insertMenu(menuBar()->actions().last(), debug_menu_);
  QAction* open = debug_menu_->addAction(QStringLiteral("デバッガを開く(&D)"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  connect(open, &QAction::triggered, this, &MainWindow::OpenDebugger);
  debug_menu_->addSeparator();
  debugger_ = std::make_unique<DebuggerWindow>(static_cast<MachineControl&>(*this));
  debug_menu_->addActions(debugger_->RunActions());
  debug_menu_->addSeparator();
  rewind_ = new RewindControl(*this, session_);
  debug_menu_->addAction(rewind_->TimelineAction());
  // Here a run command opens the debugger window as well: a step never freezes the picture unseen.
  for (QAction* action : debugger_->RunActions())
    connect(action, &QAction::triggered, this, [this] {
      if (!debugger_->isVisible()) OpenDebugger();
    });
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (rewind_ == nullptr || !rewind_->KeyPressed(*event)) QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  if (rewind_ == nullptr || !rewind_->KeyReleased(*event)) QMainWindow::keyReleaseEvent(event);
}

DebuggerWindow* MainWindow::OpenDebugger() {
  debugger_->show();
  debugger_->raise();
  debugger_->activateWindow();
  return debugger_.get();
}

void MainWindow::SetSpeed(int index) {
  index = std::clamp(index, 0, FramePacer::SpeedCount - 1);
  emulation_.SetSpeed(index);
  speed_steps_->actions().at(index)->setChecked(true);
}

// The window shrinks or grows to the picture; a maximised or full-screen window keeps its size.
void MainWindow::SetScale(int scale) {
  screen_->SetScale(scale);
  MarkScreenSize();
  if (isMaximized() || isFullScreen()) return;
  layout()->activate();  // the size hints of the new picture size, not the cached ones
  resize(sizeHint());
}

// The status line comes with the first message; the window grows by it, so the picture keeps its
// rows.
void MainWindow::ShowStatus(const QString& message) {
  const bool had_status_line = findChild<QStatusBar*>() != nullptr;
  statusBar()->showMessage(message);
  if (had_status_line || isMaximized() || isFullScreen()) return;
  layout()->activate();
  resize(sizeHint());
}

void MainWindow::MarkScreenSize() { screen_sizes_->actions().at(screen_->Scale() - 1)->setChecked(true); }
// After the shared items and a separator, newest first; the separator only when there are files.
void MainWindow::ShowRecentFiles() {
  qDeleteAll(std::exchange(recent_actions_, {}));
  const QStringList& files = recent_files_.Files();
  recent_separator_->setVisible(!files.isEmpty());
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    QAction* action =
        file_menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    action->setToolTip(path);
    action->setStatusTip(path);
    connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
    recent_actions_.append(action);
  }
}

// A file that has gone away leaves the list, and the user is told which one.
void MainWindow::OpenRecent(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    recent_files_.Remove(path);
    ShowRecentFiles();
    QMessageBox box(
        QMessageBox::Warning, QString::fromUtf8(Title),
        QStringLiteral(
            "%1 を開けません。ファイルが移動または削除されたため、最近使ったファイルから外しました。")
            .arg(path),
        QMessageBox::Ok, this);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    return;
  }
  OpenWithoutDialog(path);
}

// A new build of the same program keeps the list as it is; its errors, if it had any, go.
void MainWindow::ProgramLoaded(const std::string& path, const std::vector<std::string>& notices,
                               bool rebuilt) {
  rom_path_ = QFile::decodeName(path.c_str());
  error_list_->clear();
  error_dock_->hide();
  if (debugger_) debugger_->ProgramChanged();
  QStringList lines;
  for (const std::string& notice : notices) lines << QString::fromStdString(notice);
  const QString name = QFileInfo(rom_path_).fileName();
  ShowStatus(lines.isEmpty() ? (rebuilt ? QStringLiteral("%1 を読み込み直しました").arg(name)
                                        : QStringLiteral("%1 を開きました").arg(name))
                             : lines.join(QStringLiteral("; ")));
  if (rebuilt) return;
  recent_files_.Add(rom_path_);
  ShowRecentFiles();
}

// A file that cannot be used is said in a box and on the status line; a source's errors are listed
// below the picture, the first one's line shown. Nothing else changes.
void MainWindow::ShowProblem(const std::string& text, const std::vector<assembler::Diagnostic>& errors) {
  const QString message = QString::fromStdString(text);
  ShowStatus(message);
  if (!errors.empty()) {
    error_list_->clear();
    for (const assembler::Diagnostic& error : errors) {
      auto* item =
          new QListWidgetItem(QString::fromStdString(assembler::FormatDiagnostic(error)), error_list_);
      item->setData(Qt::UserRole, QFile::decodeName(error.file.c_str()));
      item->setData(Qt::UserRole + 1, error.line);
    }
    error_dock_->show();
    error_list_->setCurrentRow(0);
    return;
  }
  if (problem_box_) problem_box_->close();
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(Title),
                              QStringLiteral("開けません。\n%1").arg(message), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  problem_box_ = box;
  box->open();
}

// The picture follows the session: the machine's own while paused (never the splash), the splash
// while there is no machine. A report box waits only on a run.
void MainWindow::StateChanged() {
  switch (session_.State()) {
    case SessionState::Empty:
    case SessionState::Stopped:
      CloseReportBox();
      CreateScreenSurface();
      DrawSplash();
      break;
    case SessionState::Paused:
      CloseReportBox();
      if (const Machine* still = session_.MachineIfNotRunning())
        screen_->ShowFrame(still->screen.FrameBuffer);
      break;
    case SessionState::Running:
      break;
  }
  if (session_.State() == SessionState::Running) {
    poll_timer_->start(5);
  } else {
    poll_timer_->stop();
  }
  if (debugger_) debugger_->SessionChanged();
  if (rewind_) rewind_->SessionChanged();
}

void MainWindow::WaitForThreadEnd() { emulation_.WaitForThreadEnd(); }

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !session_.ShowsMachine()) DrawSplash();
  QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  session_.Stop();
  if (debugger_) debugger_->close();
  QMainWindow::closeEvent(event);
  emit closed();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// A dropped file is opened as File > Open would open it, a running machine stopped first.
void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  OpenWithoutDialog(path);
}

// Owned by this window and modal to it alone; the emulation thread waits until it closes. Its
// Stop and Restart buttons reach the machine even while reports keep coming.
void MainWindow::ShowReport(quint64 id, const QString& text) {
  auto* box =
      new QMessageBox(QMessageBox::Information, QString::fromUtf8(Title), text, QMessageBox::Ok, this);
  // Owned by the main window but blocking no window: the machine waits for the answer, while the
  // menus, the debugger and closing the main window still work.
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* stop = box->addButton(QStringLiteral("停止(&S)"), QMessageBox::ActionRole);
  QPushButton* restart = box->addButton(QStringLiteral("再起動(&R)"), QMessageBox::ActionRole);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);  // Escape and the caption's close button answer as OK does
  connect(box, &QDialog::finished, this, [this, id, box, stop, restart] {
    // Answered: this box is no longer the one a stop must close.
    QAbstractButton* clicked = box->clickedButton();
    emulation_.CloseReport(id);
    const int command = clicked == stop ? CommandStop : clicked == restart ? CommandRestart : 0;
    if (command != 0)
      QMetaObject::invokeMethod(
          this, [this, command] { Execute(command); }, Qt::QueuedConnection);
  });
  report_box_ = box;
  box->show();
}

// After a stop or a pause the box answers nobody; it goes without telling the channel.
void MainWindow::CloseReportBox() {
  if (!report_box_) return;
  report_box_->disconnect(this);
  report_box_->close();
}

bool MainWindow::ChooseFile(QString& path) {
  path = std::exchange(preset_path_, QString());
  if (path.isNull()) path = QFileDialog::getOpenFileName(this);
  return !path.isEmpty();
}

// The surface is the frame store behind the screen; making it anew cannot fail here.
void MainWindow::CreateScreenSurface() {
  emulation_.ClearFrames();
  screen_->ClearFrame();
}

void MainWindow::DrawSplash() { screen_->ShowPicture(splash_); }

// Placed at the client origin, as the box is placed relative to its owner's client area.
void MainWindow::ShowAbout() {
  AboutBox about(this);
  about.move(screen_->mapToGlobal(QPoint(0, 0)));
  about.exec();
}

void MainWindow::Exit() {
  session_.Stop();
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace tivaloren::qt
