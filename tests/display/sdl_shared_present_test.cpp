// Frames shown through X11 shared memory of the backend's own: where that path is taken,
// where SDL's renderer stays, and that the screen then holds the frame's pixels exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "support/library_leaks.h"
#include "support/quarters.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

constexpr const char* kSharedPath = "X11 shared memory";
constexpr const char* kSdlPath = "SDL's software renderer";

bool startsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// Every channel varies across the frame, and the top byte, which the screen ignores, is set.
Surface pattern(int width, int height, uint32_t seed) {
  Surface frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.row(y)[x] = 0xA5000000u | (((x * 7 + seed) & 255) << 16) |
                        (((y * 3 + seed * 5) & 255) << 8) | ((x ^ y ^ seed) & 255);
  return frame;
}

// What the screen shows where the demo window is.
Surface shownWindow(SdlBackend& backend) {
  const WindowGeometry window = backend.windowGeometry(kDemoWindow);
  Surface shown;
  EXPECT_TRUE(backend.grabDesktop(window.x, window.y, window.width, window.height, shown));
  return shown;
}

// The pixels that differ from the frame's colours, and the first of them.
std::string differences(const Surface& shown, const Surface& frame) {
  if (shown.width != frame.width || shown.height != frame.height)
    return "shown " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
  size_t count = 0, first = 0;
  for (size_t i = 0; i < frame.pixels.size(); ++i)
    if (shown.pixels[i] != (frame.pixels[i] & 0xFFFFFF) && count++ == 0) first = i;
  if (count == 0) return "";
  char line[120];
  std::snprintf(line, sizeof line, "%zu pixels differ, the first at (%zu, %zu): %06X for %06X",
                count, first % frame.width, first / frame.width, shown.pixels[first],
                frame.pixels[first] & 0xFFFFFF);
  return line;
}

class SdlSharedPresent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: the path is tried on private X servers";
    test::IgnoreLibraryLeaks(true);
  }
  void TearDown() override {
    unsetenv("SDL_RENDER_DRIVER");
    if (test::SharedXvfbSession().ownServer()) test::IgnoreLibraryLeaks(false);
  }

  static bool openWindow(SdlBackend& backend, int width, int height, int surfaceWidth,
                         int surfaceHeight) {
    WindowPlacement placement;
    placement.clientWidth = width;
    placement.clientHeight = height;
    if (!backend.videoAvailable() ||
        !backend.openWindow(placement, surfaceWidth, surfaceHeight))
      return false;
    backend.showDemoWindow();
    return true;
  }
};

TEST_F(SdlSharedPresent, FramesOfTheWindowsSizeReachTheScreenUnchanged) {
  struct Case {
    int width, height;
    bool fullScreen;  // on a server of its own with a screen of that size
  };
  const Case cases[] = {{640, 480, false}, {3840, 2160, true}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    std::unique_ptr<test::XvfbSession> ownScreen;
    if (c.fullScreen) {
      ownScreen = std::make_unique<test::XvfbSession>(std::to_string(c.width) + "x" +
                                                      std::to_string(c.height) + "x24");
      ASSERT_TRUE(ownScreen->ownServer()) << name;
    }
    SdlBackend backend;
    ASSERT_TRUE(c.fullScreen ? backend.openFullScreen(c.width, c.height, 32, "Demo")
                             : openWindow(backend, c.width, c.height, c.width, c.height))
        << name << ": " << backend.displayProblem();
    EXPECT_TRUE(startsWith(backend.presentPath(), kSharedPath))
        << name << ": " << backend.presentPath();
    // The first frame is on the screen once shown; the later ones once the server is done
    // with the buffer they went into, which the third of them waits for.
    const Surface first = pattern(c.width, c.height, 1);
    backend.present(first);
    EXPECT_EQ(differences(shownWindow(backend), first), "") << name << ", the first frame";
    const Surface later = pattern(c.width, c.height, 2);
    for (int i = 0; i < 3; ++i) backend.present(later);
    EXPECT_EQ(differences(shownWindow(backend), later), "") << name << ", a later frame";
  }
}

