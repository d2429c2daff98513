// The copies into a frame have a plain path and, on x86 processors with AVX2, a vector path that
// writes the same pixels. A new machine uses the best path the processor offers.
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

}  // namespace tivaloren
