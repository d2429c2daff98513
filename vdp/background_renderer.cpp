#include <algorithm>

#include "vdp/render_internal.h"
#include "vdp/renderer.h"
#include "vdp/tables.h"
#include "vdp/vdp.h"

namespace tivaloren {

namespace {

void BlitTilePlain(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  const int32_t width = rect.end_column - rect.first_column;
  uint16_t* target = &screen.FrameBuffer[row * FrameWidth + column];
  for (int32_t r = rect.first_row; r < rect.end_row; ++r, target += FrameWidth) {
    const uint8_t* codes = &screen.PatternCache[r][rect.first_column];
    for (int32_t c = 0; c < width; ++c) target[c] = Palette[codes[c]];
  }
}

#if TIVALOREN_HAVE_AVX2
// The renderer's own case, a whole cached pattern, four rows to a register: rows r and r + 1 in
// the low lane, r + 2 and r + 3 in the high one. Interleaving the looked-up low and high bytes
// lane by lane then gives rows r and r + 2, and rows r + 1 and r + 3.
TIVALOREN_AVX2 void BlitWholeTileAvx2(uint16_t* target, const uint8_t* codes) {
  constexpr size_t stride = sizeof Screen::PatternCache[0];
  const __m256i low = LoadTable(PaletteLowBytes);
  const __m256i high = LoadTable(PaletteHighBytes);
#pragma GCC unroll 2
  for (int r = 0; r < 8; r += 4) {
    const uint8_t* rows = codes + r * stride;
    const __m256i four_rows =
        _mm256_inserti128_si256(_mm256_castsi128_si256(LoadCodePair(rows, rows + stride)),
                                LoadCodePair(rows + 2 * stride, rows + 3 * stride), 1);
    const __m256i low_bytes = _mm256_shuffle_epi8(low, four_rows);
    const __m256i high_bytes = _mm256_shuffle_epi8(high, four_rows);
    const __m256i even = _mm256_unpacklo_epi8(low_bytes, high_bytes);
    const __m256i odd = _mm256_unpackhi_epi8(low_bytes, high_bytes);
    uint16_t* out = target + r * FrameWidth;
    StorePixels(out, _mm256_castsi256_si128(even));
    StorePixels(out + FrameWidth, _mm256_castsi256_si128(odd));
    StorePixels(out + 2 * FrameWidth, _mm256_extracti128_si256(even, 1));
    StorePixels(out + 3 * FrameWidth, _mm256_extracti128_si256(odd, 1));
  }
}

TIVALOREN_AVX2 void BlitTileAvx2(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  if (rect.first_row != 0 || rect.end_row != 8 || rect.end_column - rect.first_column != 8) {
    return BlitTilePlain(screen, column, row, rect);
  }
  BlitWholeTileAvx2(&screen.FrameBuffer[row * FrameWidth + column],
                    &screen.PatternCache[0][rect.first_column]);
}
#endif

#if TIVALOREN_HAVE_SIMD128
// The same in 128-bit vectors, two rows to a register: row r in the low half, r + 1 in the high one.
template <int target_stride = FrameWidth>
void BlitWholeTileSimd128(uint16_t* target, const uint8_t* codes) {
  constexpr size_t stride = sizeof Screen::PatternCache[0];
  const v128_t low = LoadTable(PaletteLowBytes);
  const v128_t high = LoadTable(PaletteHighBytes);
#pragma GCC unroll 4
  for (int r = 0; r < 8; r += 2) {
    const uint8_t* rows = codes + r * stride;
    const v128_t two_rows = wasm_v128_load64_lane(rows + stride, wasm_v128_load64_zero(rows), 1);
    const v128_t low_bytes = wasm_i8x16_swizzle(low, two_rows);
    const v128_t high_bytes = wasm_i8x16_swizzle(high, two_rows);
    uint16_t* out = target + r * target_stride;
    wasm_v128_store(out, InterleaveLow(low_bytes, high_bytes));
    wasm_v128_store(out + target_stride, InterleaveHigh(low_bytes, high_bytes));
  }
}

void BlitTileSimd128(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  if (rect.first_row != 0 || rect.end_row != 8 || rect.end_column - rect.first_column != 8) {
    return BlitTilePlain(screen, column, row, rect);
  }
  BlitWholeTileSimd128(&screen.FrameBuffer[row * FrameWidth + column],
                       &screen.PatternCache[0][rect.first_column]);
}
#endif

// Code 0 in a colour byte stands for the backdrop.
uint8_t OrBackdrop(uint8_t code, uint8_t backdrop) { return code != 0 ? code : backdrop; }

// One colour byte serves the eight patterns 8k ... 8k + 7.
void DecodePattern(Screen& screen, const uint8_t* patterns, const uint8_t* colours, uint8_t backdrop,
                   unsigned name) {
  const uint8_t colour = colours[name / 8];
  const uint64_t background = RepeatByte(OrBackdrop(colour & 0x0F, backdrop));
  const uint64_t to_foreground = background ^ RepeatByte(OrBackdrop(colour >> 4, backdrop));
  const uint8_t* bits = patterns + name * 8;
  uint8_t* cached = &screen.PatternCache[0][name * 8];
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    StoreRow(cached + r * sizeof screen.PatternCache[0], background ^ (SpreadBits[bits[r]] & to_foreground));
  }
}

#if TIVALOREN_HAVE_AVX2
// The vector path copies each tile from the pattern cache.
struct CachedTilesAvx2 {
  Screen& screen;

