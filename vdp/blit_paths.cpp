#include "vdp/blit_paths.h"

#include "vdp/render_internal.h"
#include "vdp/renderer.h"

namespace tivaloren {

namespace {

bool ProcessorHasAvx2() {
#if TIVALOREN_HAVE_AVX2
  __builtin_cpu_init();  // this may run before main, possibly ahead of the library's own start-up
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

const bool HasAvx2 = ProcessorHasAvx2();

}  // namespace

bool BlitPathAvailable(BlitPath path) { return path == BlitPath::Plain || HasAvx2; }

BlitPath BestBlitPath() { return HasAvx2 ? BlitPath::Avx2 : BlitPath::Plain; }

BlitPath ActiveBlitPath(const Screen& screen) { return screen.blit_path; }

bool SelectBlitPath(Screen& screen, BlitPath path) {
  if (!BlitPathAvailable(path)) return false;
  screen.blit_path = path;
  return true;
}

}  // namespace tivaloren