TEST_F(SdlSharedPresent, TakenOnlyWhereTheFramesFillAWindowOnX11SharedMemory) {
  enum class Server { Shared, WithoutSharedMemory, OverTcp };
  struct Case {
    const char* name;
    int windowWidth, windowHeight, surfaceWidth, surfaceHeight;
    int bitsPerPixel;          // 0: a window, otherwise full screen at the window's size
    const char* renderDriver;  // nullptr: not set
    Server server;
    const char* pathStart;
    const char* whyNot;  // nullptr: nothing said
  };
  const Case cases[] = {
      {"a window of the frames' size", 640, 480, 640, 480, 0, nullptr, Server::Shared,
       kSharedPath, nullptr},
      {"full screen", 1280, 1024, 1280, 1024, 32, nullptr, Server::Shared, kSharedPath, nullptr},
      {"a stretched window", 800, 600, 640, 480, 0, nullptr, Server::Shared, kSdlPath, nullptr},
      {"16 bits a pixel", 1280, 1024, 1280, 1024, 16, nullptr, Server::Shared, kSdlPath, nullptr},
      {"a renderer asked for", 640, 480, 640, 480, 0, "software", Server::Shared, kSdlPath,
       nullptr},
      {"no shared memory", 640, 480, 640, 480, 0, nullptr, Server::WithoutSharedMemory, kSdlPath,
       "no X11 shared memory: the X server has no shared memory extension"},
      // Over TCP the server may not attach memory it cannot tell is ours, as on another host.
      {"a display over the network", 640, 480, 640, 480, 0, nullptr, Server::OverTcp, kSdlPath,
       "no X11 shared memory: the X server cannot read this program's memory"},
  };
  for (const Case& c : cases) {
    if (c.renderDriver)
      setenv("SDL_RENDER_DRIVER", c.renderDriver, 1);
    else
      unsetenv("SDL_RENDER_DRIVER");
    std::unique_ptr<test::XvfbSession> ownServer;
    if (c.server != Server::Shared) {
      ownServer = std::make_unique<test::XvfbSession>(
          "1280x1024x24", c.server == Server::OverTcp
                              ? std::vector<std::string>{"-listen", "tcp"}
                              : std::vector<std::string>{"-extension", "MIT-SHM"});
      ASSERT_TRUE(ownServer->ownServer()) << c.name;
      if (c.server == Server::OverTcp)
        setenv("DISPLAY", ("127.0.0.1" + std::string(std::getenv("DISPLAY"))).c_str(), 1);
    }
    SdlBackend backend;
    const bool opened =
        c.bitsPerPixel
            ? backend.openFullScreen(c.windowWidth, c.windowHeight, c.bitsPerPixel, "Demo")
            : openWindow(backend, c.windowWidth, c.windowHeight, c.surfaceWidth, c.surfaceHeight);
    ASSERT_TRUE(opened) << c.name << ": " << backend.displayProblem();
    const std::string& path = backend.presentPath();
    EXPECT_TRUE(startsWith(path, c.pathStart)) << c.name << ": " << path;
    EXPECT_EQ(path.find("no X11 shared memory") != std::string::npos, c.whyNot != nullptr)
        << c.name << ": " << path;
    if (c.whyNot) {
      EXPECT_NE(path.find(c.whyNot), std::string::npos) << c.name << ": " << path;
    }
    // Whichever path, the frame fills the window (red and blue come through 16 bits whole).
    const Surface frame = test::Quarters(c.surfaceWidth, c.surfaceHeight);
    for (int i = 0; i < 3; ++i) backend.present(frame);
    const Surface shown = shownWindow(backend);
    ASSERT_EQ(shown.width, c.windowWidth) << c.name;
    EXPECT_EQ(shown.row(10)[10], 0xFF0000u) << c.name;
    EXPECT_EQ(shown.row(10)[c.windowWidth - 10], 0x0000FFu) << c.name;
  }
}

TEST_F(SdlSharedPresent, AFrameOfAnotherSizeIsStretchedBySdlAndTheNextOfTheWindowsSizeIsNot) {
  SdlBackend backend;
  ASSERT_TRUE(openWindow(backend, 640, 480, 640, 480));
  ASSERT_TRUE(startsWith(backend.presentPath(), kSharedPath)) << backend.presentPath();
  const Surface small = test::Quarters(320, 240);
  for (int i = 0; i < 3; ++i) backend.present(small);
  Surface shown = shownWindow(backend);
  ASSERT_EQ(shown.width, 640);
  // Stretched, the quarters meet at (320, 240).
  EXPECT_EQ(shown.row(230)[310], 0xFF0000u);
  EXPECT_EQ(shown.row(230)[330], 0x0000FFu);
  EXPECT_EQ(shown.row(250)[310], 0x00FF00u);
  EXPECT_EQ(shown.row(470)[630], 0xFFFFFFu);
  const Surface whole = pattern(640, 480, 3);
  for (int i = 0; i < 3; ++i) backend.present(whole);
  EXPECT_EQ(differences(shownWindow(backend), whole), "");
}

}  // namespace
}  // namespace brontavel
