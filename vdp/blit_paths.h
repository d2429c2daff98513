// The copies into a frame have a plain path, portable C++ that works on four pixels at a time, and
// on x86 processors with AVX2 a vector path that writes the same pixels. A new machine uses the
// best path the processor offers, unless the environment held TIVALOREN_SIMD=0 when the program
// made its first machine: then the vector path counts as absent in every machine of that program.
#pragma once

#include <cstdint>

namespace tivaloren {

enum class BlitPath : uint8_t { Plain, Avx2 };

struct Screen;

bool BlitPathAvailable(BlitPath path);
BlitPath BestBlitPath();
BlitPath ActiveBlitPath(const Screen& screen);
// For tests and benchmarks; a path the processor lacks is refused and the choice stays.
bool SelectBlitPath(Screen& screen, BlitPath path);
// Whether a value of TIVALOREN_SIMD (null when unset) lets the vector path be used.
bool SimdSettingAllowsVectors(const char* setting);

}  // namespace tivaloren
