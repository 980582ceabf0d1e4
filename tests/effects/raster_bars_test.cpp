// The moving bars and the border bars over the effect context: what the load builds from the
// slots, where each frame puts the bars and strips, and golden frames of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/picture/border_bars.h"
#include "core/slot_fields.h"
#include "effects/picture/moving_bars.h"
#include "fxlib/colour_channels.h"
#include "fxlib/raster_bars.h"
#include "platform/picture.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kW = 640, kH = 480, kB = 48;
constexpr uint32_t kClear = 0x203040;

// The scene is kept apart from ::testing::Test so that plain TEST cases can also build it with
// constructor arguments, as StripScene does, while BarsFixture joins it to the TEST_F cases.
struct BarsScene : test::EffectFixture {
  BarsScene() : EffectFixture(kW, kH, kB, 1, test::DesktopOf(kW, kH)) {}

  void movingBars(int32_t count, int32_t speed, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    image.setInt32(SlotId::COP, 0, count).setInt32(SlotId::COP, 4, speed);
    image.setInt32(SlotId::COP, 8, height).setColour(SlotId::COP, 12, r, g, b);
  }
  uint32_t at(int x, int y) const { return renderer.backBuffer().row(y)[x]; }
  // The rows of column x that differ from the clear colour.
  std::vector<int> drawnRows(int x) const {
    std::vector<int> rows;
    for (int y = 0; y < kH; ++y)
      if (at(x, y) != kClear) rows.push_back(y);
    return rows;
  }
};

struct BarsFixture : ::testing::Test, BarsScene {};

TEST_F(BarsFixture, ShippedMovingBarSwingsBetween145And339) {
  movingBars(1, 1, 256, 155, 155, 180);
  switches.movingBarsEnabled = 1;
  MovingBars bars;
  LoadMovingBars(bars, context);
  EXPECT_EQ(bars.baseLine, 339);
  const RasterBar& bar = fx.rasterBars[1];
  // The swing goes upward from the base line: 339 - 194 = 145, the highest row checked at the end.
  // The start angle follows the formula of the next test with height 256: 2 * 339 - 256 - 50 + 128
  // = 500.
  EXPECT_EQ(bar.amplitude, 194);
  EXPECT_EQ(bar.startAngle, 500);
  EXPECT_EQ(bar.waveMode, kUpperSwing);
  int highest = kH, lowest = -1;
  for (int f = 0; f < 720; ++f) {
    frame([&] { DrawMovingBars(bars, context); });
    // The bar's middle row alone has the full colour 155, 155, 180, which is 0x9B9BB4, so finding
    // that one row gives the bar's position.
    const std::vector<int> middle = [&] {
      std::vector<int> rows;
      for (int y = 0; y < kH; ++y)
        if (at(0, y) == 0x9B9BB4) rows.push_back(y);
      return rows;
    }();
    ASSERT_EQ(middle.size(), 1u) << f;
    highest = std::min(highest, middle[0]);
    lowest = std::max(lowest, middle[0]);
  }
  EXPECT_EQ(highest, 145);
  EXPECT_EQ(lowest, 339);
}

TEST_F(BarsFixture, EachBarCarriesItsShareOfTheColourAndItsOwnStartAngle) {
  movingBars(3, 2, 64, 155, 155, 180);
  MovingBars bars;
  LoadMovingBars(bars, context);
  // The share is truncated before it is multiplied: 155 / 3 = 51, so bar 2 gets 102 and not 103;
  // 180 / 3 = 60 gives the blues 60, 120 and 180.
  const uint32_t middles[] = {0x33333C, 0x666678, 0x9999B4};  // 51, 102, 153 of 155
  for (int i = 1; i <= 3; ++i) {
    const RasterBar& bar = fx.rasterBars[i];
    // Neighbouring bars start half a bar height apart: with height 64 the angles are 596, 628 and
    // 660.
    EXPECT_EQ(bar.startAngle, 2 * 339 - 64 - 50 + i * 32) << i;
    EXPECT_EQ(bar.speed, 2.0f);
    EXPECT_EQ(renderer.spriteSurface(bar.sprite)->row(32)[0], middles[i - 1]) << i;
  }
  EXPECT_EQ(fx.rasterBars[4].sprite, kNoObjectNumber);
}

