// Animated text pages: the start values each flag gives a line, the moves frame by frame,
// the groups taking turns, and the demo's own pages in a running player.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "effects/text/animated_pages.h"
#include "core/slot_fields.h"
#include "effects/text/text_pages.h"
#include "effects/text_font_pictures.h"
#include "fxlib/fonts.h"
#include "loop/effect_table.h"
#include "loop/layers.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

// Byte offset in the DAT slot at which both player tests write 1. The fixture tests skip it,
// because they build and draw the pages directly instead of running the player.
constexpr size_t kTextPagesSwitch = 44;
constexpr int kAnimatedMode = 11;
constexpr uint32_t kDemoFlags = LineFlag::ZoomOpen | LineFlag::DriftUp | LineFlag::PulseGrow;

// The last line and last page are counted from 0, so the defaults describe two pages of three
// lines, the six that kSixLines holds. Tests fill this with designated initializers, which must
// follow the declaration order, so moving a field here stops them compiling.
struct AnimatedSlot {
  uint32_t startFlags = 0;
  int32_t lastLine = 2;
  int32_t lastPage = 1;
  int32_t holdTime = 100;
  int32_t fontSize = 1;
  float speed = 0.5f;
  int32_t alphaStep = 10;
  // Zero puts the end of the area at the screen height less the border, 480 - 80 = 400. Another
  // value that is not below top is added to top: 36 with a top of 100 gives 136.
  int32_t bottom = 0;
  int32_t left = 40;
  int32_t top = 100;
};

// The mode and the alignment are fixed here and the rest comes from the slot. The cast of the
// flags keeps all 32 bits, so 0xFFFFFFFF arrives whole. The text is copied without a terminator,
// so the caller has to include the closing byte 1 itself.
void WriteAnimatedPages(test::SlotImage& image, const AnimatedSlot& slot,
                        const std::string& text) {
  image.setInt32(SlotId::PGE, PGEFields::left.offset, slot.left)
      .setInt32(SlotId::PGE, PGEFields::top.offset, slot.top)
      .setInt32(SlotId::PGE, PGEFields::pageMode.offset, kAnimatedMode)
      .setInt32(SlotId::PGE, PGEFields::alignment.offset, 11)
      .setInt32(SlotId::PGE, PGEFields::lastLine.offset, slot.lastLine)
      .setInt32(SlotId::PGE, PGEFields::holdTime.offset, slot.holdTime)
      .setInt32(SlotId::PGE, PGEFields::fontSize.offset, slot.fontSize)
      .setInt32(SlotId::PGE, PGEFields::lastPage.offset, slot.lastPage)
      .setFloat(SlotId::PGE, PGEFields::speed.offset, slot.speed)
      .setInt32(SlotId::PGE, PGEFields::alphaStep.offset, slot.alphaStep)
      .setInt32(SlotId::PGE, PGEFields::startFlags.offset, static_cast<int32_t>(slot.startFlags))
      .setInt32(SlotId::PGE, PGEFields::bottom.offset, slot.bottom)
      .setBytes(SlotId::PGE, PGEFields::text.offset, std::vector<uint8_t>(text.begin(), text.end()));
}

const std::string kSixLines = "ONE\r\nTWO\r\nTHREE\r\nFOUR\r\nFIVE\r\nSIX\r\n\x01";

struct AnimatedFrames : ::testing::Test {
  HeadlessBackend backend;
  Renderer renderer{640, 480};
  FontTables fonts;
  ObjectNumberAllocator numbers;
  TextPages pages;
  AnimatedPages animated;

  // The order matters: the font must be loaded and ParsePages must have filled the pages before
  // BuildAnimatedPages reads them. The fixed seed gives the random start values the same sequence
  // in each run. A failed ASSERT_TRUE returns from Build alone, so the calling test would go on
  // with unbuilt pages.
  void Build(const AnimatedSlot& slot, const std::string& text = kSixLines) {
    backend.seedRandom(77);
    const std::vector<uint8_t> picture = test::ColourCellFontPicture(16);
    ASSERT_TRUE(LoadFont16(fonts, renderer, numbers, 0, picture.data(), picture.size()));
    test::SlotImage image;
    WriteAnimatedPages(image, slot, text);
    int32_t functionKeys = 0;
    ParsePages(pages, image.slots(), functionKeys);
    BuildAnimatedPages(animated, pages, image.slots(), fonts, renderer, numbers, backend,
                       PageScreen{640, 480, 80});
  }

