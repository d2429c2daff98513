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

}  // namespace tivaloren
