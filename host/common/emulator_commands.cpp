#include "host/common/emulator_commands.h"

#include "shared/input_file.h"

namespace tivaloren::host {
int ScreenScaleOf(int command) {
  switch (command) {
    case CommandScreenNormal:
      return 1;
    case CommandScreenDouble:
      return 2;
    case CommandScreenTriple:
      return 3;
    default:
      return 0;
  }
}

// Unknown commands change nothing.
void EmulatorCommands::Execute(int command) {
  switch (command) {
    case CommandOpen:
      Open();
      break;
    case CommandRestart:
      Restart();
      break;
    case CommandStop:
      Stop();
      break;
    case CommandExit:
      Exit();
      break;
    case CommandAbout:
      platform_.ShowAbout();
      break;
    case CommandSpeedDown:
      platform_.StepSpeed(-1);
      break;
    case CommandSpeedUp:
      platform_.StepSpeed(+1);
      break;
    case CommandScreenNormal:
    case CommandScreenDouble:
    case CommandScreenTriple:
      platform_.SetScreenScale(ScreenScaleOf(command));
      break;
    default:
      break;
  }
}

void EmulatorCommands::WindowActivationChanged() {
  if (!platform_.EmulationRunning()) platform_.DrawSplash();
}

// Cancel and unreadable files end the command silently. The image is read only once no thread
// runs the machine; a running machine is stopped only for a file that can be opened.
void EmulatorCommands::Open() {
  const bool running = platform_.EmulationRunning();
  if (running && open_rule_ == OpenWhileRunning::Ignored) return;
  std::string path;
  if (!platform_.ChooseRomFile(path)) return;
  // Read before anything stops: a file that cannot be loaded changes nothing.
  file_io::InputFile rom;
  file_io::ReadProblem problem;
  if (!file_io::ReadInputFile(path, rom, problem)) return;
  if (running) {
    platform_.StopEmulation();
    ShowSplashAgain();
  }
  machine_.PlaceRomImage({reinterpret_cast<const uint8_t*>(rom.bytes.data()), rom.bytes.size()});
  machine_.Reset();
  platform_.RomOpened(path);
  platform_.StartEmulation();
}

// The ROM image already read is kept; the new thread resets the machine.
void EmulatorCommands::Restart() {
  if (!platform_.EmulationRunning()) return;
  platform_.StopEmulation();
  ShowSplashAgain();
  platform_.StartEmulation();
}

void EmulatorCommands::Stop() {
  if (platform_.EmulationRunning()) platform_.StopEmulation();
  ShowSplashAgain();
}

void EmulatorCommands::Exit() {
  if (platform_.EmulationRunning()) platform_.StopEmulation();
  platform_.CloseWindow();
}

// A failed re-creation is ignored here; presenting checks for a missing surface.
void EmulatorCommands::ShowSplashAgain() {
  (void)platform_.CreateScreenSurface();
  platform_.DrawSplash();
}

}  // namespace tivaloren::host
