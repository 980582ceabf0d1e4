// The SDL backend's frame pacing on a private X server: which path shows the frames, and
// how even the periods between its own present timestamps are. The share of even periods is
// reported here; the goal it is held to lives in bench/pacing_bench.cpp, where load from
// other programs does not fail a build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "support/library_leaks.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class SdlPacing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: pacing is measured on a private X server";
    test::IgnoreLibraryLeaks(true);
  }
  void TearDown() override {
    unsetenv("SDL_RENDER_DRIVER");
    if (test::SharedXvfbSession().ownServer()) test::IgnoreLibraryLeaks(false);
  }

  static bool open(SdlBackend& backend) {
    WindowPlacement placement;
    placement.clientWidth = kWidth;
    placement.clientHeight = kHeight;
    if (!backend.videoAvailable() || !backend.openWindow(placement, kWidth, kHeight))
      return false;
    backend.showDemoWindow();
    return true;
  }
};

TEST_F(SdlPacing, SoftwareDrawingStandsInForAProcessorDrawnGlUnlessARendererIsAskedFor) {
  struct Case {
    const char* renderDriver;  // nullptr: not set
    const char* pathStart;
    bool chosenByUser;
  };
  const Case cases[] = {
      {nullptr, "X11 shared memory", false},
      {"software", "SDL's software renderer", true},
      {"opengl", "SDL's opengl renderer", true},
  };
  for (const Case& c : cases) {
    const std::string name = c.renderDriver ? c.renderDriver : "not set";
    if (c.renderDriver)
      setenv("SDL_RENDER_DRIVER", c.renderDriver, 1);
    else
      unsetenv("SDL_RENDER_DRIVER");
    SdlBackend backend;
    ASSERT_TRUE(open(backend)) << name;
    const std::string& path = backend.presentPath();
    EXPECT_EQ(path.rfind(c.pathStart, 0), 0u) << name << ": " << path;
    EXPECT_EQ(path.find("SDL_RENDER_DRIVER") != std::string::npos, c.chosenByUser)
        << name << ": " << path;
    // The frame still reaches the window.
    Surface frame(kWidth, kHeight);
    frame.pixels.assign(frame.pixels.size(), 0x3366CC);
    backend.present(frame);
    Surface shown;
    const WindowGeometry window = backend.windowGeometry(kDemoWindow);
    ASSERT_TRUE(backend.grabDesktop(window.x, window.y, kWidth, kHeight, shown)) << name;
    EXPECT_EQ(shown.row(kHeight / 2)[kWidth / 2], 0x3366CCu) << name;
  }
}

TEST_F(SdlPacing, FiveHundredFramesAtOneHundredPerSecondReportTheirEvenPeriods) {
  constexpr int kFrames = 500;
  SdlBackend backend;
  ASSERT_TRUE(open(backend));
  backend.setFrameRate(100);
  Surface frame(kWidth, kHeight);
  for (int i = 0; i <= kFrames; ++i) {
    frame.pixels[static_cast<size_t>(i) * 613 % frame.pixels.size()] ^= 0xFFFFFF;
    backend.present(frame);
  }
  const std::vector<PacingClock::time_point> times = backend.presentTimes();
  ASSERT_EQ(times.size(), static_cast<size_t>(kFrames + 1));
  const double share = ShareOfEvenPeriods(times, 10ms, 500us);
  const double meanMs =
      std::chrono::duration<double, std::milli>(times.back() - times.front()).count() / kFrames;
  std::printf("through %s: %.1f %% of %d periods within 10 ms +- 5 %%, mean %.3f ms\n",
              backend.presentPath().c_str(), share * 100, kFrames, meanMs);
  RecordProperty("even_period_percent", std::to_string(share * 100));
  // The schedule never runs ahead of the frame rate, however the frames were spread.
  EXPECT_GE(meanMs, 9.99);
}

}  // namespace
}  // namespace brontavel
