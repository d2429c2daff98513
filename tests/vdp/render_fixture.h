// A reset machine whose VDP tables sit away from address 0, so that a renderer reading the wrong
// table finds zeros, and helpers that build the expected frame from small pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "vdp/renderer.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {

inline constexpr uint16_t ScreenImage = 0x3800;     // VR2 0x0E
inline constexpr uint16_t ColourTable = 0x2000;     // VR3 0x80
inline constexpr uint16_t PatternTable = 0x0800;    // VR4 0x01
inline constexpr uint16_t SpriteList = 0x1B00;      // VR5 0x36
inline constexpr uint16_t SpritePatterns = 0x3000;  // VR6 0x06

using Frame = std::vector<uint16_t>;
using Picture = std::vector<std::string>;  // one string per row; '.' is transparent
using Legend = std::map<char, uint16_t>;

class RendererTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // VR0 0x02 (another screen mode) and VR1 0x00 (display blanked) would change the picture on
    // other chips of the family; here they must not.
    const uint8_t registers[8] = {0x02, 0x00, 0x0E, 0x80, 0x01, 0x36, 0x06, 0x00};
    std::memcpy(vdp.VR, registers, sizeof registers);
  }

  uint16_t Pixel(int x, int y) { return FrameBuffer[y * FrameWidth + x]; }
  Frame CurrentFrame() { return Frame(FrameBuffer, FrameBuffer + FrameWidth * FrameHeight); }
  void RenderFrame() { tivaloren::RenderFrame(vdp, machine.screen); }
  void RenderSprites() { tivaloren::RenderSprites(vdp, machine.screen); }

  Screen& screen = machine.screen;
  uint16_t (&FrameBuffer)[FrameWidth * FrameHeight] = screen.FrameBuffer;
  static Frame FilledFrame(uint16_t pixel) { return Frame(FrameWidth * FrameHeight, pixel); }
};

// Paints the non-'.' characters of a picture through the legend, dropping what falls outside.
inline void Paint(Frame& frame, int left, int top, const Picture& picture, const Legend& legend) {
  for (int r = 0; r < static_cast<int>(picture.size()); ++r) {
    for (int c = 0; c < static_cast<int>(picture[r].size()); ++c) {
      const int x = left + c;
      const int y = top + r;
      if (picture[r][c] == '.' || x < 0 || x >= FrameWidth || y < 0 || y >= FrameHeight) continue;
      frame[y * FrameWidth + x] = legend.at(picture[r][c]);
    }
  }
}

// Every character doubled across and every row doubled down.
inline Picture Magnify(const Picture& picture) {
  Picture magnified;
  for (const std::string& row : picture) {
    std::string wide;
    for (char c : row) wide += std::string(2, c);
    magnified.push_back(wide);
    magnified.push_back(wide);
  }
  return magnified;
}

inline uint8_t RowBits(const std::string& row, int first) {
  uint8_t bits = 0;
  for (int c = 0; c < 8; ++c) {
    if (row[first + c] != '.') bits |= static_cast<uint8_t>(0x80 >> c);
  }
  return bits;
}

// Names the first differing pixel and counts the others.
inline ::testing::AssertionResult FramesEqual(const Frame& expected, const Frame& actual) {
  int differences = 0;
  int first = -1;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    if (differences++ == 0) first = static_cast<int>(i);
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differences << " pixels differ; first at x " << first % FrameWidth << ", y " << first / FrameWidth
         << ": expected 0x" << std::hex << expected[first] << ", got 0x" << actual[first];
}

}  // namespace tivaloren::testing
