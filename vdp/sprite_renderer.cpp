#include <algorithm>
#include <array>
#include <cstring>

#include "vdp/render_internal.h"
#include "vdp/renderer.h"
#include "vdp/tables.h"
#include "vdp/vdp.h"

namespace tivaloren {

namespace {

constexpr int SpriteSide = 16;

// A 16x16 pattern is four 8x8 blocks, down the left half and then down the right, so that buffer
// row r takes pattern bytes r and r + 16. It covers the whole buffer; an 8x8 pattern leaves all
// but the top-left quarter clear.
void BuildSprite(uint8_t* buffer, const uint8_t* pattern, uint8_t colour, bool large) {
  const uint64_t ink = RepeatByte(colour);
  if (!large) {
    std::memset(buffer, 0, sizeof Screen::SpriteBuffer);
    for (int r = 0; r < 8; ++r) StoreRow(&buffer[r * SpriteSide], SpreadBits[pattern[r]] & ink);
    return;
  }
#pragma GCC unroll 16
  for (int r = 0; r < SpriteSide; ++r) {
    StoreRow(&buffer[r * SpriteSide], SpreadBits[pattern[r]] & ink);
    StoreRow(&buffer[r * SpriteSide + 8], SpreadBits[pattern[r + 16]] & ink);
  }
}

// The frame pixels a magnified copy covers; a source pixel can be cut in half at an edge.
struct Window {
  int32_t first_x, end_x, first_y, end_y;
};

bool VisibleWindow(int32_t column, int32_t row, const BlitRect& rect, Window& window) {
  const int64_t width = 2 * (int64_t{rect.end_column} - rect.first_column);
  const int64_t height = 2 * (int64_t{rect.end_row} - rect.first_row);
  window.first_x = std::max(column, 0);
  window.first_y = std::max(row, 0);
  window.end_x = static_cast<int32_t>(std::clamp<int64_t>(column + width, 0, FrameWidth));
  window.end_y = static_cast<int32_t>(std::clamp<int64_t>(row + height, 0, FrameHeight));
  return window.first_x < window.end_x && window.first_y < window.end_y;
}

// Any rectangle, one pixel at a time.
void BlitSpriteEachPixel(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  const int32_t width = rect.end_column - rect.first_column;
  uint16_t* target = &screen.FrameBuffer[row * FrameWidth + column];
  for (int32_t r = rect.first_row; r < rect.end_row; ++r, target += FrameWidth) {
    const uint8_t* codes = &screen.SpriteBuffer[r * SpriteSide + rect.first_column];
    for (int32_t c = 0; c < width; ++c) {
      if (codes[c] != 0) target[c] = Palette[codes[c]];
    }
  }
}

void BlitSpriteMagnifiedEachPixel(Screen& screen, int32_t column, int32_t row, const BlitRect& rect,
                                  const Window& window) {
  for (int32_t y = window.first_y; y < window.end_y; ++y) {
    const uint8_t* source =
        &screen.SpriteBuffer[(rect.first_row + (y - row) / 2) * SpriteSide + rect.first_column];
    for (int32_t x = window.first_x; x < window.end_x; ++x) {
      const uint8_t code = source[(x - column) / 2];
      if (code != 0) screen.FrameBuffer[y * FrameWidth + x] = Palette[code];
    }
  }
}

// The plain path's whole rows: the codes go two at a time through a table of pixel pairs. Eight
// codes of a buffer row become four table indices (first | second << 4), one in every other byte.
inline uint64_t CodePairs(const uint8_t* codes) {
  const uint64_t low_nibbles = LoadLowFirst(codes) & 0x0F0F0F0F0F0F0F0FULL;
  return low_nibbles | low_nibbles >> 4;
}

// A whole buffer row into one frame row, or into two (the magnified copy's pair of rows).
template <bool magnified, int frame_rows>
void BlitWholeRow(const uint8_t* codes, uint16_t* target) {
  constexpr int scale = magnified ? 2 : 1;
#pragma GCC unroll 2
  for (int half = 0; half < SpriteSide; half += 8) {
    const uint64_t pairs = CodePairs(codes + half);
    if (pairs == 0) continue;  // all transparent
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      const unsigned index = (pairs >> (16 * i)) & 0xFF;
      uint16_t* place = target + (half + 2 * i) * scale;
#pragma GCC unroll 2
      for (int r = 0; r < frame_rows; ++r, place += FrameWidth) {
        if constexpr (magnified) {
          BlendPixels(place, MagnifiedSpritePairs[index].pixels, MagnifiedSpritePairs[index].keep);
        } else {
          BlendPixels(place, SpritePairs[index].pixels, SpritePairs[index].keep);
        }
      }
    }
  }
}

// The rectangle is already clipped to the frame and holds whole rows.
void BlitSpriteRows(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  uint16_t* target = &screen.FrameBuffer[row * FrameWidth + column];
  for (int32_t r = rect.first_row; r < rect.end_row; ++r, target += FrameWidth) {
    BlitWholeRow<false, 1>(&screen.SpriteBuffer[r * SpriteSide], target);
  }
}

// Frame row y shows buffer row first_row + (y - row) / 2; the top or the bottom edge can cut a
// buffer row's pair of frame rows in half.
void BlitSpriteMagnifiedRows(Screen& screen, int32_t column, int32_t row, const BlitRect& rect,
                             const Window& window) {
  int32_t y = window.first_y;
  const uint8_t* codes = &screen.SpriteBuffer[(rect.first_row + (y - row) / 2) * SpriteSide];
  uint16_t* target = &screen.FrameBuffer[y * FrameWidth + column];
  if ((y - row) % 2 != 0) {
    BlitWholeRow<true, 1>(codes, target);
    ++y, codes += SpriteSide, target += FrameWidth;
  }
  for (; y + 1 < window.end_y; y += 2, codes += SpriteSide, target += 2 * FrameWidth) {
    BlitWholeRow<true, 2>(codes, target);
  }
  if (y < window.end_y) BlitWholeRow<true, 1>(codes, target);
}

#if TIVALOREN_HAVE_AVX2
// The vector path takes whole 16-pixel rows of the buffer whose full width lands in the frame.
// A row's 16 codes sit in both lanes; an order table places them so that interleaving the
// looked-up low and high palette bytes lane by lane gives frame pixels in memory order.
constexpr int8_t Order(int lane, int byte, bool magnified) {
  return static_cast<int8_t>(magnified ? lane * 4 + byte / 8 * 8 + byte % 8 / 2 : lane * 8 + byte % 8);
}

template <bool magnified>
TIVALOREN_AVX2 __m256i LoadOrder() {
  alignas(32) static constexpr auto order = [] {
    std::array<int8_t, 32> bytes{};
    for (int i = 0; i < 32; ++i) bytes[i] = Order(i / 16, i % 16, magnified);
    return bytes;
  }();
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(order.data()));
}

