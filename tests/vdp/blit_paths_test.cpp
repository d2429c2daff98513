// The vector path must write exactly the pixels of the plain one, inside the frame and at its edges.
// Each build runs these on its own vector path: AVX2 natively, 128-bit SIMD in WebAssembly.
#include "vdp/blit_paths.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

#include "vdp/render_fixture.h"
#include "vdp/tables.h"

namespace tivaloren::testing {
namespace {

constexpr BlitPath VectorPaths[] = {BlitPath::Avx2, BlitPath::Simd128};

class BlitPathsTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    const auto available = std::find_if(std::begin(VectorPaths), std::end(VectorPaths), BlitPathAvailable);
    if (available == std::end(VectorPaths)) GTEST_SKIP() << "this target has no vector path";
    vector_path_ = *available;
  }
  void TearDown() override {
    SelectBlitPath(screen, initial_path_);
    RendererTest::TearDown();
  }

  uint8_t Byte() { return static_cast<uint8_t>(random_()); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  uint8_t Code() { return Byte() & 1 ? 0 : Byte() & 0x0F; }  // half of them transparent

  // Runs a drawing step on each path from the same frame of noise and compares the results.
  template <typename Draw>
  void ExpectSamePixels(Draw draw) {
    Frame results[2];
    const BlitPath paths[2] = {BlitPath::Plain, vector_path_};
    for (int i = 0; i < 2; ++i) {
      std::copy(noise_.begin(), noise_.end(), FrameBuffer);
      ASSERT_TRUE(SelectBlitPath(screen, paths[i]));
      draw();
      results[i] = CurrentFrame();
    }
    EXPECT_TRUE(FramesEqual(results[0], results[1]));
  }

  BlitRect RandomRect(int rows, int columns) {
    const int first_row = Between(0, rows - 1);
    const int first_column = Between(0, columns - 1);
    return {first_row, Between(first_row, rows), first_column, Between(first_column, columns)};
  }

  const BlitPath initial_path_ = ActiveBlitPath(screen);
  BlitPath vector_path_ = BlitPath::Plain;
  std::mt19937 random_{9918};
  const Frame noise_ = [this] {
    Frame frame(FrameWidth * FrameHeight);
    for (uint16_t& pixel : frame) pixel = static_cast<uint16_t>(random_() & 0x7FFF);
    return frame;
  }();
};

// Random tables and registers; every other screen crowds its sprites onto the frame's edges.
TEST_F(BlitPathsTest, RandomScreens) {
  const uint8_t edge_rows[] = {0xB0, 0xB7, 0xBD, 0xBE, 0xFF, 0x00, 0x05};
  for (int screen = 0; screen < 40; ++screen) {
    SCOPED_TRACE(::testing::Message() << "screen " << screen);
    for (uint8_t& byte : vdp.VRAM) byte = Byte();
    for (uint8_t& value : vdp.VR) value = Byte();
    if (screen % 2 == 1) {
      for (int i = 0; i < 32; ++i) {
        uint8_t* entry = &vdp.VRAM[VdpTableBasesOf(vdp).sprites + 4 * i];
        entry[0] = edge_rows[Between(0, 6)];
        entry[1] = static_cast<uint8_t>(Byte() & 1 ? Between(0, 0x20) : Between(0xD8, 0xFF));
      }
    }
    ExpectSamePixels([this] { RenderFrame(); });
  }
}

TEST_F(BlitPathsTest, RandomBlits) {
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    for (uint8_t& code : screen.SpriteBuffer) code = Code();
    for (auto& row : screen.PatternCache) {
      for (uint8_t& code : row) code = Byte() & 0x0F;
    }
    // Whole rows half of the time: those are the ones the vector path takes.
    const bool whole = round % 2 == 0;
    BlitRect sprite = RandomRect(16, 16);
    if (whole) sprite.first_column = 0, sprite.end_column = 16;
    const int pattern = Between(0, 255);
    const BlitRect tile = whole ? BlitRect{0, 8, pattern * 8, pattern * 8 + 8} : RandomRect(8, 2048);
    const int column = Between(-40, 270);
    const int row = Between(-40, 230);
    ExpectSamePixels([&] { BlitSprite(screen, column, row, sprite); });
    ExpectSamePixels([&] { BlitSpriteMagnified(screen, column, row, sprite); });
    ExpectSamePixels([&] { BlitTile(screen, column, row, tile); });
  }
}

// TIVALOREN_SIMD: unset, empty or 1 leaves the vector path to the processor; anything else rules
// it out, a mistyped value included.
TEST(SimdSetting, ValuesThatAllowTheVectorPath) {
  struct Case {
    const char* setting;
    bool allows;
  };
  const Case cases[] = {{nullptr, true}, {"", true},     {"1", true},   {"0", false},
                        {"00", false},   {"off", false}, {"1 ", false}, {"no", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SimdSettingAllowsVectors(c.setting), c.allows) << (c.setting ? c.setting : "(unset)");
  }
}

// CTest runs this suite a second time with TIVALOREN_SIMD=0, so that every renderer test draws on
// the plain path; there no machine may get the vector path, nor select it.
TEST_F(RendererTest, SimdSettingZeroKeepsMachinesOnThePlainPath) {
  const char* setting = std::getenv("TIVALOREN_SIMD");
  if (setting == nullptr || std::string(setting) != "0") GTEST_SKIP() << "needs TIVALOREN_SIMD=0";
  EXPECT_EQ(ActiveBlitPath(screen), BlitPath::Plain);
  EXPECT_EQ(BestBlitPath(), BlitPath::Plain);
  for (const BlitPath path : VectorPaths) EXPECT_FALSE(SelectBlitPath(screen, path));
  EXPECT_EQ(ActiveBlitPath(screen), BlitPath::Plain);
}

// The WebAssembly build compiles its renderers for SIMD, which every engine it targets runs: its
// machines draw on that path unless TIVALOREN_SIMD rules it out.
#ifdef __EMSCRIPTEN__
TEST_F(RendererTest, WebAssemblyMachinesDrawWithSimd) {
  if (!SimdSettingAllowsVectors(std::getenv("TIVALOREN_SIMD"))) GTEST_SKIP() << "TIVALOREN_SIMD rules it out";
  EXPECT_EQ(BestBlitPath(), BlitPath::Simd128);
  EXPECT_EQ(ActiveBlitPath(screen), BlitPath::Simd128);
  EXPECT_FALSE(BlitPathAvailable(BlitPath::Avx2));
}
#endif

}  // namespace
}  // namespace tivaloren::testing
