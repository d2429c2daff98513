// The menu commands of the desktop programs, by state. Written once; each front end supplies the
// platform operations. The emulation thread's existence is the only record of the state.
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

  // The Speed and Screen items, and the file an Open has just loaded. The Windows program keeps
  // the Speed and Screen items inert and remembers no files: there these do nothing.
  virtual void StepSpeed(int /*steps*/) {}       // -1 slower, +1 faster
  virtual void SetScreenScale(int /*scale*/) {}  // 1, 2 or 3
  virtual void RomOpened(const std::string& /*path*/) {}
};

// What Open does while a machine runs: the Windows program ignores it; the Linux program stops the
// running machine once the user has chosen a file that can be read.
enum class OpenWhileRunning { Ignored, StopsTheMachine };

// 1, 2 or 3 for the Screen items; 0 for every other command.
int ScreenScaleOf(int command);

class EmulatorCommands {
 public:
  // Open loads into machine; the platform's emulation thread runs it.
  EmulatorCommands(HostPlatform& platform, Machine& machine,
                   OpenWhileRunning open_rule = OpenWhileRunning::Ignored)
      : platform_(platform), machine_(machine), open_rule_(open_rule) {}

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
  OpenWhileRunning open_rule_;
};

}  // namespace tivaloren::host