  TIVALOREN_AVX2 void Draw(int32_t x, int32_t y, unsigned name) const {
    BlitWholeTileAvx2(&screen.FrameBuffer[y * FrameWidth + x], &screen.PatternCache[0][name * 8]);
  }
};
#endif
#if TIVALOREN_HAVE_SIMD128
// The WebAssembly path goes a step further: each pattern, once decoded, is also turned into its 64
// frame pixels, and every tile that names it is then eight 16-byte copies. A byte lookup costs an
// engine more than it costs the processor, and most names recur across the screen.
using TilePixels = uint16_t[256][64];  // by name, row by row

struct PixelTilesSimd128 {
  Screen& screen;
  TilePixels& pixels;

  void Decoded(unsigned name) const {
    BlitWholeTileSimd128<8>(pixels[name], &screen.PatternCache[0][name * 8]);
  }
  void Draw(int32_t x, int32_t y, unsigned name) const {
    const uint16_t* source = pixels[name];
    uint16_t* target = &screen.FrameBuffer[y * FrameWidth + x];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) wasm_v128_store(target + r * FrameWidth, wasm_v128_load(source + 8 * r));
  }
};
#endif

// The plain path draws a tile straight from its pattern bytes, four pixels at a time: a pattern
// has two colours, so a row is the background with the foreground's difference under the set bits.
class PatternTiles {
 public:
  PatternTiles(const VdpChip& vdp, Screen& screen)
      : frame_(screen.FrameBuffer), patterns_(&vdp.VRAM[VdpTableBasesOf(vdp).patterns]) {
    const uint8_t* colours = &vdp.VRAM[VdpTableBasesOf(vdp).colours];
    const uint8_t backdrop = vdp.VR[7] & 0x0F;
    for (int group = 0; group < 32; ++group) {
      const uint64_t background = RepeatPixel(Palette[OrBackdrop(colours[group] & 0x0F, backdrop)]);
      const uint64_t foreground = RepeatPixel(Palette[OrBackdrop(colours[group] >> 4, backdrop)]);
      groups_[group] = {background, background ^ foreground};
    }
  }

  void Draw(int32_t x, int32_t y, unsigned name) const {
    const uint64_t background = groups_[name / 8].background;
    const uint64_t difference = groups_[name / 8].difference;
    const uint64_t rows = LoadLowFirst(patterns_ + name * 8);  // one load, row 0 in the low byte
    uint16_t* target = frame_ + y * FrameWidth + x;
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r, target += FrameWidth) {
      const PixelMasks& foreground = SpreadPixels[(rows >> (8 * r)) & 0xFF];
      StoreFourPixels(target, background ^ (foreground.left & difference));
      StoreFourPixels(target + 4, background ^ (foreground.right & difference));
    }
  }

 private:
  struct TwoColours {
    uint64_t background;
    uint64_t difference;
  };
  uint16_t* frame_;
  const uint8_t* patterns_;
  TwoColours groups_[32];  // one per colour byte
};

