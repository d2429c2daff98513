// The VDP's tables as pictures, read from VRAM through the registers as they stand now: the
// debugger's viewers show them and save them as PNG. Colour 0 (transparent) shows the backdrop.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

#include "vdp/vdp.h"

namespace tivaloren::qt {

// Where the registers put the tables.
struct VdpTableBases {
  uint16_t names;     // screen image table
  uint16_t patterns;  // pattern descriptor table
  uint16_t colours;   // colour table
  uint16_t sprites;   // sprite attribute list
  uint16_t sprite_patterns;
};
VdpTableBases TableBases(const VdpChip& vdp);

// One entry of the sprite attribute list.
struct SpriteEntry {
  int y;
  int x;  // early clock applied
  int name;
  int colour;
  bool early_clock;
};
// The sprites the VDP draws: up to 32, ending before the first whose Y is D0.
std::vector<SpriteEntry> SpriteList(const VdpChip& vdp);

// The 256 patterns in 32 columns and 8 rows, each in the colours of its colour-table entry.
QImage PatternTableImage(const VdpChip& vdp);
// The screen as tiles: the 32x24 names drawn with their patterns, without sprites.
QImage NameTableImage(const VdpChip& vdp);
// The 32 colour-table entries side by side, each foreground above background, 8x8 swatches.
QImage ColourTableImage(const VdpChip& vdp);
// Each listed sprite's pattern in its colour, 8 to a row, at its size (8 or 16) unmagnified.
QImage SpriteTableImage(const VdpChip& vdp);

}  // namespace tivaloren::qt
