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

namespace {

// Each code's pixel (zero for the transparent code 0) and its mask, `copies` times in a row.
template <typename Pair, size_t copies>
constexpr std::array<Pair, 256> PairTable() {
  std::array<Pair, 256> table{};
  for (unsigned index = 0; index < 256; ++index) {
    std::array<uint16_t, 2 * copies> pixels{};
    std::array<uint16_t, 2 * copies> keep{};
    for (size_t i = 0; i < 2 * copies; ++i) {
      const unsigned code = i < copies ? index & 0x0F : index >> 4;
      pixels[i] = code != 0 ? Palette[code] : 0x0000;
      keep[i] = code != 0 ? 0x0000 : 0xFFFF;
    }
    using Word = decltype(Pair::pixels);
    table[index] = {InMemoryOrder<Word>(pixels), InMemoryOrder<Word>(keep)};
  }
  return table;
}

}  // namespace

constexpr std::array<SpritePixelPair, 256> SpritePairs = PairTable<SpritePixelPair, 1>();
constexpr std::array<MagnifiedPixelPair, 256> MagnifiedSpritePairs = PairTable<MagnifiedPixelPair, 2>();

}  // namespace tivaloren
