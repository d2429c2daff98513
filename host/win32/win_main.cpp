// Process entry: the window class, the main window, the first picture and the message loop.
#include "host/common/main_window_place.h"
#include "host/win32/resource_ids.h"
#include "host/win32/win32_host.h"

namespace tivaloren::win32 {
namespace {

constexpr DWORD MainWindowStyle = WS_POPUP | WS_VISIBLE | WS_OVERLAPPEDWINDOW;  // 90CF0000
constexpr int MainWindowWidth = 264;
constexpr int MainWindowHeight = 238;

bool RegisterHostClass() {
  WNDCLASSA host_class{};
  host_class.lpfnWndProc = HostWindow;
  host_class.hInstance = Instance;
  host_class.hIcon = LoadIconA(Instance, MAKEINTRESOURCEA(IDI_PROGRAM));
  host_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  host_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  host_class.lpszMenuName = MAKEINTRESOURCEA(IDR_HOST_MENU);
  host_class.lpszClassName = WindowClassName;
  return RegisterClassA(&host_class) != 0;
}

HWND CreateMainWindow() {
  return CreateWindowExA(0, WindowClassName, WindowTitle, MainWindowStyle, host::MainWindowLeft,
                         host::MainWindowTop, MainWindowWidth, MainWindowHeight, nullptr, nullptr, Instance,
                         nullptr);
}

// Waits for messages instead of polling; there is no accelerator table.
void RunMessageLoop() {
  MSG message;
  for (;;) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      WaitMessage();
      continue;
    }
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) return;  // WM_QUIT
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

int RunProgram(HINSTANCE instance, int show_command) {
  Instance = instance;
  if (!RegisterHostClass()) return 0;
  MainWindow = CreateMainWindow();
  if (MainWindow == nullptr) return 0;
  ShowWindow(MainWindow, show_command);
  UpdateWindow(MainWindow);
  if (CreateScreenSurface() != 0) return -1;
  DrawSplash(MainWindow);
  RunMessageLoop();
  return 0;
}

}  // namespace
}  // namespace tivaloren::win32

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  return tivaloren::win32::RunProgram(instance, show_command);
}
