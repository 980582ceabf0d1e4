// A frame drawn on 1, 2, 4 or 8 threads is the same to the byte: both packed demos played
// for 30 s at their own size, and the showcase full screen at 3840 x 2160, every frame's
// hash held against the one-thread run. A sanitizer build, many times slower, plays the
// first fifth of each demo and 60 frames of the large one.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/slot_fields.h"
#include "display/screen.h"
#include "support/headless_run.h"
#include "support/programs.h"

namespace brontavel {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kShare = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kShare = 5;
#else
constexpr int kShare = 1;
#endif
#else
constexpr int kShare = 1;
#endif

uint64_t HashOf(const Surface& frame) {
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t pixel : frame.pixels) hash = (hash ^ pixel) * 1099511628211ull;
  return hash;
}

std::vector<uint64_t> FrameHashes(test::SlotImage image, int64_t frames, int threads) {
  std::vector<uint64_t> hashes;
  test::HeadlessRun run;
  run.frames = frames;
  run.renderThreads = threads;
  run.onFrame = [&](const Surface& frame, int, Engine&) { hashes.push_back(HashOf(frame)); };
  test::RunHeadless(image, run);
  return hashes;
}

struct Case {
  const char* name;
  const char* player;
  int width = 0, height = 0;  // full screen at this size; 0 for the demo's own
  int64_t frames;
};

TEST(RenderThreads, FramesAreTheSameOnAnyNumberOfThreads) {
  const Case cases[] = {
      {"default", test::kPlayer, 0, 0, 3000 / kShare},
      {"showcase", test::kShowcasePlayer, 0, 0, 3000 / kShare},
      {"showcase at 3840 x 2160", test::kShowcasePlayer, 3840, 2160, kShare == 1 ? 150 : 60},
  };
  for (const Case& c : cases) {
    test::SlotImage image = test::PlayerSlots(c.player);
    if (c.width > 0)
      image.setInt32(SlotId::SCR, SCRFields::displayMode.offset, kFullScreen)
          .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, c.width)
          .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, c.height);
    const std::vector<uint64_t> oneThread = FrameHashes(image, c.frames, 1);
    ASSERT_EQ(oneThread.size(), static_cast<size_t>(c.frames)) << c.name;
    // A picture that stood still would hold nothing against the threads.
    EXPECT_GT(std::set<uint64_t>(oneThread.begin(), oneThread.end()).size(), oneThread.size() / 10) << c.name;
    for (int threads : {2, 4, 8}) {
      const std::vector<uint64_t> hashes = FrameHashes(image, c.frames, threads);
      ASSERT_EQ(hashes.size(), oneThread.size()) << c.name << ", " << threads << " threads";
      for (size_t i = 0; i < hashes.size(); ++i)
        ASSERT_EQ(hashes[i], oneThread[i]) << c.name << ", " << threads << " threads, frame " << i;
    }
  }
}

}  // namespace
}  // namespace brontavel
