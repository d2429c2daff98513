#include <cstring>

#include "vdp/render_fixture.h"

namespace tivaloren::testing {
namespace {

constexpr uint16_t Backdrop = 0x001F;  // VR7 0x01 behind every test; the pattern screen is blank

// Asymmetric, with holes, so that a mirrored, shifted or half-cut sprite shows.
const Picture Flag = {
    "#######.", "#.......", "#.##....", "#.......", "#####...", "#.......", "#......#", "##......",
};

const Picture Ring = {
    "....########....", "..##........##..", ".#............#.", ".#....####....#.",
    "#....#....#....#", "#...#......#...#", "#...#..##..#...#", "#...#..##..#...#",
    "#...#......#..##", "#....#....#...##", "#.....####.....#", "#..............#",
    ".#............#.", ".#...........##.", "..##........###.", "....#########...",
};

class SpriteRendererTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    vdp.VR[7] = 0x01;
  }

  void SetSprite(int index, uint8_t y, uint8_t x, uint8_t name, uint8_t attribute) {
    uint8_t* entry = &vdp.VRAM[SpriteList + 4 * index];
    entry[0] = y, entry[1] = x, entry[2] = name, entry[3] = attribute;
  }
  void SetPattern(uint8_t name, const Picture& picture) {
    for (int r = 0; r < 8; ++r) vdp.VRAM[SpritePatterns + name * 8 + r] = RowBits(picture[r], 0);
  }
  // Bytes 0-7 the top-left block, 8-15 bottom-left, 16-23 top-right, 24-31 bottom-right.
  void SetLargePattern(uint8_t name, const Picture& picture) {
    for (int r = 0; r < 16; ++r) {
      vdp.VRAM[SpritePatterns + name * 8 + r] = RowBits(picture[r], 0);
      vdp.VRAM[SpritePatterns + name * 8 + 16 + r] = RowBits(picture[r], 8);
    }
  }

  void ExpectFrame(const Frame& expected) {
    RenderFrame();
    EXPECT_TRUE(FramesEqual(expected, CurrentFrame()));
  }
};

// The list ends at the first Y of 0xD0; a skipped entry (colour 0) still counts as one.
TEST_F(SpriteRendererTest, ListEndsAtD0) {
  SetPattern(0x01, Flag);
  for (const int end : {0, 3, 32}) {  // the entry holding 0xD0; 32 for none
    SCOPED_TRACE(::testing::Message() << "end at entry " << end);
    Frame expected = FilledFrame(Backdrop);
    for (int i = 0; i < 32; ++i) {
      const uint8_t top = static_cast<uint8_t>(i / 16 * 16 + 8);
      const uint8_t left = static_cast<uint8_t>(i % 16 * 16);
      const uint8_t colour = i == 1 ? 0 : static_cast<uint8_t>(1 + i % 15);
      SetSprite(i, i == end ? 0xD0 : static_cast<uint8_t>(top - 1), left, 0x01, colour);
      if (i < end && colour != 0) Paint(expected, left, top, Flag, {{'#', Palette[colour]}});
    }
    ExpectFrame(expected);
  }
}

// The top row is Y + 1, and 0xFF means row 0; from row 192 on nothing is drawn, nor wrapped.
TEST_F(SpriteRendererTest, TopRowFromY) {
  struct Case {
    uint8_t y;
    int top;  // -1: not drawn
  };
  const Case cases[] = {{0xFF, 0},  {0x00, 1},  {0x4F, 80}, {0xBE, 191},
                        {0xBF, -1}, {0xC0, -1}, {0xF0, -1}, {0xFE, -1}};
  SetPattern(0x00, Flag);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Y " << std::hex << int{c.y});
    SetSprite(0, c.y, 0x10, 0x00, 0x06);
    SetSprite(1, 0xD0, 0, 0, 0);
    Frame expected = FilledFrame(Backdrop);
    if (c.top >= 0) Paint(expected, 16, c.top, Flag, {{'#', 0x7FE0}});
    ExpectFrame(expected);
  }
}

// Attribute bit 4 moves the sprite 32 columns left (bit 7 does nothing); the low nibble is the
// colour. Columns outside the frame are dropped.
TEST_F(SpriteRendererTest, EarlyClockAndFrameColumns) {
  struct Case {
    uint8_t x, attribute;
    int left;
    uint16_t pixel;
  };
  const Case cases[] = {
      {0x20, 0x1F, 0, 0x3DEF},   {0x20, 0x8F, 32, 0x3DEF},  {0x1C, 0x14, -4, 0x03E0},
      {0x05, 0x12, -27, 0x7C00}, {0xFC, 0x06, 252, 0x7FE0}, {0xFC, 0x16, 220, 0x7FE0},
      {0xFF, 0xE9, 255, 0x000F},
  };
  SetPattern(0x00, Flag);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "X " << std::hex << int{c.x} << " attribute " << int{c.attribute});
    SetSprite(0, 0x3F, c.x, 0x00, c.attribute);
    SetSprite(1, 0xD0, 0, 0, 0);
    Frame expected = FilledFrame(Backdrop);
    Paint(expected, c.left, 64, Flag, {{'#', c.pixel}});
    ExpectFrame(expected);
  }
}