// The palette tables with code 0 giving 0: transparent pixels come out as zero.
struct SpriteTables {
  __m256i low;
  __m256i high;
};

TIVALOREN_AVX2 SpriteTables LoadSpriteTables() {
  const __m256i not_code_0 = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  return {_mm256_and_si256(LoadTable(PaletteLowBytes), not_code_0),
          _mm256_and_si256(LoadTable(PaletteHighBytes), not_code_0)};
}

// Sixteen codes in both lanes and the mask of the transparent ones; false when all are.
TIVALOREN_AVX2 bool LoadSpriteRow(const uint8_t* codes, __m256i& row, __m256i& clear) {
  row = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)));
  clear = _mm256_cmpeq_epi8(row, _mm256_setzero_si256());
  return _mm256_movemask_epi8(clear) != -1;
}

// Up to 32 frame pixels to write (zero where transparent) and masks of those that stay.
struct SpritePixels {
  __m256i first, second;
  __m256i keep_first, keep_second;
};

TIVALOREN_AVX2 SpritePixels LookUpSprite(__m256i row, __m256i clear, __m256i order,
                                         const SpriteTables& tables) {
  const __m256i codes = _mm256_shuffle_epi8(row, order);
  const __m256i keep = _mm256_shuffle_epi8(clear, order);
  const __m256i low_bytes = _mm256_shuffle_epi8(tables.low, codes);
  const __m256i high_bytes = _mm256_shuffle_epi8(tables.high, codes);
  return {_mm256_unpacklo_epi8(low_bytes, high_bytes), _mm256_unpackhi_epi8(low_bytes, high_bytes),
          _mm256_unpacklo_epi8(keep, keep), _mm256_unpackhi_epi8(keep, keep)};
}

