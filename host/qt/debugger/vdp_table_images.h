// The VDP's tables as pictures, read from VRAM through the registers as they stand now: the
// debugger's viewers show them and save them as PNG. Colour 0 (transparent) shows the backdrop.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

#include "vdp/tables.h"
#include "vdp/vdp.h"

namespace tivaloren::qt {

// The entries of the sprite attribute list the VDP reads, decoded as the sprite renderer decodes
// them (the table bases too come from the core: VdpTableBasesOf).
std::vector<SpriteAttributes> SpriteList(const VdpChip& vdp);

// The 256 patterns in 32 columns and 8 rows, each in the colours of its colour-table entry.
QImage PatternTableImage(const VdpChip& vdp);
// The screen as tiles: the 32x24 names drawn with their patterns, without sprites.
QImage NameTableImage(const VdpChip& vdp);
// The 32 colour-table entries side by side, each foreground above background, 8x8 swatches.
QImage ColourTableImage(const VdpChip& vdp);
// Each listed sprite's pattern in its colour, 8 to a row, at its size (8 or 16) unmagnified.
QImage SpriteTableImage(const VdpChip& vdp);

}  // namespace tivaloren::qt
