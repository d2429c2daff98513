// The Windows program's menu commands, by state; the platform operations are its window's. The
// emulation thread's existence is the only record of the state. (The Linux program's commands go to
// its machine session, host/common/machine_session.h.)
#pragma once

#include <string>

#include "host/common/menu_bar.h"
#include "machine/machine.h"

namespace tivaloren::host {

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;
  // The Open File dialog: false when cancelled or failed.
  virtual bool ChooseRomFile(std::string& path) = 0;
  virtual bool EmulationRunning() const = 0;
  // Starts the emulation thread (reset, then the loop); on failure the program stays idle.
  virtual void StartEmulation() = 0;
  // Returns once the emulation thread has ended.
  virtual void StopEmulation() = 0;
  virtual int CreateScreenSurface() = 0;  // 0, or -1 when the surface cannot be made
  virtual void DrawSplash() = 0;
  virtual void ShowAbout() = 0;  // modal; the machine keeps running meanwhile
  virtual void CloseWindow() = 0;
};

// The Speed and Screen items are inert here, and Open is ignored while a machine runs.
class EmulatorCommands {
 public:
  // Open loads into machine; the platform's emulation thread runs it.
  EmulatorCommands(HostPlatform& platform, Machine& machine) : platform_(platform), machine_(machine) {}

  void Execute(int command);
  // Activation and deactivation of the main window redraw the splash while idle.
  void WindowActivationChanged();

 private:
  void Open();
  void Restart();
  void Stop();
  void Exit();
  void ShowSplashAgain();

  HostPlatform& platform_;
  Machine& machine_;
};

}  // namespace tivaloren::host
