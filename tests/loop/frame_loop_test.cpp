#include <gtest/gtest.h>

#include "loop/engine.h"
#include "core/slot_fields.h"
#include "loop/layers.h"
#include "support/golden.h"
#include "support/headless_run.h"

namespace brontavel {
namespace {

constexpr size_t kFadeEnabled = 72, kCopperEnabled = 20;

uint32_t CentrePixel(const Surface& frame) { return frame.row(frame.height / 2)[frame.width / 2]; }

TEST(FrameLoop, EmptyDemoShowsOnlyTheClearColour) {
  test::SlotImage image = test::MinimalDemo();
  image.setColour(SlotId::SCR, SCRFields::clearColour.offset, 10, 20, 30);
  test::HeadlessRun run;
  run.frames = 3;
  const test::HeadlessResult result = test::RunHeadless(image, run, true);
  ASSERT_EQ(result.shownFrames, 3);
  for (const Surface& frame : result.frames) {
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, 0x0A141Eu);
  }
}

TEST(FrameLoop, WindowedFadeInRunsOverFiftyFrames) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kFadeEnabled, 1);
  image.setColour(SlotId::SCR, SCRFields::clearColour.offset, 255, 255, 255);
  std::vector<int> levels;
  std::vector<uint32_t> centres;
  test::HeadlessRun run;
  run.frames = 52;
  run.onFrame = [&](const Surface& frame, int, Engine& engine) {
    levels.push_back(engine.fade.level);
    centres.push_back(CentrePixel(frame));
  };
  test::RunHeadless(image, run);
  ASSERT_EQ(levels.size(), 52u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(levels[i], 250 - 5 * i) << "frame " << i;
  EXPECT_EQ(levels[50], 0);
  EXPECT_LT(centres[0] & 0xFF, 16u);  // nearly black at level 250
  EXPECT_GT(centres[25] & 0xFF, centres[0] & 0xFF);
  EXPECT_EQ(centres[50], 0xFFFFFFu);  // the overlay is gone from the 51st frame
  EXPECT_EQ(centres[51], 0xFFFFFFu);
}

TEST(FrameLoop, FullScreenWithCopperHasNoOverlayAndQuitsAtOnce) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kFadeEnabled, 1).setInt32(SlotId::DAT, kCopperEnabled, 1);
  image.setInt32(SlotId::SCR, SCRFields::displayMode.offset, 1);
  test::HeadlessRun run;
  run.frames = 100;
  run.settings.keys = {{5, 1, 1}};  // the quit key (left button) after frame 5
  int overlaySprite = -1;
  run.onFrame = [&](const Surface&, int, Engine& engine) { overlaySprite = engine.fade.sprite; };
  const test::HeadlessResult result = test::RunHeadless(image, run);
  EXPECT_EQ(overlaySprite, 0);
  EXPECT_EQ(result.shownFrames, 5);  // the poll after the fifth frame sees the key: no frame follows
}

TEST(FrameLoop, QuitKeyFadesOutOnceThenEnds) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kFadeEnabled, 1);
  test::HeadlessRun run;
  run.frames = 500;
  run.settings.keys = {{60, 1, 40}};  // held down for 40 frames: the exit starts once
  std::vector<int> exitStates;
  run.onFrame = [&](const Surface&, int, Engine& engine) { exitStates.push_back(engine.exitState); };
  const test::HeadlessResult result = test::RunHeadless(image, run);
  // The poll after the 60th frame sees the key; frames 60..110 fade from 5 to 255, then the
  // loop ends.
  EXPECT_EQ(result.shownFrames, 111);
  EXPECT_EQ(exitStates[59], kRunning);
  EXPECT_EQ(exitStates[60], kFadingOut);
  EXPECT_EQ(exitStates.back(), kEnding);
}

}  // namespace
}  // namespace brontavel

namespace brontavel {
namespace {

// Stars in a 2D field move on each draw, so an effect listed twice in the schedule shows
// twice the stars and moves twice as far per frame.
TEST(FrameLoop, TwoEntriesOfOneLayerTypeDrawTwice) {
  auto litPixels = [](int entries) {
    test::SlotImage image = test::MinimalDemo();
    image.setInt32(SlotId::DAT, 0, 1);  // starfield on
    image.setInt32(SlotId::STA, 0, 200).setInt32(SlotId::STA, 4, 3).setInt32(SlotId::STA, 8, 0);
    for (int i = 0; i < entries; ++i) {
      image.setInt32(SlotId::RGI, 16 + 16 * i, LayerType::Starfield)
          .setInt32(SlotId::RGI, 16 + 16 * i + 4, 1);
    }
    test::HeadlessRun run;
    run.frames = 2;
    const test::HeadlessResult result = test::RunHeadless(image, run, true);
    int lit = 0;
    for (uint32_t pixel : result.frames.back().pixels) lit += pixel != 0;
    return lit;
  };
  const int once = litPixels(1), twice = litPixels(2);
  EXPECT_GT(once, 100);
  EXPECT_GT(twice, once * 3 / 2);
}

TEST(InformationOverlay, GoldenFrameOfTheExample) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::SCR, SCRFields::borderPercent.offset, 10);
  image.setInt32(SlotId::RGI, 4, 1).setInt32(SlotId::RGI, 8, 1);  // 25 ms steps, overlay on
  for (int i = 0; i < 3; ++i) {
    image.setInt32(SlotId::RGI, 16 + 16 * i, i).setInt32(SlotId::RGI, 16 + 16 * i + 4, 1)
        .setInt32(SlotId::RGI, 16 + 16 * i + 8, 1000);
  }
  test::HeadlessRun run;
  run.frames = 240;  // a 25 ms step is taken every third 10 ms frame: step 75 at frame 225
  Surface atStep75;
  run.onFrame = [&](const Surface& frame, int, Engine& engine) {
    if (engine.schedule.stepCounter == 75 && atStep75.pixels.empty()) atStep75 = frame;
  };
  test::RunHeadless(image, run);
  ASSERT_FALSE(atStep75.pixels.empty());
  ExpectMatchesGolden(atStep75, "overlay-example");
}

}  // namespace
}  // namespace brontavel
