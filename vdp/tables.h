// What the registers and the sprite attribute list say, decoded once: the renderers draw from it
// and the debugger's viewers show it.
#pragma once

#include <cstdint>

#include "vdp/vdp.h"

namespace tivaloren {

// Where VR2-VR6 put the tables, as the registers stand now (ports.cpp).
struct VdpTableBases {
  uint16_t names;            // screen image table (VR2)
  uint16_t colours;          // colour table (VR3)
  uint16_t patterns;         // pattern descriptor table (VR4)
  uint16_t sprites;          // sprite attribute list (VR5)
  uint16_t sprite_patterns;  // sprite descriptor table (VR6)
};
VdpTableBases VdpTableBasesOf(const VdpChip& vdp);

inline constexpr int SpriteListLength = 32;
inline constexpr uint8_t EndOfSpriteList = 0xD0;  // a Y of D0 ends the list

inline bool LargeSprites(const VdpChip& vdp) { return (vdp.VR[1] & 0x02) != 0; }      // 16x16
inline bool MagnifiedSprites(const VdpChip& vdp) { return (vdp.VR[1] & 0x01) != 0; }  // doubled

// The entries before the end of the list.
inline int SpriteCount(const uint8_t* list) {
  int count = 0;
  while (count < SpriteListLength && list[count * 4] != EndOfSpriteList) ++count;
  return count;
}

// One entry: Y, X, name and the fourth byte (early clock in bit 4, colour in bits 3-0).
struct SpriteAttributes {
  uint8_t y, x, name;
  uint8_t colour;  // 0 is transparent: nothing is drawn
  bool early_clock;
  int32_t top;             // the first frame row: Y + 1, or 0 for a Y of FF
  int32_t left;            // X, or X - 32 with the early clock
  unsigned first_pattern;  // the name; a 16x16 sprite's four patterns start at a multiple of 4
};

inline SpriteAttributes DecodeSprite(const uint8_t* entry, bool large) {
  const uint8_t attribute = entry[3];
  const bool early_clock = (attribute & 0x10) != 0;
  return {.y = entry[0],
          .x = entry[1],
          .name = entry[2],
          .colour = static_cast<uint8_t>(attribute & 0x0F),
          .early_clock = early_clock,
          .top = entry[0] == 0xFF ? 0 : entry[0] + 1,
          .left = early_clock ? entry[1] - 32 : entry[1],
          .first_pattern = large ? entry[2] & 0xFCu : entry[2]};
}

}  // namespace tivaloren
