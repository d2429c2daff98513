#include "host/qt/main_window.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <utility>
#include <vector>

#include "host/qt/about_box.h"
#include "host/qt/screen_widget.h"
#include "machine/machine.h"

namespace tivaloren::qt {

using namespace host;

const char* const MainWindow::kTitle = "Tivaloren v0.02J";

namespace {

enum class Entry { Menu, Submenu, EndSubmenu, Item, Separator };

struct MenuEntry {
  Entry kind;
  const char* text = nullptr;
  int command = 0;
};

// The menu bar, top to bottom. It never changes: no check marks, nothing greyed.
const MenuEntry kMenuBar[] = {
    {Entry::Menu, "ファイル(&F)"},
    {Entry::Item, "開く(&O)", CommandOpen},
    {Entry::Item, "再起動(&R)", CommandRestart},
    {Entry::Item, "停止(&S)", CommandStop},
    {Entry::Separator},
    {Entry::Item, "終了(&X)", CommandExit},
    {Entry::Menu, "設定(&O)"},
    {Entry::Submenu, "速度"},
    {Entry::Item, "遅くする(&D)", CommandSpeedDown},
    {Entry::Item, "速くする(&U)", CommandSpeedUp},
    {Entry::EndSubmenu},
    {Entry::Separator},
    {Entry::Submenu, "画面"},
    {Entry::Item, "通常", CommandScreenNormal},
    {Entry::Item, "2倍", CommandScreenDouble},
    {Entry::Item, "3倍", CommandScreenTriple},
    {Entry::EndSubmenu},
    {Entry::Menu, "ヘルプ(&H)"},
    {Entry::Item, "バージョン情報(&V)", CommandAbout},
};

constexpr QPoint kWindowPosition(200, 120);

}  // namespace

MainWindow::MainWindow() : screen_(new ScreenWidget(this)), splash_(QStringLiteral(":/splash.bmp")) {
  setWindowTitle(QString::fromUtf8(kTitle));
  setWindowIcon(QIcon(QStringLiteral(":/tivaloren.ico")));
  setCentralWidget(screen_);
  BuildMenus();
  resize(sizeHint());
  move(kWindowPosition);
  connect(&emulation_, &EmulationThread::frameArrived, screen_, &ScreenWidget::ShowFrame);
  connect(&emulation_, &EmulationThread::reportArrived, this, &MainWindow::ShowReport);
}

// The thread must end before the machine's host and the window go away.
MainWindow::~MainWindow() { StopEmulation(); }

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

void MainWindow::BuildMenus() {
  std::vector<QMenu*> open_menus;
  for (const MenuEntry& entry : kMenuBar) {
    const QString text = QString::fromUtf8(entry.text);
    switch (entry.kind) {
      case Entry::Menu:
        open_menus.assign(1, menuBar()->addMenu(text));
        break;
      case Entry::Submenu:
        open_menus.push_back(open_menus.back()->addMenu(text));
        break;
      case Entry::EndSubmenu:
        open_menus.pop_back();
        break;
      case Entry::Separator:
        open_menus.back()->addSeparator();
        break;
      case Entry::Item: {
        QAction* action = open_menus.back()->addAction(text);
        action->setData(entry.command);
        action->setMenuRole(QAction::NoRole);
        connect(action, &QAction::triggered, this, [this, command = entry.command] { Execute(command); });
        break;
      }
    }
  }
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) commands_.WindowActivationChanged();
  QMainWindow::changeEvent(event);
}

// Application modal, owned by this window; the emulation thread waits until it closes.
void MainWindow::ShowReport(quint64 id, const QString& text) {
  auto* box =
      new QMessageBox(QMessageBox::Information, QString::fromUtf8(kTitle), text, QMessageBox::Ok, this);
  box->setWindowModality(Qt::ApplicationModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QDialog::finished, this, [this, id] { emulation_.CloseReport(id); });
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

void MainWindow::StartEmulation() { emulation_.Start(); }

void MainWindow::StopEmulation() {
  emulation_.Stop();
  CloseReportBox();
}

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
