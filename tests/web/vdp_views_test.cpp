// The page's VDP viewers read the tables where the registers put them now: a register written
// through the control port moves what they show at once, with no frame drawn in between.
#include "host/web/vdp_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "vdp/renderer.h"
#include "vdp/vdp.h"

namespace tivaloren::web {
namespace {

// The page's RGBA of a palette colour: each 5-bit channel widened to 8 bits.
uint32_t Rgba(unsigned colour) {
  const uint16_t rgb = Palette[colour];
  const auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
  return widen((rgb >> 10) & 31) | widen((rgb >> 5) & 31) << 8 | widen(rgb & 31) << 16 | 0xFFu << 24;
}

uint32_t PixelAt(const VdpPicture& picture, int x, int y) {
  const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Two control bytes: the value, then 80 | the register's number.
void WriteRegister(VdpChip& vdp, uint8_t number, uint8_t value) {
  VdpWritePort(vdp, 0x8C02, value);
  VdpWritePort(vdp, 0x8C02, static_cast<uint8_t>(0x80 | number));
}

class VdpViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two pattern tables and two colour tables, each of its own pattern or colours.
    for (int i = 0; i < 0x800; ++i) {
      vdp->VRAM[0x0000 + i] = static_cast<uint8_t>(i);       // table 0: pattern n's rows are 8n..8n+7
      vdp->VRAM[0x0800 + i] = static_cast<uint8_t>(~i * 3);  // table 1
    }
    for (int i = 0; i < 32; ++i) {
      vdp->VRAM[0x2000 + i] = static_cast<uint8_t>(i << 4 | 15);                  // colour table at 2000
      vdp->VRAM[0x2040 + i] = static_cast<uint8_t>((15 - i % 16) << 4 | i % 16);  // and at 2040
    }
    WriteRegister(*vdp, 2, 0x0E);  // names at 3800
    WriteRegister(*vdp, 3, 0x80);  // colours at 2000
    WriteRegister(*vdp, 4, 0x00);  // patterns at 0000
    WriteRegister(*vdp, 5, 0x36);  // sprites at 1B00
    WriteRegister(*vdp, 7, 0x04);  // backdrop 4
    vdp->VRAM[0x1B00] = EndOfSpriteList;
    const uint8_t second_list[] = {0x20, 0x30, 0x05, 0x0A, EndOfSpriteList};  // at 1B80: one sprite
    std::copy(std::begin(second_list), std::end(second_list), &vdp->VRAM[0x1B80]);
  }

  // Pattern n at column n % 32, row n / 32: a set bit in the foreground, a clear one in the
  // background of its colour byte (entry n / 8), 0 showing the backdrop.
  void ExpectPatternPicture(uint16_t patterns, uint16_t colours) {
    const VdpPicture picture = PatternTablePicture(*vdp, *screen);
    ASSERT_EQ(picture.width, 256);
    ASSERT_EQ(picture.height, 64);
    int wrong = 0;
    for (int n = 0; n < 256; ++n) {
      const uint8_t colour = vdp->VRAM[colours + n / 8];
      const unsigned foreground = colour >> 4 ? colour >> 4 : 4;
      const unsigned background = colour & 15 ? colour & 15 : 4;
      for (int y = 0; y < 8; ++y) {
        const uint8_t row = vdp->VRAM[patterns + 8 * n + y];
        for (int x = 0; x < 8; ++x) {
          const uint32_t expected = Rgba((row >> (7 - x)) & 1 ? foreground : background);
          wrong += PixelAt(picture, n % 32 * 8 + x, n / 32 * 8 + y) != expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::unique_ptr<VdpChip> vdp = std::make_unique<VdpChip>();
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
};

// The picture shows the patterns without sprites wherever the names and the sprite list lie.
TEST_F(VdpViewsTest, PatternPictureFollowsARegisterWriteAtOnce) {
  ExpectPatternPicture(0x0000, 0x2000);
  WriteRegister(*vdp, 2, 0x0D);  // names at 3400
  ExpectPatternPicture(0x0000, 0x2000);
  WriteRegister(*vdp, 5, 0x37);  // the list with a sprite
  ExpectPatternPicture(0x0000, 0x2000);
  WriteRegister(*vdp, 4, 0x01);
  ExpectPatternPicture(0x0800, 0x2000);
  WriteRegister(*vdp, 3, 0x81);
  ExpectPatternPicture(0x0800, 0x2040);
}

TEST_F(VdpViewsTest, ColourTableAndSpriteListFollowARegisterWriteAtOnce) {
  WriteRegister(*vdp, 3, 0x81);
  const VdpPicture colours = ColourTablePicture(*vdp);
  for (int entry = 0; entry < 32; ++entry) {
    SCOPED_TRACE(entry);
    const uint8_t colour = vdp->VRAM[0x2040 + entry];
    EXPECT_EQ(PixelAt(colours, entry * 8, 0), Rgba(colour >> 4 ? colour >> 4 : 4));
    EXPECT_EQ(PixelAt(colours, entry * 8, 8), Rgba(colour & 15 ? colour & 15 : 4));
  }

  EXPECT_TRUE(SpriteList(*vdp).empty());
  WriteRegister(*vdp, 5, 0x37);
  const auto sprites = SpriteList(*vdp);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].y, 0x20);
  EXPECT_EQ(sprites[0].x, 0x30);
  EXPECT_EQ(sprites[0].name, 0x05);
  EXPECT_EQ(sprites[0].colour, 0x0A);
}

}  // namespace
}  // namespace tivaloren::web
