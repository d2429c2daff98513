// Pieces shared by the two renderers: the path choice, the palette as byte tables for the vector
// lookups, and pattern bytes spread to one byte per pixel.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "vdp/blit_paths.h"
#include "vdp/renderer.h"

// The vector path is built wherever the compiler takes x86 intrinsics and per-function targets;
// it runs only when the processor reports AVX2.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TIVALOREN_HAVE_AVX2 1
#include <immintrin.h>
#define TIVALOREN_AVX2 __attribute__((target("avx2")))
#else
#define TIVALOREN_HAVE_AVX2 0
#endif

// The WebAssembly build compiles the renderers with 128-bit SIMD; an engine that runs the module
// runs that path.
#if defined(__wasm_simd128__)
#define TIVALOREN_HAVE_SIMD128 1
#include <wasm_simd128.h>
#else
#define TIVALOREN_HAVE_SIMD128 0
#endif

namespace tivaloren {

// background_renderer.cpp: narrows a copy to the pixels inside the frame; false when none are.
bool ClipToFrame(int32_t& column, int32_t& row, BlitRect& rect);

// palette.cpp: the low and high bytes of the 16 palette entries.
alignas(16) extern const std::array<uint8_t, 16> PaletteLowBytes;
alignas(16) extern const std::array<uint8_t, 16> PaletteHighBytes;

// For each pattern byte, eight bytes in memory order, 0xFF under each set bit; bit 7 comes first
// because it is the leftmost pixel. A whole pattern row is then decoded with one 8-byte store.
// Built with shifts rather than a bit_cast of the byte row, which not every standard library allows
// in a constant expression.
inline constexpr std::array<uint64_t, 256> SpreadBits = [] {
  std::array<uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned c = 0; c < 8; ++c) {
      const unsigned byte_shift = std::endian::native == std::endian::little ? c : 7 - c;
      if ((bits >> (7 - c)) & 1) table[bits] |= uint64_t{0xFF} << (8 * byte_shift);
    }
  }
  return table;
}();

inline uint64_t RepeatByte(uint8_t value) { return value * 0x0101010101010101ULL; }
inline void StoreRow(uint8_t* target, uint64_t row) { std::memcpy(target, &row, sizeof row); }

// The plain path works on four pixels (or eight codes) at a time in 64-bit values; its tables
// hold pixels in memory order, built with shifts (not every standard library has bit_cast).
template <typename Word, size_t count>
constexpr Word InMemoryOrder(const std::array<uint16_t, count>& pixels) {
  Word word = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t lane = std::endian::native == std::endian::little ? i : count - 1 - i;
    word |= static_cast<Word>(Word{pixels[i]} << (16 * lane));
  }
  return word;
}
inline uint64_t RepeatPixel(uint16_t pixel) { return pixel * 0x0001000100010001ULL; }
inline void StoreFourPixels(uint16_t* target, uint64_t pixels) {
  std::memcpy(target, &pixels, sizeof pixels);
}

// Frame pixels under a mask stay; the others take the new pixels (zero where the mask is set).
template <typename Lanes>
void BlendPixels(uint16_t* target, Lanes pixels, Lanes keep) {
  Lanes frame;
  std::memcpy(&frame, target, sizeof frame);
  frame = (frame & keep) | pixels;
  std::memcpy(target, &frame, sizeof frame);
}

// Eight bytes as one value, the first in the lowest bits, on any host.
inline uint64_t LoadLowFirst(const uint8_t* bytes) {
  uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes, sizeof value);
  } else {
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  }
  return value;
}

// For each pattern byte, the left and the right four pixels: 0xFFFF under each set bit.
struct PixelMasks {
  uint64_t left;
  uint64_t right;
};
inline constexpr std::array<PixelMasks, 256> SpreadPixels = [] {
  std::array<PixelMasks, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::array<uint16_t, 4> left{};
    std::array<uint16_t, 4> right{};
    for (unsigned c = 0; c < 4; ++c) {
      left[c] = (bits >> (7 - c)) & 1 ? 0xFFFF : 0x0000;
      right[c] = (bits >> (3 - c)) & 1 ? 0xFFFF : 0x0000;
    }
    table[bits] = {InMemoryOrder<uint64_t>(left), InMemoryOrder<uint64_t>(right)};
  }
  return table;
}();

// palette.cpp: the pixels of two sprite codes side by side, indexed by first | second << 4 (codes
// below 16), with the mask of the frame pixels that stay: those under code 0, which is
// transparent and looks up as zero. Magnified, each code covers two pixels.
struct SpritePixelPair {
  uint32_t pixels;
  uint32_t keep;
};
struct MagnifiedPixelPair {
  uint64_t pixels;
  uint64_t keep;
};
extern const std::array<SpritePixelPair, 256> SpritePairs;
extern const std::array<MagnifiedPixelPair, 256> MagnifiedSpritePairs;

#if TIVALOREN_HAVE_AVX2
// A 16-entry byte table in both 128-bit lanes: the byte lookups work lane by lane.
TIVALOREN_AVX2 inline __m256i LoadTable(const std::array<uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table.data())));
}
// Eight codes from each of two places, in the low and the high half.
TIVALOREN_AVX2 inline __m128i LoadCodePair(const uint8_t* first, const uint8_t* second) {
  const __m128 low_half = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)));
  return _mm_castps_si128(_mm_loadh_pi(low_half, reinterpret_cast<const __m64*>(second)));
}
TIVALOREN_AVX2 inline void StorePixels(uint16_t* target, __m128i pixels) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target), pixels);
}
#endif

#if TIVALOREN_HAVE_SIMD128
inline v128_t LoadTable(const std::array<uint8_t, 16>& table) { return wasm_v128_load(table.data()); }
// Bytes 0-7, or 8-15, of two registers taken in turn: looked-up low and high palette bytes make
// eight frame pixels.
inline v128_t InterleaveLow(v128_t low, v128_t high) {
  return wasm_i8x16_shuffle(low, high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
inline v128_t InterleaveHigh(v128_t low, v128_t high) {
  return wasm_i8x16_shuffle(low, high, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
#endif

}  // namespace tivaloren
