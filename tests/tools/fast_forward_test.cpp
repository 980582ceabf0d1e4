// A headless run that plays the frames before a moment without drawing them shows, at that
// moment, the very frame a run drawing every frame shows: for both built demos, at moments
// in their first round, across the showcase's start-over and after it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../tools/render/music_in_step.h"
#include "../../tools/render/play_headless.h"
#include "core/slot_file.h"
#include "support/programs.h"

namespace brontavel {
namespace {

RenderOptions Seeded() {
  RenderOptions options;
  options.hasSeed = true;
  options.seed = 7;
  return options;
}

// The frames at the moments, from one run that draws from firstDrawn on.
std::map<int64_t, Surface> FramesAt(const std::vector<uint8_t>& slots,
                                    const std::vector<int64_t>& moments, int64_t firstDrawn,
                                    bool& notExact) {
  Demo demo;
  demo.slots = slots;
  demo.framesPerSecond = DemoFrameRate(demo.slots.data());
  MusicInStep music(demo.framesPerSecond);
  std::map<int64_t, Surface> frames;
  const HeadlessRun run = PlayHeadless(
      demo, Seeded(), moments.back() + 1,
      [&](const Surface& frame, int number, HeadlessBackend& backend) {
        music.pull(backend.audio(), number);
        for (int64_t moment : moments)
          if (moment == number) frames[moment] = frame;
      },
      [] { return false; }, [&] { return firstDrawn; });
  notExact = run.notExact;
  return frames;
}

TEST(FastForward, UndrawnFramesLeadToTheFrameOfAFullRun) {
  struct Case {
    const char* player;
    std::vector<int64_t> moments;  // frames, ascending
  };
  // The showcase starts over after about 57 seconds at 60 frames a second.
  const Case cases[] = {
      {test::kPlayer, {0, 1, 59, 600, 1801, 2400}},
      {test::kShowcasePlayer, {1, 333, 1200, 2222, 3450, 3700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    std::string error;
    const std::vector<uint8_t> slots = ReadSlotBlockFromFile(c.player, error);
    ASSERT_FALSE(slots.empty()) << error;
    bool notExact = false;
    const std::map<int64_t, Surface> drawn = FramesAt(slots, c.moments, 0, notExact);
    ASSERT_EQ(drawn.size(), c.moments.size());
    int changes = 0;
    for (size_t i = 1; i < c.moments.size(); ++i)
      changes += drawn.at(c.moments[i]).pixels != drawn.at(c.moments[i - 1]).pixels;
    EXPECT_GE(changes, 4) << "the moments look alike";
    for (int64_t moment : c.moments) {
      SCOPED_TRACE(moment);
      const std::map<int64_t, Surface> skipped = FramesAt(slots, {moment}, moment, notExact);
      EXPECT_FALSE(notExact) << "an effect read the undrawn screen";
      ASSERT_EQ(skipped.count(moment), 1u);
      const Surface& full = drawn.at(moment);
      const Surface& fast = skipped.at(moment);
      EXPECT_EQ(fast.width, full.width);
      EXPECT_EQ(fast.height, full.height);
      EXPECT_TRUE(fast.pixels == full.pixels);
    }
  }
}

}  // namespace
}  // namespace brontavel
