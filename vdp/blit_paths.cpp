#include "vdp/blit_paths.h"

#include <cstdlib>
#include <cstring>

#include "vdp/render_internal.h"
#include "vdp/renderer.h"

namespace tivaloren {

namespace {

// The vector path this build has: which one is fixed when it is compiled.
#if TIVALOREN_HAVE_AVX2
constexpr BlitPath BuiltVectorPath = BlitPath::Avx2;
#elif TIVALOREN_HAVE_SIMD128
constexpr BlitPath BuiltVectorPath = BlitPath::Simd128;
#else
constexpr BlitPath BuiltVectorPath = BlitPath::Plain;
#endif

bool TargetRunsVectors() {
#if TIVALOREN_HAVE_AVX2
  __builtin_cpu_init();  // this may run before main, possibly ahead of the library's own start-up
  return __builtin_cpu_supports("avx2");
#else
  // A WebAssembly module built with SIMD does not even load on an engine without it.
  return TIVALOREN_HAVE_SIMD128 != 0;
#endif
}

// Worked out on the first call, so that a machine made before main gets it right too; a frame
// never looks at the environment, only at its screen's path.
bool VectorPathUsable() {
  static const bool available =
      TargetRunsVectors() && SimdSettingAllowsVectors(std::getenv("TIVALOREN_SIMD"));
  return available;
}

}  // namespace

// Unset, empty or 1 leaves the choice to the processor; 0, or any other value, rules the vector
// path out: when in doubt, the plain path is the one that is always right.
bool SimdSettingAllowsVectors(const char* setting) {
  return setting == nullptr || setting[0] == '\0' || std::strcmp(setting, "1") == 0;
}

bool BlitPathAvailable(BlitPath path) {
  return path == BlitPath::Plain || (path == BuiltVectorPath && VectorPathUsable());
}

BlitPath BestBlitPath() { return VectorPathUsable() ? BuiltVectorPath : BlitPath::Plain; }

BlitPath ActiveBlitPath(const Screen& screen) { return screen.blit_path; }

bool SelectBlitPath(Screen& screen, BlitPath path) {
  if (!BlitPathAvailable(path)) return false;
  screen.blit_path = path;
  return true;
}

}  // namespace tivaloren
