// The built player on a real Wayland compositor: Weston drawing into a window of the tests'
// X server gives it a seat, and the player, with no X display named, has to run on Wayland
// itself. Weston's headless backend has no seat, which SDL's Wayland driver does not
// survive: the player must fall back to X11 or end with its line. Pictures of the
// compositor's screen land in <build>/xvfb-shots/.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/picture.h"
#include "platform/sdl/x11_session.h"
#include "support/player_process.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/weston_session.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using test::WestonSession;

constexpr char kShotFolder[] = BRONTAVEL_BINARY_DIR "/xvfb-shots";
// Bounds for a loaded machine with a sanitizer build, far above what a run takes.
constexpr seconds kAppearBound{30};
constexpr seconds kExitBound{30};

// Weston's output window on the X server: all that the compositor shows.
Surface compositorScreen() {
  Surface shown;
  GrabDesktopArea(0, 0, WestonSession::kWidth, WestonSession::kHeight, shown);
  return shown;
}

// The screen once the compositor has finished drawing its desktop.
Surface settledScreen() {
  Surface shown = compositorScreen();
  int stillLooks = 0;
  test::PollUntil(
      [&] {
        Surface now = compositorScreen();
        stillLooks = now.pixels == shown.pixels ? stillLooks + 1 : 0;
        shown = std::move(now);
        return stillLooks >= 5;
      },
      kAppearBound);
  return shown;
}

std::vector<std::string> with(std::vector<std::string> settings,
                              const std::vector<std::string>& more) {
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

class PlayerOnWayland : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::SharedXvfbSession(); }

  void SetUp() override {
    if (!WestonSession::Installed()) GTEST_SKIP() << WestonSession::kSkipMessage;
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: Weston is only nested in a private X server";
    ASSERT_EQ(access(test::kPlayer, X_OK), 0) << test::kPlayer << " is missing";
    fs::create_directories(kShotFolder);
  }

  test::TemporaryFolder scratch_{"wayland"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(PlayerOnWayland, PlaysOnTheCompositorWithSoundAndEndsOnSigterm) {
  WestonSession weston(WestonSession::Output::NestedInX);
  ASSERT_TRUE(weston.ready()) << "weston did not start";
  const Surface desktop = settledScreen();
  test::PlayerProcess player(folder_, {}, weston.clientSettings());
  ASSERT_TRUE(player.started());

  // The demo's frames reach the compositor's screen, and move.
  Surface earlier = desktop;
  int changes = 0;
  const bool playing = test::PollUntil(
      [&] {
        Surface now = compositorScreen();
        changes += now.pixels != earlier.pixels && now.pixels != desktop.pixels;
        earlier = std::move(now);
        return changes >= 3 || player.exited();
      },
      kAppearBound);
  ASSERT_TRUE(playing && player.running()) << "nothing shown\n" << player.log();
  std::this_thread::sleep_for(seconds(3));
  EXPECT_TRUE(WritePngFile(std::string(kShotFolder) + "/wayland-player.png", compositorScreen()));

  kill(player.pid(), SIGTERM);
  EXPECT_EQ(player.waitExit(kExitBound), 0) << player.log();
  EXPECT_GT(test::LoudSamples(player.playedSamples()), 44100u / 10 * 2);
  // Everything worked: nothing to tell, and no library's own chatter.
  EXPECT_EQ(player.log(), "");
}

TEST_F(PlayerOnWayland, SetupDialogOpensOnTheCompositorAndASignalClosesIt) {
  // GTK's dialog, and the one the player draws where GTK is missing.
  for (const char* toolkit : {"gtk", "sdl"}) {
    WestonSession weston(WestonSession::Output::NestedInX);
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    const Surface desktop = settledScreen();
    const std::string wanted = std::string("BRONTAVEL_DIALOG=") + toolkit;
    test::PlayerProcess player(folder_, {"-@"}, with(weston.clientSettings(), {wanted}));
    ASSERT_TRUE(player.started());
    const bool shown = test::PollUntil(
        [&] { return compositorScreen().pixels != desktop.pixels || player.exited(); },
        kAppearBound);
    ASSERT_TRUE(shown && player.running()) << toolkit << ": no dialog\n" << player.log();
    const Surface dialog = settledScreen();
    // More than the panel's clock has changed: a window of the dialog's size came up.
    size_t changed = 0;
    for (size_t i = 0; i < dialog.pixels.size(); ++i)
      changed += dialog.pixels[i] != desktop.pixels[i];
    EXPECT_GT(changed, size_t{300 * 119 / 2}) << toolkit;
    EXPECT_TRUE(WritePngFile(
        std::string(kShotFolder) + "/wayland-setup-dialog-" + toolkit + ".png", dialog));

    // The dialog waits for its buttons; the end signal leaves it as its close box does: the
    // program ends before the music starts.
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.waitExit(kExitBound), 0) << toolkit << "\n" << player.log();
    EXPECT_EQ(test::LoudSamples(player.playedSamples()), 0u) << toolkit;
    EXPECT_EQ(player.log(), "") << toolkit;
  }
}

TEST_F(PlayerOnWayland, CompositorWithoutASeatIsNoCrash) {
  struct Case {
    const char* name;
    bool xDisplay;
    bool plays;
    const char* line;
  };
  const Case cases[] = {
      {"an X display to fall back on: plays there", true, true, "; using X11"},
      {"nothing else: ends with its line", false, false, "brontavel-render"},
  };
  WestonSession weston(WestonSession::Output::Headless);
  ASSERT_TRUE(weston.ready()) << "weston did not start";
  for (const Case& c : cases) {
    std::vector<std::string> settings = weston.clientSettings();
    if (c.xDisplay) settings = with(settings, {"DISPLAY=" + std::string(std::getenv("DISPLAY"))});
    test::PlayerProcess player(folder_, {}, settings);
    ASSERT_TRUE(player.started()) << c.name;
    if (c.plays) {
      EXPECT_TRUE(test::PollUntil(
          [&] { return test::LoudSamples(player.playedSamples()) > 0 || player.exited(); },
          kAppearBound))
          << c.name;
      EXPECT_TRUE(player.running()) << c.name << "\n" << player.log();
      kill(player.pid(), SIGTERM);
    }
    // Ending because it cannot show the demo is a failure a launcher can tell.
    EXPECT_EQ(player.waitExit(kExitBound), c.plays ? 0 : 1) << c.name << "\n" << player.log();
    const std::string log = player.log();
    EXPECT_EQ(test::LinesStartingWith(log, "brontavel: "), 1) << c.name << "\n" << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << "\n" << log;
    EXPECT_NE(log.find("offers no seat"), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find(c.line), std::string::npos) << c.name << "\n" << log;
  }
}

}  // namespace
}  // namespace brontavel
