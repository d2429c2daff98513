// The 16-bit bitmap that carries each frame to the window, and the splash shown while idle. Both are
// copied 1:1 to the client origin; nothing else paints the client area.
#include <cstring>

#include "host/win32/resource_ids.h"
#include "host/win32/win32_host.h"
#include "vdp/renderer.h"

namespace tivaloren::win32 {
namespace {

constexpr DWORD FrameBytes = FrameWidth * FrameHeight * sizeof(uint16_t);

// Replaced only while no emulation thread exists, so the thread that presents needs no lock.
HBITMAP SurfaceBitmap = nullptr;
void* SurfacePixels = nullptr;

// Top-down (negative height) 5-5-5 pixels: exactly the frame buffer's layout, copied unconverted.
BITMAPINFO SurfaceFormat() {
  BITMAPINFO format{};
  BITMAPINFOHEADER& header = format.bmiHeader;
  header.biSize = sizeof header;
  header.biWidth = FrameWidth;
  header.biHeight = -FrameHeight;
  header.biPlanes = 1;
  header.biBitCount = 16;
  header.biCompression = BI_RGB;
  header.biSizeImage = FrameBytes;
  return format;
}

void BlitToClientOrigin(HWND window, HBITMAP bitmap) {
  HDC window_dc = GetDC(window);
  if (window_dc == nullptr) return;
  HDC memory_dc = CreateCompatibleDC(window_dc);
  if (memory_dc != nullptr) {
    HGDIOBJ kept = SelectObject(memory_dc, bitmap);
    StretchBlt(window_dc, 0, 0, FrameWidth, FrameHeight, memory_dc, 0, 0, FrameWidth, FrameHeight, SRCCOPY);
    SelectObject(memory_dc, kept);
    DeleteDC(memory_dc);
  }
  ReleaseDC(window, window_dc);
}

}  // namespace

// The old surface goes first, so a failed creation leaves none.
int CreateScreenSurface() {
  if (SurfaceBitmap != nullptr) DeleteObject(SurfaceBitmap);
  SurfaceBitmap = nullptr;
  SurfacePixels = nullptr;
  HDC window_dc = GetDC(MainWindow);
  const BITMAPINFO format = SurfaceFormat();
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(window_dc, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
  ReleaseDC(MainWindow, window_dc);
  if (bitmap == nullptr || pixels == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    return -1;
  }
  SurfaceBitmap = bitmap;
  SurfacePixels = pixels;
  return 0;
}

// Without a surface (its re-creation failed) the frame is not shown.
void PresentFrame(const uint16_t* frame) {
  if (SurfacePixels == nullptr) return;
  std::memcpy(SurfacePixels, frame, FrameBytes);
  BlitToClientOrigin(MainWindow, SurfaceBitmap);
}

// The surface keeps the last frame; the splash is drawn straight from its resource.
void DrawSplash(HWND window) {
  HBITMAP splash = LoadBitmapA(Instance, MAKEINTRESOURCEA(IDB_SPLASH));
  if (splash == nullptr) return;
  BlitToClientOrigin(window, splash);
  DeleteObject(splash);
}

}  // namespace tivaloren::win32
