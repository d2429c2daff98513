// One drawn frame: 768 tiles naming all 256 patterns, then 32 magnified 16x16 sprites.
//
// Host instructions per frame: `bash bench/count_render_instructions.sh build/default` counts them
// with callgrind on both paths (`render_bench --frames=N` draws N frames and nothing else; the
// difference of two frame counts cancels start-up). TIVALOREN_SIMD=0 in the environment keeps it,
// like every program, on the plain path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "vdp/blit_paths.h"
#include "vdp/renderer.h"
#include "vdp/vdp.h"

namespace tivaloren {
namespace {

constexpr uint16_t ScreenImage = 0x3800;     // VR2 0x0E
constexpr uint16_t ColourTable = 0x2000;     // VR3 0x80
constexpr uint16_t Patterns = 0x0000;        // VR4 0x00
constexpr uint16_t SpriteList = 0x1B00;      // VR5 0x36
constexpr uint16_t SpritePatterns = 0x3000;  // VR6 0x06

// The VDP and the screen it is drawn into.
struct Scene {
  VdpChip vdp{};
  Screen screen{};
};

// A ball, 16x16: round edges give runs that are partly transparent.
void PlaceBallPattern(VdpChip& vdp) {
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      if (std::hypot(r - 7.5, c - 7.5) > 7.8) continue;
      const int byte = (c / 8) * 16 + (r / 8) * 8 + r % 8;  // quadrants: left column first
      vdp.VRAM[SpritePatterns + byte] |= static_cast<uint8_t>(0x80 >> (c % 8));
    }
  }
}

std::unique_ptr<Scene> SetUpScene(BlitPath path) {
  auto scene = std::make_unique<Scene>();
  scene->screen.blit_path = path;
  VdpChip& vdp = scene->vdp;
  const uint8_t registers[8] = {0x00, 0x03, 0x0E, 0x80, 0x00, 0x36, 0x06, 0x04};
  std::memcpy(vdp.VR, registers, sizeof registers);
  std::mt19937 random(9918);
  for (int i = 0; i < 2048; ++i) vdp.VRAM[Patterns + i] = static_cast<uint8_t>(random());
  for (int i = 0; i < 32; ++i) vdp.VRAM[ColourTable + i] = static_cast<uint8_t>(random());
  for (int i = 0; i < 768; ++i) vdp.VRAM[ScreenImage + i] = static_cast<uint8_t>(i * 37);
  PlaceBallPattern(vdp);
  for (int i = 0; i < 32; ++i) {
    uint8_t* entry = &vdp.VRAM[SpriteList + 4 * i];
    entry[0] = static_cast<uint8_t>(8 + i / 8 * 40);
    entry[1] = static_cast<uint8_t>(4 + i % 8 * 28);
    entry[2] = 0;
    entry[3] = static_cast<uint8_t>(1 + i % 15);
  }
  return scene;
}

void BM_RenderFrame(benchmark::State& state, BlitPath path) {
  if (!BlitPathAvailable(path)) {
    state.SkipWithError("no vector path here (the processor lacks AVX2, or TIVALOREN_SIMD=0)");
    return;
  }
  const auto scene = SetUpScene(path);
  for (auto _ : state) {
    RenderFrame(scene->vdp, scene->screen);
    benchmark::DoNotOptimize(scene->screen.FrameBuffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_RenderFrame, plain, BlitPath::Plain);
BENCHMARK_CAPTURE(BM_RenderFrame, avx2, BlitPath::Avx2);

// --frames=N: draws N frames on the best path and nothing else, for instruction counts.
bool RenderFramesOnly(int argc, char** argv) {
  if (argc < 2 || std::strncmp(argv[1], "--frames=", 9) != 0) return false;
  const long frames = std::strtol(argv[1] + 9, nullptr, 10);
  const auto scene = SetUpScene(BestBlitPath());
  for (long i = 0; i < frames; ++i) RenderFrame(scene->vdp, scene->screen);
  std::printf("%ld frames, checksum %u\n", frames, static_cast<unsigned>(scene->screen.FrameBuffer[12345]));
  return true;
}

}  // namespace
}  // namespace tivaloren

int main(int argc, char** argv) {
  if (tivaloren::RenderFramesOnly(argc, argv)) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
