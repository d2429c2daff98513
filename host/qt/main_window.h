// The main window: menu bar, screen, version box and report boxes, and the platform side of the
// machine session (the one owner of the machine, shared with the debugger window). Beyond the
// Windows program it paces and scales the machine, marks both choices in the menu, opens dropped and
// recent files and assembler sources, opens a file while a machine runs, says why a file cannot be
// opened, and lists a source's assembly errors.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "host/common/machine_session.h"
#include "host/common/menu_bar.h"
#include "host/qt/debugger/machine_control.h"
#include "host/qt/emulation_thread.h"
#include "host/qt/recent_files.h"

class QActionGroup;
class QDockWidget;
class QListWidget;
class QMenu;
class QMessageBox;
class QPlainTextEdit;

namespace tivaloren::qt {

class DebuggerWindow;
class RewindControl;
class ScreenWidget;

class MainWindow : public QMainWindow, private host::SessionPlatform, private MachineControl {
  Q_OBJECT

 public:
  static const char* const Title;
  // The texts of the speed steps, by index of host::FramePacer::Speeds.
  static constexpr const char* SpeedTexts[] = {"1/4倍", "1/2倍", "1倍", "2倍", "4倍", "8倍", "無制限"};

  MainWindow();
  ~MainWindow() override;

  // Start-up after the window is shown: a fresh surface and the splash; false when no surface.
  bool ShowFirstPicture();
  void Execute(int command);
  // The Open command with this path in place of the dialog's answer.
  void OpenWithoutDialog(const QString& path);
  bool Running() const { return session_.State() == host::SessionState::Running; }
  const Machine& EmulatedMachine() { return emulation_.machine(); }  // for tests
  // The thread's signals, for a front end beside the window (the debug adapter hears reports).
  EmulationThread& Emulation() { return emulation_; }
  bool DebuggerRunning() const { return session_.DebuggerRunning(); }
  host::MachineSession& Session() override { return session_; }
  // The assembly errors of the program's source, and the source text around a chosen one.
  QListWidget* ErrorList() const { return error_list_; }
  QPlainTextEdit* ErrorSource() const { return error_source_; }
  // How often the program's files are looked at for a change on disk.
  static constexpr int InputLookMs = 300;

  // An index of host::FramePacer::Speeds, marked in the menu.
  void SetSpeed(int index);
  int SpeedIndex() const { return emulation_.SpeedIndex(); }
  // 1 to 3: the picture's magnification; the window is fitted to it.
  void SetScale(int scale);

  ScreenWidget* Screen() const { return screen_; }
  QMenu* FileMenu() const { return file_menu_; }
  QMenu* DebugMenu() const { return debug_menu_; }
  // Shows the debugger window, made on first use.
  DebuggerWindow* OpenDebugger();

 signals:
  // The user closed the window: the program ends, whatever other windows are open.
  void closed();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  void AddDebugMenu();
  void AddCommandItem(QMenu* menu, const host::MenuEntry& entry);
  void AddSpeedSteps(QMenu* speed_menu);
  void MarkScreenSize();
  void ShowStatus(const QString& message);
  void ShowRecentFiles();
  void OpenRecent(const QString& path);
  void ShowReport(quint64 id, const QString& text);
  void CloseReportBox();
  void AddErrorDock();
  void ShowErrorSource();
  bool ChooseFile(QString& path);
  void ShowAbout();
  void CreateScreenSurface();
  void DrawSplash();
  void Exit();

  // host::SessionPlatform
  bool StartThread(void (*body)(void*), void* argument) override {
    return emulation_.StartThread(body, argument);
  }
  void WaitForThreadEnd() override;
  MachineHost& Host() override { return emulation_.Host(); }
  // A box left by the run before answers nobody: the machine that waited on it has gone on.
  void RunStarting() override {
    CloseReportBox();
    emulation_.RunStarting();
  }
  void StateChanged() override;
  void ShowProblem(const std::string& text, const std::vector<assembler::Diagnostic>& errors) override;
  void ProgramLoaded(const std::string& path, const std::vector<std::string>& notices, bool rebuilt) override;

  // MachineControl
  void WantMachineCopy() override { emulation_.WantMachineCopy(); }
  bool TakeMachineCopy(Machine& copy) override { return emulation_.TakeMachineCopy(copy); }

  EmulationThread emulation_;
  host::MachineSession session_;  // after the thread, which it ends when it goes
  ScreenWidget* screen_;
  QImage splash_;
  QPointer<QMessageBox> report_box_;
  QString preset_path_;  // answers the next Open in place of the dialog
  RecentFiles recent_files_;
  QMenu* file_menu_ = nullptr;
  QAction* recent_separator_ = nullptr;
  QList<QAction*> recent_actions_;
  QActionGroup* speed_steps_ = nullptr;
  QActionGroup* screen_sizes_ = nullptr;
  QMenu* debug_menu_ = nullptr;
  QString rom_path_;
  QTimer* poll_timer_ = nullptr;
  RewindControl* rewind_ = nullptr;
  QTimer* input_timer_ = nullptr;
  QDockWidget* error_dock_ = nullptr;
  QListWidget* error_list_ = nullptr;
  QPlainTextEdit* error_source_ = nullptr;
  QPointer<QMessageBox> problem_box_;
  // A window of its own (no parent), so the report boxes modal to this window leave it usable.
  std::unique_ptr<DebuggerWindow> debugger_;
};

}  // namespace tivaloren::qt
