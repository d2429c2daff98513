// The renderers: the pattern screen and the sprites, drawn into a Screen's frame at each vertical blank.
#pragma once

#include <cstdint>

#include "vdp/blit_paths.h"
#include "vdp/vdp.h"

namespace tivaloren {

inline constexpr int FrameWidth = 256;
inline constexpr int FrameHeight = 192;

// The picture of one machine and the renderers' working buffers.
struct Screen {
  // RGB555, row-major from the top: pixel (x, y) is element y * 256 + x.
  uint16_t FrameBuffer[FrameWidth * FrameHeight];
  // Colour codes of all 256 patterns side by side: row r, position pattern * 8 + column.
  uint8_t PatternCache[8][2048];
  uint8_t SpriteBuffer[16 * 16];
  BlitPath blit_path;  // how the copies into FrameBuffer are made

  friend bool operator==(const Screen&, const Screen&) = default;
};

// A source rectangle; both ends exclusive.
struct BlitRect {
  int32_t first_row;
  int32_t end_row;
  int32_t first_column;
  int32_t end_column;
};

// background_renderer.cpp: the frame of the VDP's present tables, sprites included.
void RenderFrame(const VdpChip& vdp, Screen& screen);
void BlitTile(Screen& screen, int32_t column, int32_t row, const BlitRect& rect);

// palette.cpp
extern const uint16_t Palette[16];

// sprite_renderer.cpp
void RenderSprites(const VdpChip& vdp, Screen& screen);
void BlitSprite(Screen& screen, int32_t column, int32_t row, const BlitRect& rect);
void BlitSpriteMagnified(Screen& screen, int32_t column, int32_t row, const BlitRect& rect);

}  // namespace tivaloren
