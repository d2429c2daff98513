#include <array>

#include "vdp/render_internal.h"
#include "vdp/renderer.h"

namespace tivaloren {

// Bit 0 of the code switches blue on, bit 1 red, bit 2 green; bit 3 halves the level (31 to 15).
// Codes 0 and 8 are both black.
constexpr uint16_t Palette[16] = {
    0x0000, 0x001F, 0x7C00, 0x7C1F, 0x03E0, 0x03FF, 0x7FE0, 0x7FFF,
    0x0000, 0x000F, 0x3C00, 0x3C0F, 0x01E0, 0x01EF, 0x3DE0, 0x3DEF,
};

namespace {

constexpr std::array<uint8_t, 16> PaletteBytes(int shift) {
  std::array<uint8_t, 16> bytes{};
  for (int code = 0; code < 16; ++code) bytes[code] = static_cast<uint8_t>(Palette[code] >> shift);
  return bytes;
}

}  // namespace

alignas(16) constexpr std::array<uint8_t, 16> PaletteLowBytes = PaletteBytes(0);
alignas(16) constexpr std::array<uint8_t, 16> PaletteHighBytes = PaletteBytes(8);

}  // namespace tivaloren
