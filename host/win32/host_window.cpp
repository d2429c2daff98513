// The main window's procedure and the commands of its menu, carried out by the shared command logic
// over the Win32 operations.
// clang-format off
#include <windows.h>  // before commdlg.h, which builds on it
#include <commdlg.h>
// clang-format on

#include <cstddef>
#include <string>

#include "host/common/emulator_commands.h"
#include "host/win32/win32_host.h"

namespace tivaloren::win32 {

HINSTANCE Instance = nullptr;
HWND MainWindow = nullptr;

namespace {

// The request in its pre-Windows 2000 layout, which every version accepts: 76 bytes in the 32-bit
// program. Its pointers are wider in the 64-bit build, so there the same layout is larger: the size is
// taken up to the last field of that layout in each build (what OPENFILENAME_SIZE_VERSION_400A means).
constexpr DWORD OpenFileRequestSize =
    offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName);
#ifndef _WIN64
static_assert(OpenFileRequestSize == 76);
#endif

constexpr DWORD RomPathCapacity = 256;  // a path of at most 255 characters

// No filter, no initial name or folder, no flags: the system's defaults, all files shown.
bool ChooseRomFileByDialog(std::string& path) {
  char file[RomPathCapacity] = "";
  OPENFILENAMEA request{};
  request.lStructSize = OpenFileRequestSize;
  request.hwndOwner = MainWindow;
  request.hInstance = Instance;
  request.lpstrFile = file;
  request.nMaxFile = RomPathCapacity;
  if (!GetOpenFileNameA(&request)) return false;
  path = file;
  return true;
}

class Win32Platform final : public host::HostPlatform {
 public:
  bool ChooseRomFile(std::string& path) override { return ChooseRomFileByDialog(path); }
  bool EmulationRunning() const override { return win32::EmulationRunning(); }
  void StartEmulation() override { win32::StartEmulation(); }
  void StopEmulation() override { win32::StopEmulation(); }
  int CreateScreenSurface() override { return win32::CreateScreenSurface(); }
  void DrawSplash() override { win32::DrawSplash(MainWindow); }
  void ShowAbout() override { ShowAboutBox(MainWindow); }
  void CloseWindow() override { PostMessageA(MainWindow, WM_CLOSE, 0, 0); }
};

host::EmulatorCommands& Commands() {
  static Win32Platform platform;
  static host::EmulatorCommands commands(platform, EmulatedMachine());
  return commands;
}

}  // namespace

// The window is activated inside CreateWindowExA, and activation draws the splash into the main
// window, so its handle is recorded at the first message. Nothing erases the background: the
// picture changes only when a frame or the splash is drawn.
LRESULT CALLBACK HostWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      if (MainWindow == nullptr) MainWindow = window;
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      Commands().WindowActivationChanged();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      Commands().Execute(LOWORD(wparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace tivaloren::win32
