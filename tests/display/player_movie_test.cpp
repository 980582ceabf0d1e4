// A movie logo in the player, on a private X server with its own clock, shows the frames a
// headless run shows, frame for frame: the movie steps by the demo's frames, not by a clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/slot_fields.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "platform/sdl/sdl_backend.h"
#include "player/run.h"
#include "support/headless_run.h"
#include "support/library_leaks.h"
#include "support/scratch.h"
#include "support/test_movies.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

using test::TestMovieKind;

// The player's backend, keeping what it is given to show.
class RecordingBackend : public SdlBackend {
 public:
  void present(const Surface& frame) override {
    frames.push_back(frame);
    SdlBackend::present(frame);
  }
  std::vector<Surface> frames;
};

// Frame k of a movie: a bar whose length tells k.
std::vector<Surface> CountingFrames(int count) {
  std::vector<Surface> frames;
  for (int k = 0; k < count; ++k) {
    Surface frame(64, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) frame.row(y)[x] = x < (k + 1) * 4 ? 0xF0C020 : 0x203060;
    frames.push_back(frame);
  }
  return frames;
}

test::SlotImage MovieDemo(const std::vector<uint8_t>& movie, const char* extension, int pause) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::SCR, SCRFields::screenWidth.offset, 320)
      .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, 240)
      .setInt32(SlotId::DAT, DATFields::logoEnabled.offset, 1)
      .setScheduleEntry(LayerType::Logo, LayerType::Logo, 1, 0, 0)
      .setInt32(SlotId::LG0, LG0Fields::movie.offset, 1)
      .setInt32(SlotId::LG0, LG0Fields::movieLength.offset, static_cast<int32_t>(movie.size()))
      .setInt32(SlotId::LG0, LG0Fields::pause.offset, pause)
      .setText(SlotId::LG0, LG0Fields::extension.offset, extension, LG0Fields::extension.width)
      .setBytes(SlotId::LG0, LG0Fields::data.offset, movie);
  return image;
}

TEST(PlayerMovie, ShowsTheFramesOfAHeadlessRun) {
  if (!test::SharedXvfbSession().available()) GTEST_SKIP() << test::XvfbSession::kSkipMessage;
  constexpr int kFrames = 48;
  const test::TemporaryFolder temporary("player-movie");
  const test::ScopedEnvironment temporaryFolder("TMPDIR", temporary.path().string());
  const struct {
    const char* name;
    TestMovieKind kind;
    const char* extension;
    int pause;
  } cases[] = {
      {"GIF", TestMovieKind::AnimatedGif, "gif", 0},
      {"AVI with pause 2", TestMovieKind::MjpegAvi, "avi", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Frames of 500 ms: by any clock the movie would barely move.
    test::SlotImage image = MovieDemo(test::TestMovieBytes(c.kind, CountingFrames(16), 500),
                                      c.extension, c.pause);
    test::HeadlessRun headless;
    headless.frames = kFrames;
    const std::vector<Surface> expected = test::RunHeadless(image, headless, true).frames;
    ASSERT_EQ(expected.size(), static_cast<size_t>(kFrames));
    EXPECT_NE(expected[2].pixels, expected[kFrames - 1].pixels) << "the movie moves";

    test::IgnoreLibraryLeaks(true);
    auto backend = std::make_unique<RecordingBackend>();
    ASSERT_TRUE(backend->videoAvailable());
    Engine engine(image.data(), *backend);
    engine.frameLimit = kFrames;
    engine.openRunTarget = false;
    ScriptedSetupDialog dialog({{DialogAction::Start}});
    RunPlayer(engine, dialog);
    const std::vector<Surface> shown = std::move(backend->frames);
    backend.reset();
    test::IgnoreLibraryLeaks(false);

    ASSERT_EQ(shown.size(), expected.size());
    for (int i = 0; i < kFrames; ++i)
      ASSERT_EQ(shown[i].pixels, expected[i].pixels) << "frame " << i;
  }
}

}  // namespace
}  // namespace brontavel
