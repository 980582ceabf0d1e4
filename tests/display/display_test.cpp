/*
 * Tests how the demo's windows are opened, paced, moved and framed by a skin, all on a headless
 * backend with a 1920 x 1080 desktop, so no real display is needed. Screen settings are written
 * into an SCR slot and read back by ReadScreenSettings. OpenDisplay comes first in each test,
 * because it creates the demo window and can clear the skin switch; pacing, housekeeping and the
 * skin then work with the same Screen and backend. Results are read from the backend's window
 * geometry, clock and counters.
 */
#include <gtest/gtest.h>

#include "core/switches.h"
#include "core/slot_fields.h"
#include "display/display.h"
#include "display/screen.h"
#include "display/window_skin.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture.h"
#include "support/skin_fixture.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

const DisplayInfo kDesktop{1920, 1080, 60};

// The defaults give a centred window at 100 frames per second. Position (0, 0) stands for centred,
// while (100, 0) is taken as written.
Screen screenFor(int32_t displayMode, int32_t width, int32_t height, int32_t windowX = 0,
                 int32_t windowY = 0, int32_t nativeSurface = 0, int32_t frameRate = 100) {
  test::SlotImage image;
  image.setInt32(SlotId::SCR, SCRFields::displayMode.offset, displayMode)
      .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, width)
      .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, height)
      .setInt32(SlotId::SCR, SCRFields::windowX.offset, windowX)
      .setInt32(SlotId::SCR, SCRFields::windowY.offset, windowY)
      .setInt32(SlotId::SCR, SCRFields::nativeSurface.offset, nativeSurface)
      .setInt32(SlotId::SCR, SCRFields::frameRate.offset, frameRate);
  return ReadScreenSettings(image.slots(), 32, kDesktop);
}

HeadlessSettings desktopSettings() {
  HeadlessSettings settings;
  settings.desktop = kDesktop;
  // 800 x 600 is listed at two depths, so the depth asked for decides between them; 1000 x 700 is
  // not listed, which makes that full-screen case fail.
  settings.displayModes = {{640, 480, 32}, {800, 600, 16}, {800, 600, 32}};
  return settings;
}

TEST(OpenDisplay, EachDisplayMode) {
  struct Case {
    const char* name;
    Screen screen;
    bool opened, fullScreen;
    int x, y, width, height, surfaceWidth, surfaceHeight;
  };
  // Centring halves what the desktop leaves: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
  // The mode 0 rows draw on a 640 x 480 surface even when the window is larger. The mode 2 row
  // ignores its position of 100 and, with a native surface, draws on the full 1920 x 1080.
  const Case cases[] = {
      {"default window, centred", screenFor(0, 640, 480), true, false, 640, 300, 640, 480, 640,
       480},
      {"800 x 600 window stretching 640 x 480", screenFor(0, 800, 600), true, false, 560, 240,
       800, 600, 640, 480},
      {"placed at (100, 0)", screenFor(0, 640, 480, 100, 0), true, false, 100, 0, 640, 480, 640,
       480},
      {"desktop-size window", screenFor(2, 640, 480, 100, 0, 1), true, false, 0, 0, 1920, 1080,
       1920, 1080},
      {"full screen of a listed mode", screenFor(1, 800, 600), true, true, 0, 0, 800, 600, 800,
       600},
      {"full screen of a mode the system lacks", screenFor(1, 1000, 700), false, false, 0, 0, 0,
       0, 0, 0},
  };
  for (const Case& c : cases) {
    HeadlessBackend backend(desktopSettings());
    Switches switches{};
    switches.skinEnabled = 1;
    EXPECT_EQ(OpenDisplay(c.screen, switches, backend), c.opened) << c.name;
    const WindowGeometry window = backend.windowGeometry(kDemoWindow);
    EXPECT_EQ(window.exists, c.opened) << c.name;
    EXPECT_EQ(window.fullScreen, c.fullScreen) << c.name;
    // A full-screen window is visible at once; an ordinary one stays hidden until ShowDemoWindow.
    EXPECT_EQ(window.visible, c.fullScreen) << c.name;
    EXPECT_EQ(window.x, c.x) << c.name;
    EXPECT_EQ(window.y, c.y) << c.name;
    EXPECT_EQ(window.width, c.width) << c.name;
    EXPECT_EQ(window.height, c.height) << c.name;
    EXPECT_EQ(backend.surfaceWidth(), c.surfaceWidth) << c.name;
    EXPECT_EQ(backend.surfaceHeight(), c.surfaceHeight) << c.name;
    // Mode 1 clears the skin switch even when the system lacks the mode and nothing opens.
    EXPECT_EQ(switches.skinEnabled, c.screen.displayMode == 1 ? 0 : 1) << c.name;

    // After a failed open this call must not make a window appear: visible stays false.
    ShowDemoWindow(c.screen, backend);
    EXPECT_EQ(backend.windowGeometry(kDemoWindow).visible, c.opened) << c.name;
  }
}