  // One call is one step of the animation as well as one drawing, since DrawAnimatedPages moves
  // the lines itself. The tests therefore measure time in calls of Frame.
  void Frame() {
    renderer.begin3D(kBackBuffer);
    renderer.clearViewport(0);
    DrawAnimatedPages(animated, renderer);
    renderer.end3D();
  }

  std::vector<int32_t> StartAlphas() const {
    std::vector<int32_t> alphas;
    for (const PageLine& line : animated.lines) alphas.push_back(line.startAlpha);
    return alphas;
  }
};

TEST_F(AnimatedFrames, FadingLinesAppearOneAfterAnotherAndThePagesTakeTurns) {
  Build({.startFlags = LineFlag::FadeIn});
  // Each line of a page starts 85 lower than the one before, which at 10 a frame delays it by
  // about eight and a half frames. The second page repeats the same three values, because the
  // delay counts from the top of its own page.
  EXPECT_EQ(StartAlphas(), (std::vector<int32_t>{-255, -340, -425, -255, -340, -425}));
  int fullFrames = 0;
  bool seenVisible = false;
  int allGoneFrame = -1, nextPageFrame = -1;
  for (int frame = 0; frame < 400 && nextPageFrame < 0; ++frame) {
    Frame();
    // pageStart is the index of the first line of the group on show, so 3 means the second page
    // has its turn. The loop leaves before the counts below, which concern the first page.
    if (animated.pageStart == 3) {
      nextPageFrame = frame;
      break;
    }
    fullFrames += animated.lines[0].alpha == 255;
    const bool visible = std::any_of(animated.lines.begin(), animated.lines.begin() + 3,
                                     [](const PageLine& l) { return l.alpha > 0; });
    seenVisible |= visible;
    // The lines start with negative alphas, so nothing is visible at first either. Without
    // seenVisible the very first frame would be taken for the end of the page.
    if (seenVisible && !visible && allGoneFrame < 0) allGoneFrame = frame;
  }
  EXPECT_EQ(fullFrames, 1 + 100);  // arriving at 255, then held for holdTime frames
  ASSERT_GE(allGoneFrame, 0);
  EXPECT_EQ(nextPageFrame, allGoneFrame + 1);
  // The second page starts from its own start values.
  EXPECT_EQ(animated.lines[3].flags, LineFlag::FadeIn);
}

struct ZoomRow {
  int frame;
  float zoomW, zoomH;
  int32_t alpha;
};

TEST_F(AnimatedFrames, ZoomOpenGrowsHoldsThenGrowsOnWhileFading) {
  Build({.startFlags = LineFlag::ZoomOpen, .lastLine = 0, .lastPage = 0, .holdTime = 5},
        "ABCD\r\n\x01");  // 64 pixels wide
  // The rows must be in ascending order of frame, because the loop can only step forwards. Width
  // grows by 2 a frame, reaches the full 64 at frame 32 and stays there for the 5 frames of the
  // hold. Height gains 0.2 a frame even during the hold, and 0.4 in frame 37, where the fade
  // begins and takes 20 off alpha per frame.
  const std::vector<ZoomRow> rows = {
      {1, 2, 0.2f, 255}, {20, 40, 4.0f, 255}, {32, 64, 6.4f, 255}, {36, 64, 7.2f, 255},
      {37, 66, 7.6f, 235}, {38, 68, 7.8f, 215}};
  int frame = 0;
  for (const ZoomRow& row : rows) {
    while (frame < row.frame) Frame(), ++frame;
    const PageLine& line = animated.lines[0];
    EXPECT_FLOAT_EQ(line.zoomW, row.zoomW) << "frame " << row.frame;
    // The height is a sum of many steps of 0.2, which a float cannot hold exactly, so it gets a
    // tolerance. The widths are whole numbers and need none.
    EXPECT_NEAR(line.zoomH, row.zoomH, 1e-4) << "frame " << row.frame;
    EXPECT_EQ(line.alpha, row.alpha) << "frame " << row.frame;
  }
}

TEST_F(AnimatedFrames, RisingLinesStartBelowTheAreaAndShowOnceInside) {
  Build({.startFlags = LineFlag::Rise, .lastPage = 0, .speed = 2, .bottom = 0});
  EXPECT_EQ(animated.bottom, 400);  // 480 - 80
  EXPECT_EQ(animated.groupSize, 3);
  std::vector<float> ys;
  for (const PageLine& line : animated.lines) ys.push_back(line.y);
  EXPECT_EQ(ys, (std::vector<float>{400, 416, 432}));
  for (int frame = 1; frame <= 8; ++frame) {
    Frame();
    EXPECT_EQ(animated.lines[0].y, 400 - 2 * frame);
    EXPECT_EQ(animated.lines[0].alpha, frame < 8 ? 0 : 10) << "frame " << frame;
  }
  EXPECT_EQ(animated.lines[2].y, 416);
}

