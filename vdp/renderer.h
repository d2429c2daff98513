// The renderers: the pattern screen and the sprites, drawn into the FrameBuffer at each vertical blank.
#pragma once

#include <cstdint>

namespace tivaloren {

inline constexpr int FrameWidth = 256;
inline constexpr int FrameHeight = 192;

// RGB555, row-major from the top: pixel (x, y) is element y * 256 + x.
extern uint16_t FrameBuffer[FrameWidth * FrameHeight];

// background_renderer.cpp
// Colour codes of all 256 patterns side by side: row r, position pattern * 8 + column.
extern uint8_t PatternCache[8][2048];

// A source rectangle; both ends exclusive.
struct BlitRect {
  int32_t first_row;
  int32_t end_row;
  int32_t first_column;
  int32_t end_column;
};

void RenderFrame();
void BlitTile(int32_t column, int32_t row, const BlitRect& rect);

// palette.cpp
extern const uint16_t Palette[16];

// sprite_renderer.cpp
extern uint8_t SpriteBuffer[16 * 16];
void RenderSprites();
void BlitSprite(int32_t column, int32_t row, const BlitRect& rect);
void BlitSpriteMagnified(int32_t column, int32_t row, const BlitRect& rect);

}  // namespace tivaloren
