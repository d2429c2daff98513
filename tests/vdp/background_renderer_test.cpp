#include <cstring>

#include "vdp/render_fixture.h"

namespace tivaloren::testing {
namespace {

class BackgroundRendererTest : public RendererTest {
 protected:
  void SetName(int tile, uint8_t name) { vdp.VRAM[ScreenImage + tile] = name; }
  void FillNames(uint8_t name) { std::memset(&vdp.VRAM[ScreenImage], name, 768); }
  void SetPatternRows(uint8_t name, uint8_t bits) {
    std::memset(&vdp.VRAM[PatternTable + name * 8], bits, 8);
  }
  void SetColour(int group, uint8_t colour) { vdp.VRAM[ColourTable + group] = colour; }

  // The eight pixels of row r of a tile: foreground where bits has a 1, leftmost pixel first.
  void ExpectTileRow(int tile, int r, uint8_t bits, uint16_t foreground, uint16_t background) {
    const int x = tile % 32 * 8;
    const int y = tile / 32 * 8 + r;
    for (int c = 0; c < 8; ++c) {
      const uint16_t expected = (bits & (0x80 >> c)) ? foreground : background;
      EXPECT_EQ(Pixel(x + c, y), expected) << "tile " << tile << " row " << r << " column " << c;
    }
  }
};

// Each colour code as both halves of a colour byte fills its tile; code 0 shows the backdrop.
TEST_F(BackgroundRendererTest, PaletteOfTheSystem) {
  const uint16_t pixels[16] = {
      0x03FF,  // code 0: the backdrop, code 5
      0x001F, 0x7C00, 0x7C1F, 0x03E0, 0x03FF, 0x7FE0, 0x7FFF, 0x0000,
      0x000F, 0x3C00, 0x3C0F, 0x01E0, 0x01EF, 0x3DE0, 0x3DEF,
  };
  vdp.VR[7] = 0x05;
  for (int code = 0; code < 16; ++code) {
    SetName(code, static_cast<uint8_t>(code * 8));
    SetPatternRows(static_cast<uint8_t>(code * 8), 0x5A);
    SetColour(code, static_cast<uint8_t>(code << 4 | code));
  }
  RenderFrame();
  for (int code = 0; code < 16; ++code) {
    for (int r = 0; r < 8; ++r) ExpectTileRow(code, r, 0xFF, pixels[code], pixels[code]);
  }
}

TEST_F(BackgroundRendererTest, ColourBytesAndBackdrop) {
  struct Case {
    uint8_t colour, vr7;
    uint16_t foreground, background;
  };
  const Case cases[] = {
      {0x00, 0x04, 0x03E0, 0x03E0},                                // both halves show the backdrop
      {0x1F, 0x0A, 0x001F, 0x3DEF}, {0x80, 0x00, 0x0000, 0x0000},  // code 8 is black, as is backdrop 0
      {0x20, 0xF6, 0x7C00, 0x7FE0},                                // the backdrop is the low nibble of VR7
      {0x07, 0x03, 0x7C1F, 0x7FFF},                                // a foreground of 0 shows the backdrop too
  };
  FillNames(0x00);
  SetPatternRows(0x00, 0xA5);
  vdp.VRAM[PatternTable + 3] = 0x80;  // only the leftmost pixel of row 3
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "colour " << std::hex << int{c.colour} << " VR7 " << int{c.vr7});
    SetColour(0, c.colour);
    vdp.VR[7] = c.vr7;
    RenderFrame();
    for (int tile : {0, 767}) {
      ExpectTileRow(tile, 0, 0xA5, c.foreground, c.background);
      ExpectTileRow(tile, 3, 0x80, c.foreground, c.background);
    }
  }
}