TEST_F(BarsFixture, BarCountIsHeldToTheTablesRoom) {
  struct Case {
    int32_t count;
    int32_t borderBars;
    int32_t expected;
  };
  // A border bar takes the number after the last moving bar, so with border bars on the count
  // stops at 99 to leave number 100 for it; with them off all 100 can be moving bars. A negative
  // count becomes 0.
  const Case cases[] = {{150, 1, 99}, {150, 0, 100}, {100, 1, 99}, {3, 1, 3}, {-5, 0, 0}};
  for (const Case& c : cases) {
    image.setInt32(SlotId::COP, 0, c.count);
    switches.borderBarsEnabled = c.borderBars;
    EXPECT_EQ(MovingBarCount(context), c.expected) << c.count << " " << c.borderBars;
  }
}

TEST_F(BarsFixture, NoMovingBarsDrawNothingAndLeaveNumberOneToTheBorderBar) {
  movingBars(0, 1, 256, 155, 155, 180);
  image.setInt32(SlotId::RAS, 0, 0x0000FF);
  switches.movingBarsEnabled = switches.borderBarsEnabled = 1;
  MovingBars moving;
  LoadMovingBars(moving, context);
  frame([&] { DrawMovingBars(moving, context); }, kClear);
  EXPECT_TRUE(drawnRows(0).empty());
  BorderBars border;
  LoadBorderBars(border, context);
  EXPECT_EQ(border.barNumber, 1);

  movingBars(5, 1, 16, 155, 155, 180);
  LoadMovingBars(moving, context);
  LoadBorderBars(border, context);
  EXPECT_EQ(border.barNumber, 6);
}

TEST_F(BarsFixture, BorderBarsSitOnTheBordersInnerEdges) {
  struct Case {
    int32_t colour;
    std::vector<int> rows;  // drawn rows of column 0, the bar's black top row included
  };
  std::vector<int> colourRows;
  // With kB = 48 the upper bar covers rows 40 to 47, the last rows of the border. The lower one
  // starts one row above its border, at 431, and ends at 438.
  for (int y = kB - 8; y < kB; ++y) colourRows.push_back(y);
  for (int y = kH - kB - 1; y < kH - kB + 7; ++y) colourRows.push_back(y);
  const Case cases[] = {
      {0x3060FF, colourRows},
      {0, {0, 1, 2, 3}},  // black bars, both on row 0: rows -4..3
  };
  for (const Case& c : cases) {
    image.setInt32(SlotId::RAS, 0, c.colour);
    switches.borderBarsEnabled = 1;
    BorderBars bars;
    LoadBorderBars(bars, context);
    StartBorderBars(bars, context);
    for (int f = 0; f < 2; ++f) {
      frame([&] { DrawBorderBars(bars, context); }, kClear);
      EXPECT_EQ(drawnRows(0), c.rows) << c.colour;
    }
  }
}

// A 64 x 24 picture: a colour ramp across, so the strip's place shows in its pixels.
std::vector<uint8_t> StripPicture() {
  Renderer painter(64, 24);
  painter.beginDrawing(kBackBuffer);
  // Blue is 64 + x and so differs in each column, while red steps every 4 columns from 0 to 0xF0;
  // a shifted column therefore cannot be mistaken for its neighbour.
  for (int x = 0; x < 64; ++x) painter.drawBox(x, 0, 1, 24, 0x100000u * (x / 4) + 0x40 + x, true);
  painter.drawBox(0, 10, 64, 4, 0xFFFFFF, true);
  painter.endDrawing();
  return EncodeBmp(painter.backBuffer());
}

struct StripScene : BarsScene {
  BorderBars bars;
  explicit StripScene(int32_t speed = 64) {
    // A colour field of -1 selects the picture strip instead of a bar. The image and the switch
    // are filled before the load, which reads them.
    image.setInt32(SlotId::RAS, 0, -1).setInt32(SlotId::RAS, 4, speed);
    image.setBytes(SlotId::RAS, RASFields::picture.offset, StripPicture());
    switches.borderBarsEnabled = 1;
    LoadBorderBars(bars, context);
    StartBorderBars(bars, context);
  }
};

