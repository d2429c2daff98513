// The VDP's tables as pictures for the debugger panel, drawn by the core's own renderer from a copy
// of the chip with its VRAM changed just enough to show one table, so no decoding rule is written
// twice. Pictures are RGBA, as the page's canvases take them.
#pragma once

#include <cstdint>
#include <vector>

#include "vdp/renderer.h"
#include "vdp/tables.h"
#include "vdp/vdp.h"

namespace tivaloren::web {

struct VdpPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The screen as tiles: the frame without sprites.
VdpPicture NameTablePicture(const VdpChip& vdp, const Screen& screen);
// The 256 patterns in 32 columns and 8 rows, each in the colours of its colour-table entry (the copy
// names them in order, so a screen image table that overlaps the patterns shows them changed).
VdpPicture PatternTablePicture(const VdpChip& vdp, const Screen& screen);
// The 32 colour-table entries side by side, each foreground above background, 8x8 swatches.
VdpPicture ColourTablePicture(const VdpChip& vdp);

// The sprite attribute list's entries before its end, decoded as the sprite renderer decodes them.
std::vector<SpriteAttributes> SpriteList(const VdpChip& vdp);

}  // namespace tivaloren::web
