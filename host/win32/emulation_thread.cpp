// The emulation thread: its start, its end, and the machine's way out to the window (reports, frames,
// the yield once per scanline).
//
// The thread is never terminated by force: that can leave it holding the window's device context or
// a lock inside the window system. Stopping asks the loop to end at the next instruction boundary and
// waits. The thread may be inside a report box (owned by the main window, so its creation and
// destruction send messages to this thread) or about to open one; so while waiting, this thread
// handles sent messages and closes any report box the emulation thread shows.
#include "host/win32/win32_host.h"
#include "machine/host_interface.h"
#include "machine/machine.h"

namespace tivaloren::win32 {
namespace {

constexpr DWORD ReportBoxPollMs = 10;

HANDLE EmulationThread = nullptr;
DWORD EmulationThreadId = 0;
RunControl Control;

class ThreadHost final : public MachineHost {
 public:
  // A stopping run shows nothing more; a box opened anyway is closed by StopEmulation.
  void ReportMessage(const char* text) override {
    if (Control.stop_requested.load()) return;
    MessageBoxA(MainWindow, text, WindowTitle, MB_ICONINFORMATION);
  }
  void PresentFrame(const uint16_t* frame) override { win32::PresentFrame(frame); }
  void YieldTimeSlice() override { Sleep(0); }
};

// Never destroyed: when the main window is closed while the machine runs, the thread goes on until
// the process ends, which is after the static destructors have run.
ThreadHost& Host() {
  static ThreadHost* const host = new ThreadHost;
  return *host;
}

DWORD WINAPI EmulationThreadMain(LPVOID) {
  EmulatedMachine().ResetAndRun(Control);
  return 0;
}

// A report box is the dialog-class window of the emulation thread; IDOK closes it as its button does.
BOOL CALLBACK CloseIfReportBox(HWND window, LPARAM) {
  char class_name[16];
  if (GetClassNameA(window, class_name, sizeof class_name) != 0 && lstrcmpA(class_name, "#32770") == 0)
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return TRUE;
}

// Posted messages, input included, stay queued until the command that stops has ended, so no command
// runs inside another.
void WaitForThreadEnd() {
  for (;;) {
    EnumThreadWindows(EmulationThreadId, CloseIfReportBox, 0);
    const DWORD woke = MsgWaitForMultipleObjects(1, &EmulationThread, FALSE, ReportBoxPollMs, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return;
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // handles sent messages
  }
}

}  // namespace

// Never destroyed, for the same reason as the host.
Machine& EmulatedMachine() {
  static Machine* const machine = new Machine;
  return *machine;
}

bool EmulationRunning() { return EmulationThread != nullptr; }

// On failure the handle stays null and the program idle.
void StartEmulation() {
  EmulatedMachine().SetHost(&Host());
  Control.ClearForNewRun();
  EmulationThread = CreateThread(nullptr, 0, EmulationThreadMain, nullptr, 0, &EmulationThreadId);
}

void StopEmulation() {
  if (EmulationThread == nullptr) return;
  Control.stop_requested = true;
  WaitForThreadEnd();
  CloseHandle(EmulationThread);
  EmulationThread = nullptr;
  EmulationThreadId = 0;
}

}  // namespace tivaloren::win32