TIVALOREN_AVX2 void Blend(uint16_t* target, __m256i pixels, __m256i keep) {
  __m256i* place = reinterpret_cast<__m256i*>(target);
  _mm256_storeu_si256(place, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(place), keep), pixels));
}

// The rectangle is already clipped to the frame.
TIVALOREN_AVX2 void BlitSpriteAvx2(Screen& screen, int32_t column, int32_t row, const BlitRect rect) {
  const SpriteTables tables = LoadSpriteTables();
  const __m256i order = LoadOrder<false>();
  uint16_t* target = &screen.FrameBuffer[row * FrameWidth + column];
  for (int32_t r = rect.first_row; r < rect.end_row; ++r, target += FrameWidth) {
    __m256i codes, clear;
    if (!LoadSpriteRow(&screen.SpriteBuffer[r * SpriteSide + rect.first_column], codes, clear)) continue;
    const SpritePixels pixels = LookUpSprite(codes, clear, order, tables);
    Blend(target, pixels.first, pixels.keep_first);
  }
}

// One source row into one frame row, or into two when both lie inside the frame.
template <bool both_rows>
TIVALOREN_AVX2 void MagnifyRow(const uint8_t* codes, uint16_t* target, __m256i order,
                               const SpriteTables& tables) {
  __m256i row, clear;
  if (!LoadSpriteRow(codes, row, clear)) return;
  const SpritePixels pixels = LookUpSprite(row, clear, order, tables);
  Blend(target, pixels.first, pixels.keep_first);
  Blend(target + 16, pixels.second, pixels.keep_second);
  if (!both_rows) return;
  Blend(target + FrameWidth, pixels.first, pixels.keep_first);
  Blend(target + FrameWidth + 16, pixels.second, pixels.keep_second);
}

// Frame row y shows source row first_row + (y - row) / 2; the top or the bottom edge can cut a
// source row's pair of frame rows in half.
TIVALOREN_AVX2 void BlitSpriteMagnifiedAvx2(Screen& screen, int32_t column, int32_t row, const BlitRect rect,
                                            const Window window) {
  const SpriteTables tables = LoadSpriteTables();
  const __m256i order = LoadOrder<true>();
  int32_t y = window.first_y;
  const uint8_t* codes =
      &screen.SpriteBuffer[(rect.first_row + (y - row) / 2) * SpriteSide + rect.first_column];
  uint16_t* target = &screen.FrameBuffer[y * FrameWidth + column];
  if ((y - row) % 2 != 0) {
    MagnifyRow<false>(codes, target, order, tables);
    ++y, codes += SpriteSide, target += FrameWidth;
  }
  for (; y + 1 < window.end_y; y += 2, codes += SpriteSide, target += 2 * FrameWidth) {
    MagnifyRow<true>(codes, target, order, tables);
  }
  if (y < window.end_y) MagnifyRow<false>(codes, target, order, tables);
}
#endif

#if TIVALOREN_HAVE_SIMD128
// The same copies in 128-bit vectors: a buffer row's 16 codes in one register, the palette tables
// with code 0 giving 0 so that transparent pixels come out as zero.
struct SpriteTables {
  v128_t low;
  v128_t high;
};