TEST_F(AnimatedFrames, BottomNotBelowTopIsCountedFromTop) {
  Build({.startFlags = LineFlag::Fall, .bottom = 36});
  EXPECT_EQ(animated.bottom, 136);
  // The falling lines of both pages form one group of six, whereas the fading lines take turns in
  // threes.
  EXPECT_EQ(animated.groupSize, 6);
}

TEST_F(AnimatedFrames, PulseStartsWithinTheLineWhateverTheRandomDivisor) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "PULSE\r\n";
  Build({.startFlags = LineFlag::PulseGrow, .lastLine = 39, .lastPage = 0}, text + "\x01");
  bool sawFullCell = false;
  for (const PageLine& line : animated.lines) {
    EXPECT_GE(line.startZoomH, 1);
    EXPECT_LE(line.startZoomH, 16);
    EXPECT_GE(line.startZoomW, 0);
    EXPECT_LE(line.startZoomW, line.width);
    // The bounds alone would also pass if the pulse never started at full height. With 40 lines
    // drawing from the seeded sequence, at least one has to reach 16, which shows that the upper
    // end belongs to the range.
    sawFullCell |= line.startZoomH == 16;
  }
  EXPECT_TRUE(sawFullCell);
}

TEST_F(AnimatedFrames, TheScheduleEndStartsANewCycle) {
  Build({.startFlags = LineFlag::FadeIn | LineFlag::DriftUp, .holdTime = 2});
  for (int frame = 0; frame < 60; ++frame) Frame();
  const float y = animated.lines[0].y;
  RestartAnimatedPages(animated);
  Frame();
  EXPECT_EQ(animated.pageStart, 0);
  EXPECT_EQ(StartAlphas(), (std::vector<int32_t>{-255, -340, -425, -255, -340, -425}));
  for (const PageLine& line : animated.lines) EXPECT_EQ(line.alpha, line.startAlpha);
  EXPECT_EQ(animated.lines[0].y, y);  // the cycle keeps the lines' heights
}

class AnimatedFlagMixes : public AnimatedFrames, public ::testing::WithParamInterface<uint32_t> {};

// Lines that start the next group several times in one frame must stay inside the records.
TEST_P(AnimatedFlagMixes, RunWithinTheRecords) {
  // A short hold and a large alpha step let the groups change many times within 300 frames.
  Build({.startFlags = GetParam(), .holdTime = 3, .alphaStep = 40});
  for (int frame = 0; frame < 300; ++frame) {
    Frame();
    ASSERT_GE(animated.pageStart, 0);
    // pageStart may run past the last line, as several lines can each move it on in one frame.
    // With six lines in groups of three the limit is 6 + 3 * 3 = 15.
    ASSERT_LE(animated.pageStart, animated.lineCount + 3 * animated.groupSize);
  }
}

INSTANTIATE_TEST_SUITE_P(Mixes, AnimatedFlagMixes,
                         ::testing::Values(LineFlag::FadeIn | LineFlag::SlideInFromLeft,
                                           LineFlag::SlideInFromLeft | LineFlag::SlideInFromRight,
                                           LineFlag::FadeOut | LineFlag::SlideOutLeft |
                                               LineFlag::SlideOutRight,
                                           LineFlag::FadeIn | LineFlag::ZoomOpen |
                                               LineFlag::DriftRight,
                                           0x3FFFFu));

