#include "vdp/blit_paths.h"

#include "vdp/render_internal.h"

namespace tivaloren {

namespace {

bool ProcessorHasAvx2() {
#if TIVALOREN_HAVE_AVX2
  __builtin_cpu_init();  // this runs before main, possibly ahead of the library's own start-up
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

const bool HasAvx2 = ProcessorHasAvx2();

}  // namespace

BlitPath ActivePath = HasAvx2 ? BlitPath::Avx2 : BlitPath::Plain;

bool BlitPathAvailable(BlitPath path) { return path == BlitPath::Plain || HasAvx2; }

BlitPath ActiveBlitPath() { return ActivePath; }

bool SelectBlitPath(BlitPath path) {
  if (!BlitPathAvailable(path)) return false;
  ActivePath = path;
  return true;
}

}  // namespace tivaloren
