/*
 * Pins down the headless backend as a deterministic display: time, input and random numbers follow
 * from what the caller configures and calls, not from the machine. Showing a frame is the main
 * step: present() moves the virtual clock on, hands the frame to the sink and advances the key
 * script by one frame. Settings go in through the constructor, so a test fills a HeadlessSettings
 * first and builds the backend from it. Each test makes its own backends, so no clock, frame count
 * or random state carries over.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"

namespace brontavel {
namespace {

TEST(HeadlessClock, OneFramePeriodPerShownFrame) {
  HeadlessBackend backend;
  const Surface frame(4, 4);
  EXPECT_EQ(backend.milliseconds(), 0u);
  backend.setFrameRate(100);
  for (int i = 0; i < 3; ++i) backend.present(frame);
  EXPECT_EQ(backend.milliseconds(), 30u);
  backend.sleep(500);
  EXPECT_EQ(backend.milliseconds(), 530u);
  // 1000 / 60 ms does not divide: the clock keeps the fraction instead of drifting.
  backend.setFrameRate(60);
  // 59 frames last 983.33 ms, read as 983; the 60th completes the second. Adding a whole 16 ms per
  // frame would give only 944 and 960.
  for (int i = 0; i < 59; ++i) backend.present(frame);
  EXPECT_EQ(backend.milliseconds(), 530u + 983u);
  backend.present(frame);
  EXPECT_EQ(backend.milliseconds(), 1530u);
}

TEST(HeadlessFrames, HandedToTheCallerInOrder) {
  HeadlessBackend backend;
  std::vector<int> numbers;
  std::vector<uint32_t> firstPixels;
  backend.setFrameSink([&](const Surface& frame, int number) {
    numbers.push_back(number);
    firstPixels.push_back(frame.pixels[0]);
  });
  Surface frame(2, 2);
  for (uint32_t colour : {0x112233u, 0x445566u, 0x778899u}) {
    frame.pixels[0] = colour;
    backend.present(frame);
  }
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(firstPixels, (std::vector<uint32_t>{0x112233u, 0x445566u, 0x778899u}));
  EXPECT_EQ(backend.shownFrames(), 3);
}

TEST(HeadlessKeys, ScriptedByFrameNumber) {
  struct Case {
    const char* name;
    ScriptedKey key;
    std::vector<int> pollAfterFrames;  // polls the key once after this many frames were shown
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {"down for its frame only", {2, 27, 1}, {0, 1, 2, 3}, {false, false, true, false}},
      {"from the start", {0, 27, 1}, {0, 1}, {true, false}},
      {"pressed since the previous poll counts once", {2, 27, 1}, {1, 4, 4, 5},
       {false, true, false, false}},
      {"held for three frames", {1, 27, 3}, {1, 2, 3, 4}, {true, true, true, false}},
      {"held: every poll of the frame sees it", {1, 27, 2}, {1, 1, 1}, {true, true, true}},
  };
  for (const Case& c : cases) {
    HeadlessSettings settings;
    settings.keys = {c.key};
    HeadlessBackend backend(settings);
    const Surface frame(1, 1);
    std::vector<bool> seen;
    // The numbers are totals, not steps, so they must not decrease. A repeated number polls again
    // with no frame between: with the key down at frame 2 only, polls at 1, 4, 4 see false, true,
    // false, as the first poll at 4 uses up the press.
    for (int frames : c.pollAfterFrames) {
      while (backend.shownFrames() < frames) backend.present(frame);
      seen.push_back(backend.keyPressed(27));
    }
    EXPECT_EQ(seen, c.expected) << c.name;
    EXPECT_FALSE(backend.keyPressed(32)) << c.name;
  }
}

TEST(HeadlessKeys, CodesOutsideTheTableAreNeverPressed) {
  HeadlessSettings settings;
  // All three are scripted for frame 0, the frame being polled, so only the code's range can keep
  // them unpressed.
  settings.keys = {{0, 0, 1}, {0, 256, 1}, {0, -1, 1}};
  HeadlessBackend backend(settings);
  for (int code : {0, 256, -1, 100000}) EXPECT_FALSE(backend.keyPressed(code)) << code;
}

TEST(HeadlessKeys, LeftButtonIsAlsoAWindowEvent) {
  HeadlessSettings settings;
  settings.keys = {{1, VirtualKey::LeftButton, 1}};
  HeadlessBackend backend(settings);
  EXPECT_EQ(backend.pollWindowEvent(), WindowEventKind::NoEvent);
  backend.present(Surface(1, 1));
  EXPECT_TRUE(backend.mouse().leftButton);
  EXPECT_EQ(backend.pollWindowEvent(), WindowEventKind::LeftButtonDown);
  EXPECT_EQ(backend.pollWindowEvent(), WindowEventKind::NoEvent);
}

TEST(HeadlessDisplay, DesktopAndModesAsConfigured) {
  HeadlessSettings settings;
  settings.desktop = {1280, 1024, 75};
  settings.displayModes = {{320, 240, 16}, {320, 240, 32}};
  HeadlessBackend backend(settings);
  EXPECT_EQ(backend.displayModes().size(), 2u);
  EXPECT_EQ(backend.currentDisplay().width, 1280);
  EXPECT_EQ(backend.currentDisplay().refreshRate, 75);
  ASSERT_TRUE(backend.openFullScreen(320, 240, 32, "t"));
  // In full screen the current mode is the new one.
  EXPECT_EQ(backend.currentDisplay().width, 320);
  EXPECT_EQ(backend.currentDisplay().height, 240);
  // A mode must be listed in full: 640 x 480 is absent, and 320 x 240 is there with 16 and 32 but
  // not 24.
  EXPECT_FALSE(backend.openFullScreen(640, 480, 32, "t"));
  EXPECT_FALSE(backend.openFullScreen(320, 240, 24, "t"));
}

TEST(HeadlessDisplay, DesktopPictureGrabbedBlackBeyondItsEdges) {
  HeadlessSettings settings;
  settings.desktopPicture = Surface(4, 3);
  // Pixel (x, y) holds y * 4 + x + 1, so no desktop pixel is 0 and a 0 in a grab can only come
  // from outside the picture.
  for (size_t i = 0; i < settings.desktopPicture.pixels.size(); ++i)
    settings.desktopPicture.pixels[i] = static_cast<uint32_t>(i + 1);
  HeadlessBackend backend(settings);
  struct Case {
    const char* name;
    int x, y, width, height;
    std::vector<uint32_t> pixels;
  };
  // From (1, 1) the first pixel is 1 * 4 + 1 + 1 = 6. From (-1, -1) only the last of the four
  // lands on the desktop, at (0, 0). In the last case x + 1 no longer fits an int, yet the result
  // must still be black.
  const Case cases[] = {
      {"inside", 1, 1, 2, 2, {6, 7, 10, 11}},
      {"over the top-left edge", -1, -1, 2, 2, {0, 0, 0, 1}},
      {"over the bottom-right edge", 3, 2, 2, 2, {12, 0, 0, 0}},
      {"beyond the desktop", 100, 100, 1, 1, {0}},
      {"far beyond the integers", 2147483647, 2147483647, 2, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    Surface grabbed;
    ASSERT_TRUE(backend.grabDesktop(c.x, c.y, c.width, c.height, grabbed)) << c.name;
    EXPECT_EQ(grabbed.width, c.width) << c.name;
    EXPECT_EQ(grabbed.pixels, c.pixels) << c.name;
  }
  Surface untouched;
  EXPECT_FALSE(backend.grabDesktop(0, 0, 0, 5, untouched));
  EXPECT_FALSE(backend.grabDesktop(0, 0, -3, 5, untouched));
}

TEST(Random, UniformInZeroToN) {
  HeadlessBackend first, second;
  first.seedRandom(1234);
  second.seedRandom(1234);
  // Random(5) includes 5 itself, hence six counters. 6000 draws average 1000 for each value, and
  // the fixed seed makes the counts repeatable.
  std::vector<int> counts(6, 0);
  for (int i = 0; i < 6000; ++i) {
    const int value = first.Random(5);
    ASSERT_EQ(value, second.Random(5));
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 5);
    ++counts[value];
  }
  for (int count : counts) EXPECT_GT(count, 800);
  EXPECT_EQ(first.Random(0), 0);
  EXPECT_EQ(first.Random(-7), 0);
  // The upper bound is inclusive, so the number of possible values, 2147483648, does not fit an
  // int.
  const int large = first.Random(2147483647);
  EXPECT_GE(large, 0);
}

TEST(Random, UnseededStartsFromTheClock) {
  // The headless clock is virtual, so two runs without a seed agree too.
  HeadlessBackend first, second;
  EXPECT_EQ(first.Random(1000000), second.Random(1000000));
  // No frame has been shown, so the clock stands at 0 and an unseeded backend must match one
  // seeded with 0.
  HeadlessBackend seeded;
  seeded.seedRandom(0);
  HeadlessBackend unseeded;
  EXPECT_EQ(unseeded.Random(1000000), seeded.Random(1000000));
}

}  // namespace
}  // namespace brontavel