SpriteTables LoadSpriteTables() {
  const v128_t not_code_0 = wasm_i8x16_make(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  return {wasm_v128_and(LoadTable(PaletteLowBytes), not_code_0),
          wasm_v128_and(LoadTable(PaletteHighBytes), not_code_0)};
}

// The low and high palette bytes of a row's codes, and the mask of its transparent ones; false
// when all are.
struct SpriteBytes {
  v128_t low;
  v128_t high;
  v128_t clear;
};

bool LookUpSpriteRow(const uint8_t* codes, const SpriteTables& tables, SpriteBytes& bytes) {
  const v128_t row = wasm_v128_load(codes);
  if (!wasm_v128_any_true(row)) return false;
  bytes = {wasm_i8x16_swizzle(tables.low, row), wasm_i8x16_swizzle(tables.high, row),
           wasm_i8x16_eq(row, wasm_i8x16_splat(0))};
  return true;
}

void Blend(uint16_t* target, v128_t pixels, v128_t keep) {
  wasm_v128_store(target, wasm_v128_or(wasm_v128_and(wasm_v128_load(target), keep), pixels));
}

// The rectangle is already clipped to the frame.
void BlitSpriteSimd128(Screen& screen, int32_t column, int32_t row, const BlitRect rect) {
  const SpriteTables tables = LoadSpriteTables();
  uint16_t* target = &screen.FrameBuffer[row * FrameWidth + column];
  for (int32_t r = rect.first_row; r < rect.end_row; ++r, target += FrameWidth) {
    SpriteBytes bytes;
    if (!LookUpSpriteRow(&screen.SpriteBuffer[r * SpriteSide + rect.first_column], tables, bytes)) continue;
    Blend(target, InterleaveLow(bytes.low, bytes.high), InterleaveLow(bytes.clear, bytes.clear));
    Blend(target + 8, InterleaveHigh(bytes.low, bytes.high), InterleaveHigh(bytes.clear, bytes.clear));
  }
}

// Each of eight pixels twice, the first four or the last four: a pixel register and its mask
// become the frame pixels of a magnified half-row.
inline v128_t DoubleLow(v128_t pixels) {
  return wasm_i16x8_shuffle(pixels, pixels, 0, 8, 1, 9, 2, 10, 3, 11);
}
inline v128_t DoubleHigh(v128_t pixels) {
  return wasm_i16x8_shuffle(pixels, pixels, 4, 12, 5, 13, 6, 14, 7, 15);
}

// Eight source pixels into sixteen frame pixels of one frame row, or of two.
template <bool both_rows>
void BlendDoubled(uint16_t* target, v128_t pixels, v128_t keep) {
  const v128_t left = DoubleLow(pixels), keep_left = DoubleLow(keep);
  const v128_t right = DoubleHigh(pixels), keep_right = DoubleHigh(keep);
  Blend(target, left, keep_left);
  Blend(target + 8, right, keep_right);
  if (!both_rows) return;
  Blend(target + FrameWidth, left, keep_left);
  Blend(target + FrameWidth + 8, right, keep_right);
}

// One source row into one frame row, or into two when both lie inside the frame.
template <bool both_rows>
void MagnifyRowSimd128(const uint8_t* codes, uint16_t* target, const SpriteTables& tables) {
  SpriteBytes bytes;
  if (!LookUpSpriteRow(codes, tables, bytes)) return;
  // The pixels and masks are built as in the unmagnified copy (shuffles of those shapes are single
  // instructions on common engines), then each pixel doubled.
  BlendDoubled<both_rows>(target, InterleaveLow(bytes.low, bytes.high),
                          InterleaveLow(bytes.clear, bytes.clear));
  BlendDoubled<both_rows>(target + 16, InterleaveHigh(bytes.low, bytes.high),
                          InterleaveHigh(bytes.clear, bytes.clear));
}

// Frame row y shows source row first_row + (y - row) / 2; the top or the bottom edge can cut a
// source row's pair of frame rows in half.
void BlitSpriteMagnifiedSimd128(Screen& screen, int32_t column, int32_t row, const BlitRect rect,
                                const Window window) {
  const SpriteTables tables = LoadSpriteTables();
  int32_t y = window.first_y;
  const uint8_t* codes =
      &screen.SpriteBuffer[(rect.first_row + (y - row) / 2) * SpriteSide + rect.first_column];
  uint16_t* target = &screen.FrameBuffer[y * FrameWidth + column];
  if ((y - row) % 2 != 0) {
    MagnifyRowSimd128<false>(codes, target, tables);
    ++y, codes += SpriteSide, target += FrameWidth;
  }
  for (; y + 1 < window.end_y; y += 2, codes += SpriteSide, target += 2 * FrameWidth) {
    MagnifyRowSimd128<true>(codes, target, tables);
  }
  if (y < window.end_y) MagnifyRowSimd128<false>(codes, target, tables);
}
#endif

}  // namespace

