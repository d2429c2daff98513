/*
 * Produces the debugger's views of the video chip's tables as RGBA pictures and a decoded sprite
 * list. The name and pattern views go through Render, which changes the chip it is given, so each
 * hands it a private copy. The colour view and the sprite list read the caller's chip directly.
 */
#include "host/web/vdp_views.h"

#include <memory>

namespace tivaloren::web {
namespace {

constexpr int NamesPerScreen = 32 * 24;

// Repeating the top bits at the bottom spans the full range: 31 gives 248 | 7 = 255, and 16 gives
// 128 | 4 = 132.
uint8_t Widen(unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

void PutPixel(VdpPicture& picture, int x, int y, uint16_t rgb555) {
  uint8_t* pixel = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
  pixel[0] = Widen((rgb555 >> 10) & 31);
  pixel[1] = Widen((rgb555 >> 5) & 31);
  pixel[2] = Widen(rgb555 & 31);
  pixel[3] = 255;
}

// The top rows of what the renderer draws for this chip, sprites hidden.
VdpPicture Render(VdpChip& vdp, const Screen& screen, int rows) {
  // Ending the list at its first entry hides every sprite. Done after the caller's own VRAM
  // changes, so the mark survives where the tables overlap.
  vdp.VRAM[VdpTableBasesOf(vdp).sprites] = EndOfSpriteList;
  // The renderer draws into this copy, so the screen on show keeps its frame.
  auto scratch = std::make_unique<Screen>(screen);
  RenderFrame(vdp, *scratch);
  VdpPicture picture{FrameWidth, rows, std::vector<uint8_t>(static_cast<size_t>(FrameWidth) * rows * 4)};
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < FrameWidth; ++x) PutPixel(picture, x, y, scratch->FrameBuffer[y * FrameWidth + x]);
  }
  return picture;
}

}  // namespace

VdpPicture NameTablePicture(const VdpChip& vdp, const Screen& screen) {
  auto copy = std::make_unique<VdpChip>(vdp);
  return Render(*copy, screen, FrameHeight);
}

VdpPicture PatternTablePicture(const VdpChip& vdp, const Screen& screen) {
  auto copy = std::make_unique<VdpChip>(vdp);
  // The cast keeps the low 8 bits, so names run 0 to 255 three times, once per 8 rows of tiles.
  for (int i = 0; i < NamesPerScreen; ++i)
    copy->VRAM[(VdpTableBasesOf(*copy).names + i) & (VramSize - 1)] = static_cast<uint8_t>(i);
  // 64 lines are 8 rows of 32 tiles, the first run of names; pattern 33 lands at x 8, y 8.
  return Render(*copy, screen, 64);
}

VdpPicture ColourTablePicture(const VdpChip& vdp) {
  VdpPicture picture{32 * 8, 16, std::vector<uint8_t>(32 * 8 * 16 * 4)};
  const unsigned backdrop = vdp.VR[7] & 15;
  for (int entry = 0; entry < 32; ++entry) {
    const uint8_t colours = vdp.VRAM[(VdpTableBasesOf(vdp).colours + entry) & (VramSize - 1)];
    // Colour 0 gives way to the backdrop: with entry >F0 and backdrop 7, foreground is 15 and
    // background 7.
    const unsigned foreground = colours >> 4 ? colours >> 4 : backdrop;
    const unsigned background = colours & 15 ? colours & 15 : backdrop;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x)
        PutPixel(picture, entry * 8 + x, y, Palette[y < 8 ? foreground : background]);
    }
  }
  return picture;
}

std::vector<SpriteAttributes> SpriteList(const VdpChip& vdp) {
  const uint8_t* list =
      &vdp.VRAM[VdpTableBasesOf(vdp).sprites];  // as the renderer reads it; it ends below >4000
  const bool large = LargeSprites(vdp);
  const int count = SpriteCount(list);
  std::vector<SpriteAttributes> sprites;
  sprites.reserve(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) sprites.push_back(DecodeSprite(list + 4 * n, large));
  return sprites;
}

}  // namespace tivaloren::web