// One colour byte serves eight consecutive names.
TEST_F(BackgroundRendererTest, ColourGroupsOfEightPatterns) {
  struct Case {
    uint8_t name;
    uint16_t foreground, background;
  };
  const Case cases[] = {
      {0x00, 0x7C00, 0x001F}, {0x07, 0x7C00, 0x001F}, {0x08, 0x03E0, 0x7C1F},
      {0x0F, 0x03E0, 0x7C1F}, {0xF7, 0x7FE0, 0x03FF}, {0xFF, 0x0000, 0x7FFF},
  };
  SetColour(0, 0x21);
  SetColour(1, 0x43);
  SetColour(30, 0x65);
  SetColour(31, 0x87);
  for (int tile = 0; tile < 6; ++tile) {
    SetName(tile, cases[tile].name);
    SetPatternRows(cases[tile].name, 0xF0);
  }
  RenderFrame();
  for (int tile = 0; tile < 6; ++tile) {
    SCOPED_TRACE(::testing::Message() << "name " << std::hex << int{cases[tile].name});
    ExpectTileRow(tile, 0, 0xF0, cases[tile].foreground, cases[tile].background);
    ExpectTileRow(tile, 7, 0xF0, cases[tile].foreground, cases[tile].background);
  }
}

// The frame takes its table bases from the registers of the moment; bit 4 of VR2 is ignored.
TEST_F(BackgroundRendererTest, TablesFollowTheRegisters) {
  struct Case {
    uint8_t vr2, vr3, vr4;
    uint16_t sit, ct, pdt;
  };
  const Case cases[] = {
      {0x0E, 0x80, 0x01, 0x3800, 0x2000, 0x0800},
      {0x1E, 0x80, 0x01, 0x3800, 0x2000, 0x0800},
      {0x00, 0xFF, 0xFF, 0x0000, 0x3FC0, 0x3800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "VR2 " << std::hex << int{c.vr2});
    std::memset(vdp.VRAM, 0, sizeof vdp.VRAM);
    vdp.VR[2] = c.vr2, vdp.VR[3] = c.vr3, vdp.VR[4] = c.vr4, vdp.VR[7] = 0x01;
    vdp.VRAM[c.sit + 37] = 0x41;  // tile 37: column 5 of tile row 1
    std::memset(&vdp.VRAM[c.pdt + 0x41 * 8], 0xFF, 8);
    vdp.VRAM[c.ct + 8] = 0x4F;
    RenderFrame();
    ExpectTileRow(37, 0, 0xFF, 0x03E0, 0x03E0);
    ExpectTileRow(36, 0, 0xFF, 0x001F, 0x001F);  // name 0: blank pattern, backdrop colours
  }
}

// A screen of one name decodes that pattern alone: the cache entries of the others are untouched.
TEST_F(BackgroundRendererTest, EqualNamesDecodeOnePattern) {
  std::memset(screen.PatternCache, 0xEE, sizeof screen.PatternCache);
  FillNames(0x42);
  SetPatternRows(0x42, 0x3C);
  SetColour(0x42 / 8, 0x6E);
  RenderFrame();
  for (int r = 0; r < 8; ++r) {
    for (int p = 0; p < 2048; ++p) {
      const uint8_t expected = p / 8 != 0x42 ? 0xEE : (0x3C & (0x80 >> p % 8)) ? 6 : 14;
      ASSERT_EQ(screen.PatternCache[r][p], expected) << "row " << r << " position " << p;
    }
  }
  for (int tile = 0; tile < 768; ++tile) ExpectTileRow(tile, 5, 0x3C, 0x7FE0, 0x3DE0);
}

// Nothing carries over from one frame to the next but the picture: a new backdrop and a new
// pattern show in the next frame.
TEST_F(BackgroundRendererTest, NextFrameSeesNewBackdropAndPatterns) {
  FillNames(0x10);
  SetPatternRows(0x10, 0xF0);
  SetColour(2, 0x10);
  vdp.VR[7] = 0x04;
  RenderFrame();
  ExpectTileRow(100, 2, 0xF0, 0x001F, 0x03E0);
  vdp.VR[7] = 0x06;
  SetPatternRows(0x10, 0x0F);
  RenderFrame();
  ExpectTileRow(100, 2, 0x0F, 0x001F, 0x7FE0);
}

}  // namespace
}  // namespace tivaloren::testing
