// The main window: menu bar, screen, version box and report boxes, and the platform side of the
// shared command table.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>

#include "host/common/emulator_commands.h"
#include "host/qt/emulation_thread.h"

class QMessageBox;

namespace tivaloren::qt {

class ScreenWidget;

class MainWindow : public QMainWindow, private host::HostPlatform {
  Q_OBJECT

 public:
  static const char* const kTitle;

  MainWindow();
  ~MainWindow() override;

  // Start-up after the window is shown: a fresh surface and the splash; false when no surface.
  bool ShowFirstPicture();
  void Execute(int command) { commands_.Execute(command); }
  // The Open command with this path in place of the dialog's answer.
  void OpenWithoutDialog(const QString& path);
  bool Running() const { return EmulationRunning(); }
  const Machine& EmulatedMachine() { return emulation_.machine(); }  // for tests

  ScreenWidget* Screen() const { return screen_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void BuildMenus();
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

  EmulationThread emulation_;
  host::EmulatorCommands commands_{*this, emulation_.machine()};
  ScreenWidget* screen_;
  QImage splash_;
  QPointer<QMessageBox> report_box_;
  QString preset_path_;  // answers the next Open in place of the dialog
};

}  // namespace tivaloren::qt
