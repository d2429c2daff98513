// The main window: menu bar, screen, version box and report boxes, and the platform side of the
// shared command table. Beyond the Windows program it paces and scales the machine, marks both
// choices in the menu, opens dropped and recent files, and opens a file while a machine runs.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "host/common/emulator_commands.h"
#include "host/qt/debugger/machine_control.h"
#include "host/qt/emulation_thread.h"
#include "host/qt/recent_files.h"

class QActionGroup;
class QMenu;
class QMessageBox;

namespace tivaloren::qt {

class DebuggerWindow;
class ScreenWidget;

class MainWindow : public QMainWindow, private host::HostPlatform, private MachineControl {
  Q_OBJECT

 public:
  static const char* const kTitle;
  // The texts of the speed steps, by index of host::FramePacer::kSpeeds.
  static constexpr const char* kSpeedTexts[] = {"1/4倍", "1/2倍", "1倍", "2倍", "4倍", "8倍", "無制限"};

  MainWindow();
  ~MainWindow() override;

  // Start-up after the window is shown: a fresh surface and the splash; false when no surface.
  bool ShowFirstPicture();
  void Execute(int command) { commands_.Execute(command); }
  // The Open command with this path in place of the dialog's answer.
  void OpenWithoutDialog(const QString& path);
  bool Running() const { return EmulationRunning(); }
  const Machine& EmulatedMachine() { return emulation_.machine(); }  // for tests
  bool DebuggerRunning() const;

  // An index of host::FramePacer::kSpeeds, marked in the menu.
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

 private:
  void BuildMenus();
  void AddDebugMenu();
  void AddCommandItem(QMenu* menu, const host::MenuEntry& entry);
  void AddSpeedSteps(QMenu* speed_menu);
  void MarkScreenSize();
  void ShowRecentFiles();
  void OpenRecent(const QString& path);
  void ShowReport(quint64 id, const QString& text);
  void CloseReportBox();

  // host::HostPlatform
  bool ChooseRomFile(std::string& path) override;
  bool EmulationRunning() const override;
  void StartEmulation() override;
  void StopEmulation() override;
  int CreateScreenSurface() override;
  void DrawSplash() override;
  void ShowAbout() override;
  void CloseWindow() override;
  void StepSpeed(int steps) override;
  void SetScreenScale(int scale) override { SetScale(scale); }
  void RomOpened(const std::string& path) override;

  // MachineControl
  bool MachineRunning() const override { return EmulationRunning(); }
  void PauseMachine() override { StopEmulation(); }
  Machine& DebuggedMachine() override { return emulation_.machine(); }
  QString RomPath() const override { return rom_path_; }
  void UseProgramHost() override { emulation_.UseAsHost(); }
  void BeginDebugRun() override { emulation_.OpenForOutsideRun(); }
  void ReleaseDebugRun() override;
  void EndDebugRun() override { emulation_.EndOutsideRun(); }
  void WantVdpCopy() override { emulation_.WantVdpCopy(); }
  bool TakeVdpCopy(VdpChip& copy) override { return emulation_.TakeVdpCopy(copy); }

  EmulationThread emulation_;
  host::EmulatorCommands commands_{*this, emulation_.machine(), host::OpenWhileRunning::StopsTheMachine};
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
  // A window of its own (no parent), so the report boxes modal to this window leave it usable.
  std::unique_ptr<DebuggerWindow> debugger_;
};

}  // namespace tivaloren::qt