TEST_F(AnimatedFrames, SettingsAtTheEdgesOfTheirRangeRunSafely) {
  const float infinity = std::numeric_limits<float>::infinity();
  const std::vector<AnimatedSlot> slots = {
      {.startFlags = 0x3FFFFu, .lastLine = 5000, .holdTime = 2147483647, .speed = infinity,
       .alphaStep = 2147483647, .bottom = -2147483647 - 1, .left = 2147483647,
       .top = 2147483647},
      {.startFlags = 0xFFFFFFFFu, .holdTime = -2147483647 - 1, .fontSize = 7,
       .speed = std::numeric_limits<float>::quiet_NaN(), .alphaStep = -2147483647 - 1,
       .left = -2147483647 - 1, .top = -2147483647 - 1},
      {.startFlags = LineFlag::FadeIn | LineFlag::Rise, .lastLine = 0, .lastPage = -1}};
  // All three slots are built on the same fixture, so each build must also replace the lines left
  // by the one before. The first line of the text, 3000 letters in 16 pixel cells, would be 48000
  // pixels wide, which is why the width is checked against kMaxObjectSide.
  for (const AnimatedSlot& slot : slots) {
    Build(slot, std::string(3000, 'W') + "\r\n\r\nAB\r\n\x01");
    for (int frame = 0; frame < 30; ++frame) Frame();
    for (const PageLine& line : animated.lines) EXPECT_LE(line.width, kMaxObjectSide);
  }
}

TEST(AnimatedPagesInThePlayer, TheLayersEndStepForcesANewCycle) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kTextPagesSwitch, 1)
      .setInt32(SlotId::RGI, 4, 4)  // steps of 100 ms
      .setInt32(SlotId::RGI, 16, LayerType::TextPages)
      .setInt32(SlotId::RGI, 20, 1)
      .setInt32(SlotId::RGI, 24, 1)
      .setInt32(SlotId::RGI, 28, 3)
      .setBytes(SlotId::F16, 0, test::ColourCellFontPicture(16));
  // The first page is still held when the entry ends, so only the end can move pageStart.
  WriteAnimatedPages(image, {.startFlags = LineFlag::FadeIn, .holdTime = 100, .alphaStep = 60},
                     kSixLines);
  test::HeadlessRun run;
  run.frames = 60;
  int endFrame = -1;
  int32_t pageStartAtEnd = -1, lineCount = 0;
  run.onFrame = [&](const Surface&, int number, Engine& engine) {
    // Keeps the first frame on which the step counter shows 3, as later frames may carry the same
    // count. By its own course the page could not have moved on: 9 frames of fading in and 100 of
    // holding exceed the 60 frames of the run.
    if (endFrame < 0 && engine.schedule.stepCounter == 3) {
      endFrame = number;
      pageStartAtEnd = EffectState<AnimatedPages>(engine).pageStart;
      lineCount = EffectState<AnimatedPages>(engine).lineCount;
    }
  };
  test::RunHeadless(image, run);
  ASSERT_GE(endFrame, 0);
  EXPECT_EQ(lineCount, 6);
  EXPECT_EQ(pageStartAtEnd, lineCount);
}

// The demo's own pages: zoom open, drift up and down and pulse, two pages of three lines.
TEST(AnimatedPageGoldenFrames, TheDemoPagesThroughACycle) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kTextPagesSwitch, 1)
      .setInt32(SlotId::RGI, 16, LayerType::TextPages)
      .setInt32(SlotId::RGI, 20, 1)
      .setBytes(SlotId::F32, 0, test::TextFontPicture(32), true);
  WriteAnimatedPages(image,
                     {.startFlags = kDemoFlags, .holdTime = 500, .fontSize = 2, .bottom = 36,
                      .left = 56, .top = 200},
                     "GREETINGS TO\r\nALL READERS\r\nOF PAGES\r\nSECOND PAGE\r\nZOOMS OPEN\r\n"
                     "AND FADES\r\n\x01");
  test::HeadlessRun run;
  run.frames = 760;
  int zoomOnFrame = -1;
  std::vector<std::pair<int, Surface>> moments;
  run.onFrame = [&](const Surface& frame, int number, Engine& engine) {
    const PageLine& first = EffectState<AnimatedPages>(engine).lines[0];
    if (zoomOnFrame < 0 && (first.flags & LineFlag::ZoomOn)) zoomOnFrame = number;
    // The third moment is tied to the start of the fade, not to a fixed frame. The hold of 500
    // frames keeps it after frame 300, so the moments are stored in the order in which the golden
    // names are compared.
    if (number == 40 || number == 300 || (zoomOnFrame >= 0 && number == zoomOnFrame + 6)) {
      // Stores a copy of the frame, so the picture no longer depends on the surface passed to the
      // callback.
      moments.emplace_back(number, frame);
    }
  };
  test::RunHeadless(image, run);
  ASSERT_EQ(moments.size(), 3u);
  ExpectMatchesGolden(moments[0].second, "pages-animated-opening");
  ExpectMatchesGolden(moments[1].second, "pages-animated-held");
  ExpectMatchesGolden(moments[2].second, "pages-animated-fading");
}

}  // namespace
}  // namespace brontavel