// Pixels outside the frame are dropped. Both paths copy whole buffer rows whose full width lands
// in the frame; the rest goes pixel by pixel.
void BlitSprite(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  BlitRect visible = rect;
  if (!ClipToFrame(column, row, visible)) return;
  if (visible.end_column - visible.first_column != SpriteSide) {
    return BlitSpriteEachPixel(screen, column, row, visible);
  }
#if TIVALOREN_HAVE_AVX2
  if (screen.blit_path == BlitPath::Avx2) return BlitSpriteAvx2(screen, column, row, visible);
#elif TIVALOREN_HAVE_SIMD128
  if (screen.blit_path == BlitPath::Simd128) return BlitSpriteSimd128(screen, column, row, visible);
#endif
  BlitSpriteRows(screen, column, row, visible);
}

void BlitSpriteMagnified(Screen& screen, int32_t column, int32_t row, const BlitRect& rect) {
  Window window;
  if (!VisibleWindow(column, row, rect, window)) return;
  const bool whole_rows = rect.end_column - rect.first_column == SpriteSide && column >= 0 &&
                          column <= FrameWidth - 2 * SpriteSide;
  if (!whole_rows) return BlitSpriteMagnifiedEachPixel(screen, column, row, rect, window);
#if TIVALOREN_HAVE_AVX2
  if (screen.blit_path == BlitPath::Avx2) return BlitSpriteMagnifiedAvx2(screen, column, row, rect, window);
#elif TIVALOREN_HAVE_SIMD128
  if (screen.blit_path == BlitPath::Simd128) {
    return BlitSpriteMagnifiedSimd128(screen, column, row, rect, window);
  }
#endif
  BlitSpriteMagnifiedRows(screen, column, row, rect, window);
}

// Entries are drawn in list order, so a later entry covers an earlier one.
void RenderSprites(const VdpChip& vdp, Screen& screen) {
  const VdpTableBases bases = VdpTableBasesOf(vdp);
  const uint8_t* list = &vdp.VRAM[bases.sprites];
  const uint8_t* patterns = &vdp.VRAM[bases.sprite_patterns];
  const bool large = LargeSprites(vdp);
  const bool magnified = MagnifiedSprites(vdp);
  const int count = SpriteCount(list);
  for (int n = 0; n < count; ++n) {
    const SpriteAttributes sprite = DecodeSprite(list + 4 * n, large);
    // A sprite below the last row does not wrap to the top; like colour 0 it is skipped, and
    // the entries after it still count.
    if (sprite.top >= FrameHeight || sprite.colour == 0) continue;
    BuildSprite(screen.SpriteBuffer, patterns + sprite.first_pattern * 8, sprite.colour, large);
    const BlitRect whole{0, SpriteSide, 0, SpriteSide};
    if (magnified) {
      BlitSpriteMagnified(screen, sprite.left, sprite.top, whole);
    } else {
      BlitSprite(screen, sprite.left, sprite.top, whole);
    }
  }
}

}  // namespace tivaloren