TEST(OpenDisplay, LowQualityFullScreenAt16Bits) {
  HeadlessBackend backend(desktopSettings());
  Switches switches{};
  Screen screen = screenFor(1, 800, 600);
  // Overrides the depth that came with the settings, so the 800 x 600 mode at 16 bits is taken and
  // not the one at 32.
  screen.colourDepth = 16;
  ASSERT_TRUE(OpenDisplay(screen, switches, backend));
  EXPECT_EQ(backend.bitsPerPixel(), 16);
}

TEST(FramePacing, FrameRateOrRefreshRateOfTheCurrentMode) {
  struct Case {
    const char* name;
    int32_t frameRate;
    int frames;
    uint32_t milliseconds;
  };
  // At 60 Hz a frame lasts 16 2/3 ms, so the fractions must add up from frame to frame: sixty
  // frames cut to 16 ms each would end at 960 and not 1000.
  const Case cases[] = {
      {"100 frames per second", 100, 200, 2000},
      {"0 follows the 60 Hz desktop", 0, 60, 1000},
      {"a negative rate counts as 0", -5, 30, 500},
  };
  for (const Case& c : cases) {
    HeadlessBackend backend(desktopSettings());
    Switches switches{};
    const Screen screen = screenFor(0, 640, 480, 0, 0, 0, c.frameRate);
    OpenDisplay(screen, switches, backend);
    // Comes after OpenDisplay, since a rate of 0 or less follows the refresh rate of the mode then
    // in use.
    SetFramePacing(screen, backend);
    const Surface frame(screen.W, screen.H);
    for (int i = 0; i < c.frames; ++i) backend.present(frame);
    EXPECT_EQ(backend.milliseconds(), c.milliseconds) << c.name;
  }
}

