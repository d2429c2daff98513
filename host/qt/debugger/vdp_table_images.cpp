#include "host/qt/debugger/vdp_table_images.h"

#include <algorithm>
#include <vector>

#include "vdp/renderer.h"

namespace tivaloren::qt {
namespace {

uint8_t Vram(const VdpChip& vdp, int address) { return vdp.VRAM[address & (VramSize - 1)]; }

// A colour code as RGB555, transparent as the backdrop.
uint16_t Rgb(const VdpChip& vdp, int code) { return Palette[code == 0 ? (vdp.VR[7] & 0x0F) : code]; }

QImage Blank(int width, int height, const VdpChip& vdp) {
  QImage image(width, height, QImage::Format_RGB555);
  image.fill(0);
  const uint16_t backdrop = Rgb(vdp, 0);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image.scanLine(y));
    std::fill(row, row + width, backdrop);
  }
  return image;
}

void Plot(QImage& image, int x, int y, uint16_t rgb) {
  reinterpret_cast<uint16_t*>(image.scanLine(y))[x] = rgb;
}

// Pattern `name` at (left, top) in the colours of its colour-table entry.
void DrawPattern(QImage& image, const VdpChip& vdp, const VdpTableBases& bases, int name, int left, int top) {
  const uint8_t colours = Vram(vdp, bases.colours + name / 8);
  const uint16_t fg = Rgb(vdp, colours >> 4);
  const uint16_t bg = Rgb(vdp, colours & 0x0F);
  for (int row = 0; row < 8; ++row) {
    const uint8_t bits = Vram(vdp, bases.patterns + name * 8 + row);
    for (int column = 0; column < 8; ++column)
      Plot(image, left + column, top + row, (bits << column) & 0x80 ? fg : bg);
  }
}

}  // namespace

std::vector<SpriteAttributes> SpriteList(const VdpChip& vdp) {
  const uint8_t* list = &vdp.VRAM[VdpTableBasesOf(vdp).sprites];
  const int count = SpriteCount(list);
  std::vector<SpriteAttributes> sprites;
  sprites.reserve(count);
  for (int n = 0; n < count; ++n) sprites.push_back(DecodeSprite(list + 4 * n, LargeSprites(vdp)));
  return sprites;
}

QImage PatternTableImage(const VdpChip& vdp) {
  const VdpTableBases bases = VdpTableBasesOf(vdp);
  QImage image = Blank(256, 64, vdp);
  for (int name = 0; name < 256; ++name)
    DrawPattern(image, vdp, bases, name, (name % 32) * 8, (name / 32) * 8);
  return image;
}

QImage NameTableImage(const VdpChip& vdp) {
  const VdpTableBases bases = VdpTableBasesOf(vdp);
  QImage image = Blank(FrameWidth, FrameHeight, vdp);
  for (int tile = 0; tile < 32 * 24; ++tile)
    DrawPattern(image, vdp, bases, Vram(vdp, bases.names + tile), (tile % 32) * 8, (tile / 32) * 8);
  return image;
}

QImage ColourTableImage(const VdpChip& vdp) {
  const uint16_t base = VdpTableBasesOf(vdp).colours;
  QImage image = Blank(256, 16, vdp);
  for (int entry = 0; entry < 32; ++entry) {
    const uint8_t colours = Vram(vdp, base + entry);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        Plot(image, entry * 8 + x, y, Rgb(vdp, y < 8 ? colours >> 4 : colours & 0x0F));
  }
  return image;
}

QImage SpriteTableImage(const VdpChip& vdp) {
  const VdpTableBases bases = VdpTableBasesOf(vdp);
  const int size = LargeSprites(vdp) ? 16 : 8;
  QImage image = Blank(8 * 16, 4 * 16, vdp);
  const std::vector<SpriteAttributes> sprites = SpriteList(vdp);
  for (size_t n = 0; n < sprites.size(); ++n) {
    const SpriteAttributes& sprite = sprites[n];
    // A 16x16 sprite's four patterns: left column, then right column.
    const int first = static_cast<int>(sprite.first_pattern);
    if (sprite.colour == 0) continue;  // transparent: nothing shows
    const uint16_t rgb = Rgb(vdp, sprite.colour);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int pattern = first + (x / 8) * 2 + y / 8;
        const uint8_t bits = Vram(vdp, bases.sprite_patterns + pattern * 8 + y % 8);
        if ((bits << (x % 8)) & 0x80) Plot(image, (n % 8) * 16 + x, (n / 8) * 16 + y, rgb);
      }
    }
  }
  return image;
}

}  // namespace tivaloren::qt
