#include "host/qt/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "host/common/frame_pacer.h"
#include "host/common/main_window_place.h"
#include "host/common/menu_bar.h"
#include "host/qt/about_box.h"
#include "host/qt/debugger/debugger_window.h"
#include "host/qt/screen_widget.h"
#include "tivaloren_version.h"

namespace tivaloren::qt {

using namespace host;

const char* const MainWindow::kTitle = version::kWindowTitle;
static_assert(std::size(MainWindow::kSpeedTexts) == FramePacer::kSpeedCount);

namespace {

// The one local file a drag carries, or an empty string.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return {};
  return data->urls().front().toLocalFile();
}

}  // namespace

MainWindow::MainWindow() : screen_(new ScreenWidget(this)), splash_(QStringLiteral(":/splash.bmp")) {
  setWindowTitle(QString::fromUtf8(kTitle));
  setWindowIcon(QIcon(QStringLiteral(":/tivaloren.ico")));
  setCentralWidget(screen_);
  setAcceptDrops(true);
  BuildMenus();
  resize(sizeHint());
  move(kMainWindowLeft, kMainWindowTop);
  connect(&emulation_, &EmulationThread::frameArrived, screen_, &ScreenWidget::ShowFrame);
  connect(&emulation_, &EmulationThread::reportArrived, this, &MainWindow::ShowReport);
}

// The thread must end before the machine's host and the window go away.
MainWindow::~MainWindow() {
  StopEmulation();
  debugger_.reset();
}

bool MainWindow::ShowFirstPicture() {
  if (CreateScreenSurface() != 0) return false;
  DrawSplash();
  return true;
}

void MainWindow::OpenWithoutDialog(const QString& path) {
  preset_path_ = path.isNull() ? QStringLiteral("") : path;
  commands_.Execute(CommandOpen);
  preset_path_ = QString();
}

// The shared menu table, then what only this program has: the speed steps, marks on the screen
// sizes and the recent files.
void MainWindow::BuildMenus() {
  std::vector<QMenu*> open_menus;
  QMenu* speed_menu = nullptr;
  screen_sizes_ = new QActionGroup(this);
  for (const MenuEntry& entry : kMenuBar) {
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
  for (int index = 0; index < FramePacer::kSpeedCount; ++index) {
    QAction* action = speed_menu->addAction(QString::fromUtf8(kSpeedTexts[index]));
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
}

DebuggerWindow* MainWindow::OpenDebugger() {
  debugger_->show();
  debugger_->raise();
  debugger_->activateWindow();
  return debugger_.get();
}

void MainWindow::SetSpeed(int index) {
  index = std::clamp(index, 0, FramePacer::kSpeedCount - 1);
  emulation_.SetSpeed(index);
  speed_steps_->actions().at(index)->setChecked(true);
}

void MainWindow::StepSpeed(int steps) { SetSpeed(SpeedIndex() + steps); }

// The window shrinks or grows to the picture; a maximised or full-screen window keeps its size.
void MainWindow::SetScale(int scale) {
  screen_->SetScale(scale);
  MarkScreenSize();
  if (isMaximized() || isFullScreen()) return;
  layout()->activate();  // the size hints of the new picture size, not the cached ones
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
        QMessageBox::Warning, QString::fromUtf8(kTitle),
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

void MainWindow::RomOpened(const std::string& path) {
  rom_path_ = QFile::decodeName(path.c_str());
  if (debugger_) debugger_->RomChanged();
  recent_files_.Add(rom_path_);
  ShowRecentFiles();
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) commands_.WindowActivationChanged();
  QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  StopEmulation();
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
      new QMessageBox(QMessageBox::Information, QString::fromUtf8(kTitle), text, QMessageBox::Ok, this);
  // Owned by the main window but blocking no window: the machine waits for the answer, while the
  // menus, the debugger and closing the main window still work.
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* stop = box->addButton(QStringLiteral("停止(&S)"), QMessageBox::ActionRole);
  QPushButton* restart = box->addButton(QStringLiteral("再起動(&R)"), QMessageBox::ActionRole);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);  // Escape and the caption's close button answer as OK does
  connect(box, &QDialog::finished, this, [this, id, box, stop, restart] {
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

// After a stop the box answers nobody; it goes without telling the channel.
void MainWindow::CloseReportBox() {
  if (!report_box_) return;
  report_box_->disconnect(this);
  report_box_->close();
}

bool MainWindow::ChooseRomFile(std::string& path) {
  QString chosen = std::exchange(preset_path_, QString());
  if (chosen.isNull()) chosen = QFileDialog::getOpenFileName(this);
  if (chosen.isEmpty()) return false;
  path = QFile::encodeName(chosen).toStdString();
  return true;
}

bool MainWindow::EmulationRunning() const { return emulation_.Running(); }

// The program's own run takes the machine's host back from the debugger.
void MainWindow::StartEmulation() {
  if (debugger_) debugger_->Session().Detach();
  emulation_.Start();
}

// A debugger's run stops too: Stop means the machine stands still.
void MainWindow::StopEmulation() {
  if (debugger_) debugger_->Session().Pause();
  emulation_.Stop();
  CloseReportBox();
}

void MainWindow::ReleaseDebugRun() {
  emulation_.ReleaseOutsideRun();
  CloseReportBox();
}

bool MainWindow::DebuggerRunning() const { return debugger_ && debugger_->Session().Running(); }

// The surface is the frame store behind the screen; making it anew cannot fail here.
int MainWindow::CreateScreenSurface() {
  emulation_.ClearFrames();
  screen_->ClearFrame();
  return 0;
}

void MainWindow::DrawSplash() { screen_->ShowPicture(splash_); }

// Placed at the client origin, as the box is placed relative to its owner's client area.
void MainWindow::ShowAbout() {
  AboutBox about(this);
  about.move(screen_->mapToGlobal(QPoint(0, 0)));
  about.exec();
}

void MainWindow::CloseWindow() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

}  // namespace tivaloren::qt