TEST(BorderStrips, PictureIsStretchedToTheScreensWidthAndCentredOnTheEdges) {
  StripScene strips;
  ASSERT_EQ(strips.renderer.spriteWidth(strips.bars.strip), kW);
  ASSERT_EQ(strips.renderer.spriteHeight(strips.bars.strip), 24);
  EXPECT_FALSE(strips.renderer.isImage(strips.bars.strip));
  EXPECT_EQ(strips.bars.top, kB - 1 - 12);
  EXPECT_EQ(strips.bars.bottom, kH - kB - 12);
  const std::vector<int> scrolls = {0, 64, 128};
  for (int s : scrolls) {
    // scroll is read before the frame because each draw uses the current value and then adds the
    // speed of 64.
    EXPECT_EQ(strips.bars.scroll, s);
    strips.frame([&] { DrawBorderBars(strips.bars, strips.context); }, kClear);
    // Column x of the top strip shows the stretched column x - s, the bottom one x + s.
    const Surface& stretched = *strips.renderer.spriteSurface(strips.bars.strip);
    for (int x : {0, 100, 639}) {
      // Adding kW keeps the left side of % from going negative: at s = 64 and x = 0 the upper
      // strip shows column 576, and at x = 639 the lower one shows column 63.
      EXPECT_EQ(strips.at(x, strips.bars.top), stretched.row(0)[(x - s + kW) % kW]) << s;
      EXPECT_EQ(strips.at(x, strips.bars.bottom), stretched.row(0)[(x + s) % kW]) << s;
    }
  }
}

TEST(BorderStrips, ScrollWrapsOnlyPastTheScreensWidth) {
  StripScene strips(100);
  std::vector<int32_t> scrolls;
  for (int f = 0; f < 9; ++f) {
    scrolls.push_back(strips.bars.scroll);
    DrawBorderBars(strips.bars, strips.context);
  }
  // From 600 the next step would be 700, past 640, and scroll goes back to 0 instead of keeping
  // the extra 60.
  EXPECT_EQ(scrolls, (std::vector<int32_t>{0, 100, 200, 300, 400, 500, 600, 0, 100}));
}

TEST(BorderStrips, NegativeSpeedLeavesTheScreenAfterWidthOverSpeedFrames) {
  StripScene strips(-64);
  const int top = strips.bars.top, bottom = strips.bars.bottom;
  for (int f = 1; f <= 12; ++f) {
    strips.frame([&] { DrawBorderBars(strips.bars, strips.context); }, kClear);
    const bool shown = strips.at(0, top) != kClear && strips.at(kW - 1, bottom) != kClear;
    // Frame f is drawn at scroll -64 * (f - 1): frame 10 at -576 still shows the last 64 columns,
    // frame 11 at -640 shows none. No wrap follows, so scroll keeps falling to -768.
    EXPECT_EQ(shown, f <= kW / 64) << f;
  }
  EXPECT_EQ(strips.bars.scroll, -12 * 64);
}

TEST_F(BarsFixture, GoldenMovingBars) {
  movingBars(6, 3, 96, 120, 200, 255);
  MovingBars bars;
  LoadMovingBars(bars, context);
  for (int f = 0; f < 40; ++f) frame([&] { DrawMovingBars(bars, context); });
  ExpectMatchesGolden(renderer.backBuffer(), "moving-bars");
}

TEST_F(BarsFixture, GoldenBorderBarsInBarMode) {
  image.setInt32(SlotId::RAS, 0, static_cast<int32_t>(ColourFromChannels(255, 160, 40)));
  BorderBars bars;
  LoadBorderBars(bars, context);
  StartBorderBars(bars, context);
  frame([&] { DrawBorderBars(bars, context); }, kClear);
  ExpectMatchesGolden(renderer.backBuffer(), "border-bars-colour");
}

TEST(BorderStrips, GoldenBorderBarsInPictureMode) {
  StripScene strips(24);
  // Five frames at speed 24 draw at scrolls 0, 24, 48, 72 and 96; the picture compared is the one
  // at 96.
  for (int f = 0; f < 5; ++f)
    strips.frame([&] { DrawBorderBars(strips.bars, strips.context); }, kClear);
  ExpectMatchesGolden(strips.renderer.backBuffer(), "border-bars-picture");
}

}  // namespace
}  // namespace brontavel