// Each distinct name is decoded into the pattern cache once, on its first tile, with this frame's
// tables and backdrop; a path that keeps pixels of its own makes them then.
template <typename Tiles>
void DrawScreen(const VdpChip& vdp, Screen& screen, const Tiles& tiles) {
  const VdpTableBases bases = VdpTableBasesOf(vdp);
  const uint8_t* names = &vdp.VRAM[bases.names];
  const uint8_t* patterns = &vdp.VRAM[bases.patterns];
  const uint8_t* colours = &vdp.VRAM[bases.colours];
  const uint8_t backdrop = vdp.VR[7] & 0x0F;
  bool pattern_marks[256] = {};
  for (int32_t y = 0; y < FrameHeight; y += 8) {
    for (int32_t x = 0; x < FrameWidth; x += 8) {
      const unsigned name = *names++;
      if (!pattern_marks[name]) {
        DecodePattern(screen, patterns, colours, backdrop, name);
        if constexpr (requires { tiles.Decoded(name); }) tiles.Decoded(name);
        pattern_marks[name] = true;
      }
      tiles.Draw(x, y, name);
    }
  }
}

// Flattened so that the tile copies are inlined into the loop over the screen.
[[gnu::flatten]] void DrawScreenPlain(const VdpChip& vdp, Screen& screen) {
  DrawScreen(vdp, screen, PatternTiles(vdp, screen));
}
#if TIVALOREN_HAVE_AVX2
[[gnu::flatten]] TIVALOREN_AVX2 void DrawScreenAvx2(const VdpChip& vdp, Screen& screen) {
  DrawScreen(vdp, screen, CachedTilesAvx2{screen});
}
#endif
#if TIVALOREN_HAVE_SIMD128
[[gnu::flatten]] void DrawScreenSimd128(const VdpChip& vdp, Screen& screen) {
  alignas(16) TilePixels pixels;  // 32 KB of stack; only the names this frame decodes are filled
  DrawScreen(vdp, screen, PixelTilesSimd128{screen, pixels});
}
#endif

}  // namespace

// Narrows a copy to the pixels that land inside the frame; false when none do. Worked in 64 bits
// so that no target position can overflow.
bool ClipToFrame(int32_t& column, int32_t& row, BlitRect& rect) {
  const int64_t left_cut = std::max<int64_t>(0, -int64_t{column});
  const int64_t top_cut = std::max<int64_t>(0, -int64_t{row});
  const int64_t x = column + left_cut;
  const int64_t y = row + top_cut;
  const int64_t first_column = rect.first_column + left_cut;
  const int64_t first_row = rect.first_row + top_cut;
  const int64_t end_column = std::min<int64_t>(rect.end_column, first_column + FrameWidth - x);
  const int64_t end_row = std::min<int64_t>(rect.end_row, first_row + FrameHeight - y);
  if (first_column >= end_column || first_row >= end_row) return false;
  column = static_cast<int32_t>(x);
  row = static_cast<int32_t>(y);
  rect = BlitRect{static_cast<int32_t>(first_row), static_cast<int32_t>(end_row),
                  static_cast<int32_t>(first_column), static_cast<int32_t>(end_column)};
  return true;
}

// The renderer keeps its tiles inside the frame; other callers get the same safety as the sprite
// copies, with pixels outside the frame dropped.
void BlitTile(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  BlitRect visible = rect;
  if (!ClipToFrame(column, row, visible)) return;
#if TIVALOREN_HAVE_AVX2
  if (screen.blit_path == BlitPath::Avx2) return BlitTileAvx2(screen, column, row, visible);
#elif TIVALOREN_HAVE_SIMD128
  if (screen.blit_path == BlitPath::Simd128) return BlitTileSimd128(screen, column, row, visible);
#endif
  BlitTilePlain(screen, column, row, visible);
}

void RenderFrame(const VdpChip& vdp, Screen& screen) {
#if TIVALOREN_HAVE_AVX2
  if (screen.blit_path == BlitPath::Avx2) {
    DrawScreenAvx2(vdp, screen);
  } else {
    DrawScreenPlain(vdp, screen);
  }
#elif TIVALOREN_HAVE_SIMD128
  if (screen.blit_path == BlitPath::Simd128) {
    DrawScreenSimd128(vdp, screen);
  } else {
    DrawScreenPlain(vdp, screen);
  }
#else
  DrawScreenPlain(vdp, screen);
#endif
  RenderSprites(vdp, screen);
}

}  // namespace tivaloren
