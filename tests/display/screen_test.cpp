/*
 * Checks how raw fields of the SCR slot turn into a Screen. Each settings test writes values into
 * a SlotImage at the field offsets, hands its slots to ReadScreenSettings with a colour depth and
 * a desktop size, and compares what comes back. The table covers window, full-screen and
 * desktop-size modes, with sizes and borders that are out of range; BorderHeight is also called
 * directly for its rounding.
 */
#include <gtest/gtest.h>

#include "display/screen.h"
#include "core/slot_fields.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

TEST(ScreenQuantities, FromDisplayModeAndSurfaceSetting) {
  struct Case {
    const char* name;
    int32_t displayMode, width, height, windowX, windowY, borderPercent, nativeSurface;
    int windowWidth, windowHeight;
    bool centred;
    int W, H, B;
  };
  // Only the displayMode 2 rows depend on this size. They store 800 x 600 at (100, 50) yet expect
  // 1920 x 1080 and centred, so the desktop replaces both the stored size and the stored place.
  const DisplayInfo desktop{1920, 1080, 60};
  const Case cases[] = {
      {"window, stretched surface", 0, 1024, 768, 0, 0, 0, 0, 1024, 768, true, 640, 480, 0},
      {"window, native surface", 0, 1024, 768, 0, 0, 0, 1, 1024, 768, true, 1024, 768, 0},
      {"full screen", 1, 800, 600, 0, 0, 5, 0, 800, 600, false, 800, 600, 30},
      {"full screen ignores the surface setting", 1, 800, 600, 0, 0, 0, 1, 800, 600, false, 800,
       600, 0},
      {"desktop-size window, stretched", 2, 800, 600, 100, 50, 0, 0, 1920, 1080, true, 640, 480,
       0},
      {"desktop-size window, native", 2, 800, 600, 100, 50, 0, 1, 1920, 1080, true, 1920, 1080,
       0},
      {"border of 10 % of 480", 0, 640, 480, 0, 0, 10, 0, 640, 480, true, 640, 480, 48},
      {"border of 5 % of 600", 0, 800, 600, 0, 0, 5, 1, 800, 600, true, 800, 600, 30},
      {"windowX 100 and windowY 0 is not centred", 0, 640, 480, 100, 0, 0, 0, 640, 480, false,
       640, 480, 0},
      {"a place summing to 0 is centred", 0, 640, 480, 100, -100, 0, 0, 640, 480, true, 640,
       480, 0},
      {"a bad size is kept to one pixel", 0, -5, 0, 0, 0, 0, 1, 1, 1, true, 1, 1, 0},
      {"a huge size is kept to what a surface may be", 0, 100000, 2147483647, 0, 0, 0, 1,
       kMaxScreenSide, kMaxScreenSide, true, kMaxScreenSide, kMaxScreenSide, 0},
      {"a border beyond the height is kept to the height", 0, 640, 480, 0, 0, 1000000, 0, 640,
       480, true, 640, 480, 480},
      {"a negative border is none", 0, 640, 480, 0, 0, -10, 0, 640, 480, true, 640, 480, 0},
  };
  for (const Case& c : cases) {
    test::SlotImage image;
    image.setInt32(SlotId::SCR, SCRFields::displayMode.offset, c.displayMode)
        .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, c.width)
        .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, c.height)
        .setInt32(SlotId::SCR, SCRFields::windowX.offset, c.windowX)
        .setInt32(SlotId::SCR, SCRFields::windowY.offset, c.windowY)
        .setInt32(SlotId::SCR, SCRFields::borderPercent.offset, c.borderPercent)
        .setInt32(SlotId::SCR, SCRFields::nativeSurface.offset, c.nativeSurface);
    const Screen screen = ReadScreenSettings(image.slots(), 32, desktop);
    EXPECT_EQ(screen.windowWidth, c.windowWidth) << c.name;
    EXPECT_EQ(screen.windowHeight, c.windowHeight) << c.name;
    // Full-screen rows skip this check, so the false in their centred column is a filler and says
    // nothing about windowCentred.
    if (c.displayMode != 1) {
      EXPECT_EQ(screen.windowCentred, c.centred) << c.name;
    }
    EXPECT_EQ(screen.W, c.W) << c.name;
    EXPECT_EQ(screen.H, c.H) << c.name;
    EXPECT_EQ(screen.B, c.B) << c.name;
  }
}

TEST(ScreenQuantities, BorderRoundsHalvesToEven) {
  // 150 / 100 = 1.5, 250 / 100 = 2.5, 50 / 100 * 7 = 3.5: all exact in binary.
  EXPECT_EQ(BorderHeight(150, 1), 2);
  // This case tells the rounding rules apart: halves rounded up would give 3 here, while 1.5 and
  // 3.5 go to 2 and 4 under either rule.
  EXPECT_EQ(BorderHeight(250, 1), 2);
  EXPECT_EQ(BorderHeight(50, 7), 4);
}

TEST(ScreenSettings, FieldsReadAsStored) {
  test::SlotImage image;
  image.setInt32(SlotId::SCR, SCRFields::quitKey.offset, 27)
      .setColour(SlotId::SCR, SCRFields::clearColour.offset, 1, 2, 3)
      .setColour(SlotId::SCR, SCRFields::transparentColour.offset, 255, 0, 255)
      .setInt32(SlotId::SCR, SCRFields::frameRate.offset, 75)
      .setText(SlotId::SCR, SCRFields::title.offset, "Nineteen characters", SCRFields::title.width);
  const Screen screen = ReadScreenSettings(image.slots(), 16, {1920, 1080, 60});
  EXPECT_EQ(screen.quitKey, 27);
  // The first component given to setColour ends up in the low byte, so 1, 2, 3 reads back as
  // 0x030201. 255, 0, 255 looks the same in either order, which leaves this line alone to pin it.
  EXPECT_EQ(screen.clearColour, 0x030201u);
  EXPECT_EQ(screen.transparentColour, 0xFF00FFu);
  EXPECT_EQ(screen.frameRate, 75);
  EXPECT_EQ(screen.title, "Nineteen characters");
  // The depth comes from the 16 passed to ReadScreenSettings; nothing was stored for it above.
  EXPECT_EQ(screen.colourDepth, 16);
}

}  // namespace
}  // namespace brontavel
