// The menu commands of the desktop programs, by state. Written once; each front end supplies the
// platform operations. The emulation thread's existence is the only record of the state.
#pragma once

#include <string>

#include "machine/machine.h"

namespace tivaloren::host {

enum Command : int {
  CommandRestart = 1000,
  CommandOpen = 1001,
  CommandExit = 1002,
  CommandStop = 40001,
  CommandSpeedUp = 40002,
  CommandSpeedDown = 40003,
  CommandAbout = 40004,
  CommandScreenNormal = 40006,
  CommandScreenDouble = 40007,
  CommandScreenTriple = 40008,
};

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
