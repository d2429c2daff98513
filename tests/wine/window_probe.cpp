// Looks at the Windows program from inside the same Wine prefix, for the UI test.
//   client           client origin and size of the main window on the screen: X Y W H
//   frame            the main window's rectangle and style: X Y W H STYLE
//   report CAPTION   the visible report box with that caption: its handle, then OWNER=main or
//                    OWNER=other, then the texts of its static controls, one a line; fails when none
//   menu             succeeds while a popup menu is shown
//   foreground       succeeds while the main window is the foreground window
//   post COMMAND [N] posts the menu command to the main window N times (1), as the menu would
//   responsive       succeeds when the main window answers a message within 2 s
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char MainClass[] = "TivalorenClass";

HWND MainWindow() { return FindWindowA(MainClass, nullptr); }

int Client(HWND main) {
  RECT client;
  POINT origin = {0, 0};
  GetClientRect(main, &client);
  ClientToScreen(main, &origin);
  std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
  return 0;
}

int Frame(HWND main) {
  RECT frame;
  GetWindowRect(main, &frame);
  std::printf("%ld %ld %ld %ld %08lX\n", frame.left, frame.top, frame.right - frame.left,
              frame.bottom - frame.top, static_cast<unsigned long>(GetWindowLongA(main, GWL_STYLE)));
  return 0;
}

BOOL CALLBACK PrintStaticText(HWND control, LPARAM) {
  char class_name[32];
  char text[256];
  DWORD_PTR length = 0;
  if (GetClassNameA(control, class_name, sizeof class_name) == 0 || lstrcmpiA(class_name, "Static") != 0)
    return TRUE;
  if (SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000,
                          &length) == 0 ||
      length == 0)
    return TRUE;
  std::printf("%s\n", text);
  return TRUE;
}

int Report(HWND main, const char* caption) {
  HWND box = FindWindowA("#32770", caption);
  if (box == nullptr || !IsWindowVisible(box)) return 1;
  std::printf("%p\nOWNER=%s\n", static_cast<void*>(box), GetWindow(box, GW_OWNER) == main ? "main" : "other");
  EnumChildWindows(box, PrintStaticText, 0);
  return 0;
}

int Menu() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? 0 : 1;
}

int Post(HWND main, WPARAM command, int count) {
  for (int i = 0; i < count; ++i)
    if (PostMessageA(main, WM_COMMAND, command, 0) == 0) return 1;
  return 0;
}

int Responsive(HWND main) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* command = argv[1];
  if (std::strcmp(command, "menu") == 0) return Menu();
  HWND main = MainWindow();
  if (main == nullptr) return 1;
  if (std::strcmp(command, "client") == 0) return Client(main);
  if (std::strcmp(command, "frame") == 0) return Frame(main);
  if (std::strcmp(command, "responsive") == 0) return Responsive(main);
  if (std::strcmp(command, "foreground") == 0) return GetForegroundWindow() == main ? 0 : 1;
  if (argc < 3) return 2;
  if (std::strcmp(command, "report") == 0) return Report(main, argv[2]);
  if (std::strcmp(command, "post") == 0)
    return Post(main, std::strtoul(argv[2], nullptr, 10), argc > 3 ? std::atoi(argv[3]) : 1);
  return 2;
}
