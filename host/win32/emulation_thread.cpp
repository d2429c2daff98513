// The emulation thread as Win32 makes and ends it, and the machine's way out to the window (reports,
// frames, the yield once per scanline). Its start and stop are the shared ones of host/common.
//
// The thread is never terminated by force: that can leave it holding the window's device context or
// a lock inside the window system. Stopping asks the loop to end at the next instruction boundary and
// waits. The thread may be inside a report box (owned by the main window, so its creation and
// destruction send messages to this thread) or about to open one; so while waiting, this thread
// handles sent messages and closes any report box the emulation thread shows.
#include "host/common/emulation_thread.h"

#include "host/win32/win32_host.h"

namespace tivaloren::win32 {
namespace {

constexpr DWORD ReportBoxPollMs = 10;

// A report box is the dialog-class window of the emulation thread; IDOK closes it as its button does.
BOOL CALLBACK CloseIfReportBox(HWND window, LPARAM) {
  char class_name[16];
  if (GetClassNameA(window, class_name, sizeof class_name) != 0 && lstrcmpA(class_name, "#32770") == 0)
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return TRUE;
}

class Win32ThreadPlatform final : public host::ThreadPlatform {
 public:
  // On failure the handle stays null.
  bool StartThread(void (*body)(void*), void* argument) override {
    body_ = body;
    argument_ = argument;
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, &thread_id_);
    return thread_ != nullptr;
  }

  // Posted messages, input included, stay queued until the command that stops has ended, so no
  // command runs inside another.
  void WaitForThreadEnd() override {
    for (;;) {
      EnumThreadWindows(thread_id_, CloseIfReportBox, 0);
      const DWORD woke = MsgWaitForMultipleObjects(1, &thread_, FALSE, ReportBoxPollMs, QS_SENDMESSAGE);
      if (woke == WAIT_OBJECT_0) break;
      MSG message;
      PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // handles sent messages
    }
    CloseHandle(thread_);
    thread_ = nullptr;
    thread_id_ = 0;
  }

 private:
  static DWORD WINAPI ThreadMain(LPVOID self) {
    auto* platform = static_cast<Win32ThreadPlatform*>(self);
    platform->body_(platform->argument_);
    return 0;
  }

  void (*body_)(void*) = nullptr;
  void* argument_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD thread_id_ = 0;
};

class ThreadHost final : public MachineHost {
 public:
  explicit ThreadHost(const host::EmulationThread& thread) : thread_(thread) {}

  // A stopping run shows nothing more; a box opened anyway is closed by the stop.
  void ReportMessage(const char* text) override {
    if (thread_.StopRequested()) return;
    MessageBoxA(MainWindow, text, WindowTitle, MB_ICONINFORMATION);
  }
  void PresentFrame(const uint16_t* frame) override { win32::PresentFrame(frame); }
  void YieldTimeSlice() override { Sleep(0); }

 private:
  const host::EmulationThread& thread_;
};

struct Emulation {
  Win32ThreadPlatform platform;
  ThreadHost host{thread};
  host::EmulationThread thread{platform, host, EmulatedMachine()};
};

// Never destroyed: when the main window is closed while the machine runs, the thread goes on until
// the process ends, which is after the static destructors have run.
Emulation& TheEmulation() {
  static Emulation* const emulation = new Emulation;
  return *emulation;
}

}  // namespace

// Never destroyed, for the same reason as the emulation.
Machine& EmulatedMachine() {
  static Machine* const machine = new Machine;
  return *machine;
}

bool EmulationRunning() { return TheEmulation().thread.Running(); }

// On failure the program stays idle.
void StartEmulation() { (void)TheEmulation().thread.Start(); }

void StopEmulation() { TheEmulation().thread.Stop(); }

}  // namespace tivaloren::win32
