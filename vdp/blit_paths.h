// The copies into a frame have a plain path, portable C++ that works on four pixels at a time, and
// a vector path that writes the same pixels: AVX2 on x86 processors that have it, 128-bit SIMD in
// the WebAssembly build. A new machine uses the best path its target offers, unless the
// environment held TIVALOREN_SIMD=0 when the program made its first machine: then the vector path
// counts as absent in every machine of that program.
#pragma once

#include <cstdint>

namespace tivaloren {

enum class BlitPath : uint8_t { Plain, Avx2, Simd128 };

struct Screen;

bool BlitPathAvailable(BlitPath path);
BlitPath BestBlitPath();
BlitPath ActiveBlitPath(const Screen& screen);
// For tests and benchmarks; a path the target lacks is refused and the choice stays.
bool SelectBlitPath(Screen& screen, BlitPath path);
// Whether a value of TIVALOREN_SIMD (null when unset) lets the vector path be used.
bool SimdSettingAllowsVectors(const char* setting);

}  // namespace tivaloren