// A 16x16 sprite takes its 32 bytes in four blocks from name AND 0xFC.
TEST_F(SpriteRendererTest, LargeSpriteQuadrants) {
  const uint8_t blocks[4] = {0xC0, 0x30, 0x0C, 0x03};
  for (int block = 0; block < 4; ++block) {
    std::memset(&vdp.VRAM[SpritePatterns + 0x20 + 8 * block], blocks[block], 8);
  }
  std::memset(&vdp.VRAM[SpritePatterns + 0x18], 0xFF, 8);  // name 0x03, just before
  std::memset(&vdp.VRAM[SpritePatterns + 0x40], 0xFF, 8);  // name 0x08, just after
  vdp.VR[1] = 0x02;
  SetSprite(0, 0x1F, 0x40, 0x07, 0x0C);
  SetSprite(1, 0xD0, 0, 0, 0);
  Frame expected = FilledFrame(Backdrop);
  Paint(expected, 0x40, 32, Picture(8, "##..........##.."), {{'#', 0x01E0}});
  Paint(expected, 0x40, 40, Picture(8, "..##..........##"), {{'#', 0x01E0}});
  ExpectFrame(expected);
}

// VR1 bit 1 picks 16x16 patterns, bit 0 doubles every pattern pixel.
TEST_F(SpriteRendererTest, SizeAndMagnification) {
  struct Case {
    uint8_t vr1;
    Picture picture;
  };
  const Case cases[] = {
      {0x00, Flag},
      {0x01, Magnify(Flag)},
      {0x02, Ring},
      {0x03, Magnify(Ring)},
  };
  SetPattern(0x20, Flag);
  SetLargePattern(0x24, Ring);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "VR1 " << int{c.vr1});
    vdp.VR[1] = c.vr1;
    SetSprite(0, 0x4F, 0x10, (c.vr1 & 0x02) ? 0x24 : 0x20, 0x0D);
    SetSprite(1, 0xD0, 0, 0, 0);
    Frame expected = FilledFrame(Backdrop);
    Paint(expected, 16, 80, c.picture, {{'#', 0x01EF}});
    ExpectFrame(expected);
  }
}

// The higher entry is in front; its clear pixels show the lower sprite or the pattern screen.
TEST_F(SpriteRendererTest, HigherEntryInFront) {
  SetPattern(0x00, Picture(8, "########"));
  SetPattern(0x01, Flag);
  SetSprite(0, 0x09, 0x0A, 0x00, 0x02);
  SetSprite(1, 0x0B, 0x0E, 0x01, 0x04);
  SetSprite(2, 0xD0, 0, 0, 0);
  Frame expected = FilledFrame(Backdrop);
  Paint(expected, 10, 10, Picture(8, "########"), {{'#', 0x7C00}});
  Paint(expected, 14, 12, Flag, {{'#', 0x03E0}});
  ExpectFrame(expected);
}

// A magnified 16x16 sprite reaches up to 31 pixels past the right and bottom borders and, with
// the early clock, 32 past the left. Pixels outside are dropped, also halves of doubled pixels.
TEST_F(SpriteRendererTest, MagnifiedSpriteAtTheFrameEdges) {
  struct Case {
    uint8_t y, x, attribute;
    int top, left;
  };
  const Case cases[] = {
      {0xBE, 0x40, 0x03, 191, 64},  {0xB0, 0x40, 0x03, 177, 64}, {0x50, 0xF0, 0x03, 81, 240},
      {0x50, 0xF1, 0x03, 81, 241},  {0x50, 0x01, 0x13, 81, -31}, {0x50, 0x00, 0x13, 81, -32},
      {0xB8, 0xF5, 0x03, 185, 245}, {0xFF, 0x0F, 0x13, 0, -17},
  };
  vdp.VR[1] = 0x03;
  SetLargePattern(0x00, Ring);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "top " << c.top << " left " << c.left);
    SetSprite(0, c.y, c.x, 0x00, c.attribute);
    SetSprite(1, 0xD0, 0, 0, 0);
    Frame expected = FilledFrame(Backdrop);
    Paint(expected, c.left, c.top, Magnify(Ring), {{'#', 0x7C1F}});
    ExpectFrame(expected);
  }
}

}  // namespace
}  // namespace tivaloren::testing
