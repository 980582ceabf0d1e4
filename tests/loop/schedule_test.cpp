#include <gtest/gtest.h>

#include "loop/engine.h"
#include "loop/info_overlay.h"
#include "loop/layers.h"
#include "loop/schedule.h"
#include "loop/screenshot.h"
#include "support/headless_run.h"

namespace brontavel {
namespace {

constexpr size_t kFadeEnabled = 72;

TEST(Schedule, EntryWithStartAndEndStepsAtFiveHundredMilliseconds) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::RGI, 4, 20);  // 20 x 25 ms = 500 ms per step
  image.setScheduleEntry(0, LayerType::Starfield, 1, 4, 8);
  std::vector<int> visible;
  test::HeadlessRun run;
  run.frames = 500;  // 10 ms per frame: 5 s
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    visible.push_back(engine.schedule.entries[0].visible);
  };
  test::RunHeadless(image, run);
  // Frame n is drawn at n x 10 ms after the step base: step 4 comes at 2000 ms, step 8 at 4000.
  EXPECT_EQ(visible[0], 0);
  EXPECT_EQ(visible[199], 0);
  EXPECT_EQ(visible[200], 1);
  EXPECT_EQ(visible[399], 1);
  EXPECT_EQ(visible[400], 0);
  EXPECT_EQ(visible[499], 0);
}

TEST(Schedule, StartOverWithFadeGoesBlackThenFadesIn) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kFadeEnabled, 1);
  image.setInt32(SlotId::RGI, 0, 20).setInt32(SlotId::RGI, 4, 4).setInt32(SlotId::RGI, 12, 1);
  image.setScheduleEntry(0, LayerType::Starfield, 1, 2, 0);
  std::vector<int> levels, steps, counters;
  test::HeadlessRun run;
  run.frames = 400;  // 100 ms steps: step 21 at 2.1 s
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    levels.push_back(engine.fade.level);
    steps.push_back(engine.fade.step);
    counters.push_back(engine.schedule.stepCounter);
  };
  test::RunHeadless(image, run);
  // Step 21 (frame 210) starts the fade out; it is black 51 frames later.
  EXPECT_EQ(counters[209], 20);
  EXPECT_EQ(counters[210], 21);
  EXPECT_EQ(levels[210], 5);
  EXPECT_EQ(levels[260], 255);
  // The next step after black (frame 270, step 27) waits 500 ms, restarts at step 0 and fades in.
  EXPECT_EQ(levels[269], 255);
  EXPECT_EQ(counters[269], 26);
  EXPECT_EQ(counters[270], 0);
  EXPECT_EQ(levels[270], 250);
  EXPECT_EQ(steps[270], -5);
}

TEST(Schedule, QuitDuringStartOverFadeReplacesTheStep) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kFadeEnabled, 1);
  image.setInt32(SlotId::RGI, 0, 20).setInt32(SlotId::RGI, 4, 4).setInt32(SlotId::RGI, 12, 1);
  test::HeadlessRun run;
  run.frames = 1000;
  run.settings.keys = {{231, 1, 1}};  // during the fade to black of the start-over
  const test::HeadlessResult result = test::RunHeadless(image, run);
  // The fade out from frame 210 (level 5 there) goes on under the quit key's fade: level 255
  // at frame 260 ends the loop instead of starting over.
  EXPECT_EQ(result.shownFrames, 261);
}

TEST(Schedule, FindLayerEntryFallsBackToTheType) {
  Schedule schedule;
  for (int i = 0; i < kScheduleEntries; ++i) schedule.entries[i].layerType = 20 - i;
  EXPECT_EQ(FindLayerEntry(schedule, 9), 11);
  EXPECT_EQ(FindLayerEntry(schedule, 25), 25);
}

TEST(Screenshot, NameAndFolder) {
  std::tm t{};
  t.tm_year = 107, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 4, t.tm_sec = 7;
  EXPECT_EQ(ScreenshotFileName(t), "VELQ_Shot070305090407.BMP");
  EXPECT_EQ(ScreenshotFolder("/home/ada/Pictures"), "/home/ada/");
  EXPECT_EQ(ScreenshotFolder(""), "");
}

TEST(InformationOverlay, TextOfTheExample) {
  test::SlotImage image = test::MinimalDemo();
  HeadlessBackend backend;
  Engine engine(image.data(), backend);
  engine.screen.B = 48;
  engine.screen.H = 480;
  engine.schedule.stepCounter = 75;
  engine.schedule.waitingToStartCount = 3;
  EXPECT_EQ(InformationText(engine, 100), "T:01:15 - FPS:100 - FX:3 / 0 - D:48 / 432");
}

}  // namespace
}  // namespace brontavel
