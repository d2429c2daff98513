// The about box: OK, Enter and the caption's close button end it; Escape does not.
#include "host/win32/resource_ids.h"
#include "host/win32/win32_host.h"

namespace tivaloren::win32 {

INT_PTR CALLBACK AboutBox(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wparam) == IDOK)) EndDialog(dialog, -1);
  return 0;
}

// Modal on the UI thread; a running machine goes on presenting frames meanwhile.
void ShowAboutBox(HWND owner) {
  (void)DialogBoxParamA(Instance, MAKEINTRESOURCEA(IDD_ABOUT_BOX), owner, AboutBox, 0);
}

}  // namespace tivaloren::win32
