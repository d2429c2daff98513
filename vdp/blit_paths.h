// The copies into the FrameBuffer have a plain path and, on x86 processors with AVX2, a vector path
// that writes the same pixels. The best path the processor offers is in use from the start.
#pragma once

#include <cstdint>

namespace tivaloren {

enum class BlitPath : uint8_t { Plain, Avx2 };

bool BlitPathAvailable(BlitPath path);
BlitPath ActiveBlitPath();
// For tests and benchmarks; a path the processor lacks is refused and the choice stays.
bool SelectBlitPath(BlitPath path);

}  // namespace tivaloren