TEST(WindowHousekeeping, ClickStartsAWindowMoveOnlyWhenNothingElseUsesIt) {
  struct Case {
    const char* name;
    int32_t displayMode, nativeSurface, skinEnabled;
    bool fadeOverlay;
    int dragRequests;
  };
  // The fade overlay, a native surface, the skin and full screen each prevent the move on their
  // own, which is why each has its own row.
  const Case cases[] = {
      {"plain stretched window", 0, 0, 0, false, 1},
      {"with the fade overlay", 0, 0, 0, true, 0},
      {"with a native surface", 0, 1, 0, false, 0},
      {"with the skin", 0, 0, 1, false, 0},
      {"desktop-size window", 2, 0, 0, false, 1},
      {"full screen", 1, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    HeadlessSettings settings = desktopSettings();
    settings.keys = {{0, VirtualKey::LeftButton, 1}};
    HeadlessBackend backend(settings);
    const Screen screen = screenFor(c.displayMode, 640, 480, 0, 0, c.nativeSurface);
    Switches switches{};
    OpenDisplay(screen, switches, backend);
    // Set after opening, because OpenDisplay clears the switch in full screen.
    switches.skinEnabled = c.skinEnabled;
    WindowHousekeeping(screen, switches, c.fadeOverlay, backend);
    // Called again with no new press scripted: one click asks for one move, not one per call.
    WindowHousekeeping(screen, switches, c.fadeOverlay, backend);
    EXPECT_EQ(backend.windowDragRequests(), c.dragRequests) << c.name;
  }
}

using test::PutSkin;

// At 40 x 30 the picture is far smaller than the skin windows below, so an image of window size
// shows that it was scaled. Its first pixel differs from the rest.
std::vector<uint8_t> skinBmp() {
  Surface picture(40, 30);
  for (uint32_t& pixel : picture.pixels) pixel = 0xFF00FF;
  picture.pixels[0] = 0x123456;
  return EncodeBmp(picture);
}

TEST(WindowSkin, SizedFromTheConfiguredSizeAndCentredThenOffset) {
  struct Case {
    const char* name;
    int32_t width, height, percent, offsetX, offsetY;
    std::vector<uint8_t> picture;
    bool packed;
    int skinX, skinY, skinWidth, skinHeight;
    int imageWidth, imageHeight;
  };
  // The percentage is added to the configured size, not to the 640 x 480 surface: 800 + 80 = 880,
  // placed at (1920 - 880) / 2 = 520. Offsets are added after centring, 520 - 15 = 505. In the
  // rounded row 641 + 32.05 becomes 673, and half of 1920 - 673 = 1247 is cut to 623.
  const Case cases[] = {
      {"10 % on 800 x 600", 800, 600, 10, 0, 0, skinBmp(), false, 520, 210, 880, 660, 880, 660},
      {"moved by the offsets", 800, 600, 10, -15, 25, skinBmp(), true, 505, 235, 880, 660, 880,
       660},
      {"rounded sums", 641, 481, 5, 0, 0, skinBmp(), false, 623, 287, 673, 505, 673, 505},
      {"an undecodable picture still opens the window", 640, 480, 10, 0, 0, {1, 2, 3}, false,
       608, 276, 704, 528, 0, 0},
  };
  for (const Case& c : cases) {
    test::SlotImage image;
    PutSkin(image, c.offsetX, c.offsetY, c.percent, c.picture, c.packed);
    HeadlessBackend backend(desktopSettings());
    const Screen screen = screenFor(0, c.width, c.height);
    Switches switches{};
    switches.skinEnabled = 1;
    OpenDisplay(screen, switches, backend);

    test::SkinFixture skin(image);
    skin.build(screen, switches.skinEnabled, backend);

    const WindowGeometry window = backend.windowGeometry(kSkinWindow);
    ASSERT_TRUE(window.exists) << c.name;
    EXPECT_TRUE(window.visible) << c.name;
    EXPECT_EQ(window.x, c.skinX) << c.name;
    EXPECT_EQ(window.y, c.skinY) << c.name;
    EXPECT_EQ(window.width, c.skinWidth) << c.name;
    EXPECT_EQ(window.height, c.skinHeight) << c.name;
    EXPECT_EQ(skin.image.width, c.imageWidth) << c.name;
    EXPECT_EQ(skin.image.height, c.imageHeight) << c.name;
    // A new fixture gets the first number, also when the picture cannot be decoded.
    EXPECT_EQ(skin.imageNumber, kFirstObjectNumber) << c.name;

    // Built a second time, the skin closes: the operation toggles.
    skin.build(screen, switches.skinEnabled, backend);
    EXPECT_FALSE(backend.windowGeometry(kSkinWindow).exists) << c.name;
  }
}

TEST(WindowSkin, NoWindowOfImpossibleSize) {
  // On a width of 640 these percentages give 640 - 640 = 0, 640 - 960 = -320 and 640 + 12,800,000
  // = 12,800,640 pixels.
  for (int32_t percent : {-100, -150, 2000000}) {
    test::SlotImage image;
    PutSkin(image, 0, 0, percent, skinBmp(), false);
    HeadlessBackend backend(desktopSettings());
    const Screen screen = screenFor(0, 640, 480);
    Switches switches{};
    switches.skinEnabled = 1;
    OpenDisplay(screen, switches, backend);
    test::SkinFixture skin(image);
    skin.build(screen, switches.skinEnabled, backend);
    EXPECT_FALSE(backend.windowGeometry(kSkinWindow).exists) << percent;
    // The picture itself is valid, so the 0 shows that no image is kept for a window that was not
    // opened.
    EXPECT_EQ(skin.image.width, 0) << percent;
  }
}

TEST(WindowSkin, NeverInFullScreen) {
  test::SlotImage image;
  PutSkin(image, 0, 0, 10, skinBmp(), false);
  HeadlessBackend backend(desktopSettings());
  const Screen screen = screenFor(1, 800, 600);
  Switches switches{};
  switches.skinEnabled = 1;
  ASSERT_TRUE(OpenDisplay(screen, switches, backend));
  test::SkinFixture skin(image);
  // OpenDisplay has cleared the switch by now, so build is called with 0 although the test set 1.
  skin.build(screen, switches.skinEnabled, backend);
  EXPECT_FALSE(backend.windowGeometry(kSkinWindow).exists);
}

TEST(WindowSkin, ActivatedOnQuit) {
  test::SlotImage image;
  PutSkin(image, 0, 0, 10, skinBmp(), false);
  HeadlessBackend backend(desktopSettings());
  const Screen screen = screenFor(0, 640, 480);
  Switches switches{};
  switches.skinEnabled = 1;
  OpenDisplay(screen, switches, backend);
  test::SkinFixture skin(image);
  skin.build(screen, switches.skinEnabled, backend);
  ShowDemoWindow(screen, backend);
  // The skin is already built and visible, yet it becomes active only through the call below,
  // which also leaves the demo window inactive.
  EXPECT_FALSE(backend.windowGeometry(kSkinWindow).active);
  ActivateSkinWindow(switches, backend);
  EXPECT_TRUE(backend.windowGeometry(kSkinWindow).active);
  EXPECT_FALSE(backend.windowGeometry(kDemoWindow).active);
}

}  // namespace
}  // namespace brontavel
