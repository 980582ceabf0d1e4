// The studio's engines: the preview's time is the schedule's and wraps where the showcase
// starts over; each tab has a preview of its own and sees every edit; single frames rendered by engines of their own at once, beside the playing
// preview, are the frames a lone engine renders; an export runs beside it; a tab's next
// frame request cancels the one it waits for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "../../tools/render/play_headless.h"
#include "core/slot_file.h"
#include "preview.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

constexpr uint32_t kSeed = 5;

std::vector<uint8_t> Showcase() {
  std::string error;
  std::vector<uint8_t> slots = ReadSlotBlockFromFile(test::kShowcasePlayer, error);
  EXPECT_FALSE(slots.empty()) << error;
  return slots;
}

// The first frame of the schedule's second round, from a run drawing nothing.
int64_t SecondRoundStart(const std::vector<uint8_t>& slots) {
  Demo demo;
  demo.slots = slots;
  demo.framesPerSecond = DemoFrameRate(demo.slots.data());
  RenderOptions options;
  options.hasSeed = true;
  options.seed = kSeed;
  int64_t start = -1;
  PlayHeadless(
      demo, options, 200 * demo.framesPerSecond, [](const Surface&, int, HeadlessBackend&) {},
      [&] { return start >= 0; }, [] { return std::numeric_limits<int64_t>::max(); },
      [&](int frame) {
        if (start < 0) start = frame;
      });
  return start;
}

// The preview's state once it shows a frame of generation.
studio::PreviewState ShownAt(studio::Preview& preview, uint32_t generation) {
  studio::StreamCursor cursor;
  std::string packet;
  for (int i = 0; i < 120; ++i) {
    preview.nextPacket(cursor, packet, std::chrono::seconds(1));
    if (cursor.generation >= generation) break;
  }
  EXPECT_GE(cursor.generation, generation);
  return preview.state();
}

TEST(Preview, TimeIsTheSchedulesAndWrapsAtTheStartOver) {
  const std::vector<uint8_t> slots = Showcase();
  const int64_t round = SecondRoundStart(slots);
  ASSERT_GT(round, 0) << "the showcase starts over";
  studio::Preview preview(slots, kSeed);
  preview.watch(true);
  preview.pause();
  struct Case {
    int64_t seek, shown;
  };
  // Ahead into the second round before the round is known, then past the round (wrapped),
  // back in the round, and an edit at the moment shown.
  const Case cases[] = {{round + 250, 250}, {round + 700, 700}, {3 * round + 40, 40}, {90, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seek);
    const studio::PreviewState state = ShownAt(preview, preview.seek(c.seek));
    EXPECT_EQ(state.frame, c.shown);
  }
  EXPECT_EQ(ShownAt(preview, preview.showDemo(slots)).frame, 90);
  preview.stop();
}

// Two tabs: one paused at a moment while the other plays on from another, and an edit made
// in one shows in both, each at its own moment.
TEST(Preview, EachTabHasItsOwnPreviewAndEveryEdit) {
  const std::vector<uint8_t> slots = Showcase();
  studio::TabPreviews previews(slots, kSeed);
  const std::shared_ptr<studio::Preview> paused = previews.of("a"), playing = previews.of("b");
  EXPECT_EQ(previews.of("a"), paused);
  EXPECT_NE(paused, playing);
  EXPECT_EQ(previews.of("").get(), &previews.shared()) << "no tab: the shared preview";
  paused->watch(true);
  playing->watch(true);
  paused->pause();
  EXPECT_EQ(ShownAt(*paused, paused->seek(300)).frame, 300);
  const int64_t from = ShownAt(*playing, playing->seek(50)).frame;
  EXPECT_EQ(from, 50);
  const studio::PreviewState later = playing->state();
  studio::StreamCursor cursor;
  std::string packet;
  for (int i = 0; i < 10; ++i) playing->nextPacket(cursor, packet, std::chrono::seconds(1));
  EXPECT_GT(playing->state().frame, later.frame) << "the other tab plays on";
  EXPECT_TRUE(playing->state().playing);
  EXPECT_FALSE(paused->state().playing);
  EXPECT_EQ(paused->state().frame, 300);

  const uint32_t before = playing->state().generation;
  const uint32_t edited = previews.showDemo(slots, "a");
  EXPECT_EQ(ShownAt(*paused, edited).frame, 300) << "the edit at the paused tab's moment";
  EXPECT_GT(ShownAt(*playing, before + 1).generation, before) << "and in the other tab";
  previews.stop();
}

TEST(Preview, FramesOfEnginesAtOnceAreALoneEnginesFrames) {
  const std::vector<uint8_t> slots = Showcase();
  studio::Preview preview(slots, kSeed);
  preview.watch(true);  // plays beside the frames
  const int64_t frames[] = {150, 420};
  std::vector<Surface> alone;
  for (int64_t frame : frames) alone.push_back(preview.renderFrame(slots, frame).frame);
  std::vector<studio::FrameRender> together(3 * std::size(frames));  // more than run at once
  std::vector<std::thread> threads;
  for (size_t i = 0; i < together.size(); ++i)
    threads.emplace_back([&, i] {
      together[i] = preview.renderFrame(slots, frames[i % 2], "tab" + std::to_string(i));
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < together.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(together[i].superseded);
    ASSERT_FALSE(together[i].frame.pixels.empty());
    EXPECT_TRUE(together[i].frame.pixels == alone[i % 2].pixels);
  }
  EXPECT_FALSE(alone[0].pixels == alone[1].pixels);
  preview.stop();
}

// A long export runs on while the preview shows what it is sent to; the studio's end
// abandons the export, leaving no video.
TEST(Preview, ExportRunsBesideThePreview) {
  const std::vector<uint8_t> slots = Showcase();
  test::TemporaryFolder scratch("preview-export");
  const std::string video = (scratch.path() / "long.mkv").string();
  studio::Preview preview(slots, kSeed);
  preview.watch(true);
  ASSERT_TRUE(preview.startVideo(slots, video, 100 * 300));
  EXPECT_FALSE(preview.startVideo(slots, video, 10)) << "one export at a time";
  for (int64_t frame : {400, 1300}) {
    EXPECT_EQ(ShownAt(preview, preview.seek(frame)).frame, frame);
    const studio::VideoProgress progress = preview.videoProgress();
    EXPECT_TRUE(progress.running);
    EXPECT_LT(progress.done, progress.total);
  }
  preview.stop();
  EXPECT_FALSE(preview.videoProgress().running);
  EXPECT_FALSE(std::filesystem::exists(video));
}

TEST(Preview, ATabsNextFrameCancelsTheOneItWaitsFor) {
  const std::vector<uint8_t> slots = Showcase();
  studio::Preview preview(slots, kSeed);
  studio::FrameRender far, near;
  std::atomic<bool> farDone{false};
  std::thread farThread([&] {
    far = preview.renderFrame(slots, 250 * 100, "tab");
    farDone = true;
  });
  // Near frames, one after the other, until the far one is over: one of them comes while
  // it plays and cancels it.
  do {
    near = preview.renderFrame(slots, 10, "tab");
  } while (!farDone);
  farThread.join();
  EXPECT_TRUE(far.superseded);
  EXPECT_TRUE(far.frame.pixels.empty());
  EXPECT_FALSE(near.superseded);
  EXPECT_FALSE(near.frame.pixels.empty());
  // Another tab's request is not this tab's.
  EXPECT_FALSE(preview.renderFrame(slots, 10, "other").superseded);
  preview.stop();
}

}  // namespace
}  // namespace brontavel
