// What the parts of the Windows program share: the process's instance and its main window.
#pragma once

#include <windows.h>

#include <cstdint>

#include "machine/machine.h"
#include "tivaloren_version.h"

namespace tivaloren::win32 {

inline constexpr char WindowClassName[] = "TivalorenClass";
inline constexpr const char* WindowTitle = version::WindowTitle;  // also the caption of every report box

// Written by the UI thread before any emulation thread exists, then only read.
extern HINSTANCE Instance;
extern HWND MainWindow;

// host_window.cpp
LRESULT CALLBACK HostWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// about_box.cpp
INT_PTR CALLBACK AboutBox(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void ShowAboutBox(HWND owner);

// screen_surface.cpp
int CreateScreenSurface();  // 0, or -1 when the surface cannot be made
void DrawSplash(HWND window);
void PresentFrame(const uint16_t* frame);  // emulation thread

// emulation_thread.cpp
// The one machine of the program, run by the emulation thread.
Machine& EmulatedMachine();
bool EmulationRunning();
void StartEmulation();
void StopEmulation();  // returns once the thread has ended

}  // namespace tivaloren::win32
