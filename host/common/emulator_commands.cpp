#include "host/common/emulator_commands.h"

#include "shared/input_file.h"

namespace tivaloren::host {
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
    default:
      break;
  }
}

void EmulatorCommands::WindowActivationChanged() {
  if (!platform_.EmulationRunning()) platform_.DrawSplash();
}

// Cancel and unreadable files end the command silently.
void EmulatorCommands::Open() {
  if (platform_.EmulationRunning()) return;
  std::string path;
  if (!platform_.ChooseRomFile(path)) return;
  file_io::InputFile rom;
  file_io::ReadProblem problem;
  if (!file_io::ReadInputFile(path, rom, problem)) return;
  machine_.PlaceRomImage({reinterpret_cast<const uint8_t*>(rom.bytes.data()), rom.bytes.size()});
  machine_.Reset();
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
