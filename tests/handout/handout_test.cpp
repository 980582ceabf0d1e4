// A packed player handed to someone with a bare desktop: copied into a minimal Debian system
// (made once by scripts/handout-root) that has only the libraries every desktop has, and
// played there on the tests' X server, whose socket is bound into the system, with SDL's disk
// audio. Run as root: the player is started in a private mount namespace and chroot, so none
// of the bindings outlive it. Screenshots land in <build>/handout-shots/ for a look.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../tools/musicgen/tracker_music.h"
#include "platform/picture.h"
#include "platform/sdl/x11_session.h"
#include "support/player_process.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/sound.h"
#include "support/test_movies.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr char kShotFolder[] = BRONTAVEL_BINARY_DIR "/handout-shots";
// Bounds for a loaded two-core machine, far above what a run takes.
constexpr seconds kAppearBound{30};
constexpr seconds kExitBound{30};
constexpr size_t kStereoSamplesPerSecond = 44100 * 2;

// A logo movie whose frames go red, green, red, ... above SID music; the logo's table follows.
constexpr char kMovieDemo[] = R"(
[velqdat]
music_enabled = true
logo_enabled = true

[velqscr]
screen_width = 320
screen_height = 240
quit_key = 27

[velqrgi]
step_units = 25

[[velqrgi.entry]]
layer_type = 9
on = true

[velqmus]
data = "tone.sid"

[velqmdl]
image = "player.dll"

[velqlg0]
movie = true
pause = 29
)";

fs::path RootOf(const std::string& suite) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : "/") / ".cache";
  return base / "brontavel" / "roots" / suite;
}

// Pixels that are clearly red, and clearly green.
struct Colours {
  int red = 0, green = 0;
};

Colours Count(const Surface& shown) {
  Colours counted;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const uint32_t pixel = shown.row(y)[x];
      const int r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
      counted.red += r > 180 && g < 80 && b < 80;
      counted.green += g > 180 && r < 80 && b < 80;
    }
  return counted;
}

bool OneColour(const Surface& shown) {
  for (uint32_t pixel : shown.pixels)
    if (pixel != shown.pixels.front()) return false;
  return true;
}

class HandOut : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { test::SharedXvfbSession(); }

  void SetUp() override {
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: the hand-out is only played on a private X server";
    if (geteuid() != 0)
      GTEST_SKIP() << "playing in a minimal Debian system needs root (chroot, mount namespace)";
    if (!fs::exists(root_ / ".complete"))
      GTEST_SKIP() << "no " << GetParam() << " system at " << root_
                   << ": scripts/handout-root " << GetParam() << " makes it (root, network)";
    // Nothing the player carries may come from the system it is handed to.
    for (const char* carried : {"libSDL2-2.0.so.0", "libgtk-3.so.0", "libavcodec.so.59",
                                "libavcodec.so.61", "libopenmpt.so.0", "libsidplayfp.so.6"})
      ASSERT_FALSE(fs::exists(root_ / "usr/lib/x86_64-linux-gnu" / carried)) << carried;
    fs::create_directories(kShotFolder);
    fs::create_directories(folder_ / ".X11-unix");
  }

  // The player copied into the test's folder, which the system sees as its /tmp.
  test::PlayerProcess* play(const fs::path& program) {
    fs::copy_file(program, folder_ / "player", fs::copy_options::overwrite_existing);
    const std::string script =
        "mount --bind \"$2\" \"$1/tmp\" && mount --bind /tmp/.X11-unix \"$1/tmp/.X11-unix\" && "
        "mount -t proc proc \"$1/proc\" && mount --rbind /dev \"$1/dev\" && "
        "exec chroot \"$1\" /tmp/player";
    player_ = std::make_unique<test::PlayerProcess>(
        folder_,
        std::vector<std::string>{"--mount", "/bin/sh", "-c", script, "sh", root_.string(),
                                 folder_.string()},
        std::vector<std::string>{"SDL_DISKAUDIOFILE=/tmp/audio.raw", "TMPDIR=/tmp", "HOME=/tmp",
                                 "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_DATA_HOME", "LD_LIBRARY_PATH"},
        "/usr/bin/unshare");
    return player_.get();
  }

  // The player's window: the demo's screen size, centred on the display.
  static Surface grab(int width, int height) {
    Surface shown;
    GrabDesktopArea((1280 - width) / 2, (1024 - height) / 2, width, height, shown);
    return shown;
  }

  static void save(const Surface& shown, const std::string& name) {
    EXPECT_TRUE(WritePngFile(std::string(kShotFolder) + "/" + name, shown)) << name;
  }

  // SIGTERM ends the demo cleanly; then the sound it played is measured.
  void endBySignal(const std::string& run) {
    ASSERT_TRUE(player_->running()) << player_->log();
    kill(player_->pid(), SIGTERM);
    EXPECT_EQ(player_->waitExit(kExitBound), 0) << player_->log();
    const std::vector<int16_t> played = player_->playedSamples();
    std::vector<double> mono;
    for (size_t i = 0; i + 1 < played.size(); i += 2) mono.push_back(played[i] + played[i + 1]);
    const double loudness = test::Loudness(mono);
    std::printf("%s: %.1f s of sound played, loudness %.0f\n", run.c_str(), mono.size() / 44100.0,
                loudness);
    EXPECT_GT(mono.size(), 44100u) << "less than a second of sound";
    // Rounding noise and a stray click stay far below this; music is well above it.
    EXPECT_GT(loudness, 200.0) << "silent";
  }

  const fs::path root_ = RootOf(GetParam());
  test::TemporaryFolder scratch_{"handout"};
  const fs::path folder_ = scratch_.path();
  std::unique_ptr<test::PlayerProcess> player_;
};

TEST_P(HandOut, DefaultDemoShowsFramesAndPlaysItsMusic) {
  test::PlayerProcess& player = *play(test::kPlayer);
  ASSERT_TRUE(player.started());
  // The demo's pixels show up and change from one look to the next.
  Surface earlier = grab(640, 480);
  const bool playing = test::PollUntil(
      [&] {
        Surface now = grab(640, 480);
        const bool changed = !OneColour(now) && now.pixels != earlier.pixels;
        earlier = std::move(now);
        return changed || player.exited();
      },
      kAppearBound);
  ASSERT_TRUE(playing && player.running()) << "no changing frames\n" << player.log();
  std::this_thread::sleep_for(seconds(3));
  const Surface shown = grab(640, 480);
  EXPECT_FALSE(OneColour(shown));
  save(shown, std::string(GetParam()) + "-default.png");
  endBySignal(std::string(GetParam()) + " default demo");
}

// Every kind of movie the tests make, so that the decoders and demuxers the player carries
// are checked against what brontavel-pack accepts.
TEST_P(HandOut, MovieLogoChangesFramesAboveSidMusic) {
  const std::vector<Surface> frames = {test::TestMovieFrame(96, 64, 0xFF0000, 0x0000FF),
                                       test::TestMovieFrame(96, 64, 0x00FF00, 0x0000FF)};
  const std::vector<uint8_t> tune = musicgen::ToneSid(musicgen::SidFrequencyRegister(440.0));
  std::ofstream(folder_ / "tone.sid", std::ios::binary)
      .write(reinterpret_cast<const char*>(tune.data()), static_cast<std::streamsize>(tune.size()));
  fs::copy_file(test::kPlayerLibrary, folder_ / "player.dll");
  // A movie moves on every pause + 1 demo frames (half a second here), a GIF every frame.
  const struct {
    test::TestMovieKind kind;
    const char* file;
  } movies[] = {{test::TestMovieKind::MjpegAvi, "logo.avi"},
                {test::TestMovieKind::Mpeg4Mp4, "logo.mp4"},
                {test::TestMovieKind::AnimatedGif, "logo.gif"}};
  for (const auto& movie : movies) {
    SCOPED_TRACE(movie.file);
    const std::string name = std::string(GetParam()) + "-" + movie.file;
    ASSERT_TRUE(test::WriteTestMovie((folder_ / movie.file).string(), movie.kind, frames, 300));
    std::ofstream(folder_ / "demo.toml") << kMovieDemo << "data = \"" << movie.file << "\"\n";
    const fs::path packed = folder_ / "movie-demo";
    const test::ProgramResult pack = test::RunProgram(
        test::kPackProgram,
        {(folder_ / "demo.toml").string(), "-o", packed.string(), "--player", test::kBlankPlayer});
    ASSERT_EQ(pack.exitCode, 0) << pack.errors;

    test::PlayerProcess& player = *play(packed);
    ASSERT_TRUE(player.started());
    // The movie's frames are seen in turn, each as a block of its colour.
    Surface red, green, last;
    const bool seen = test::PollUntil(
        [&] {
          last = grab(320, 240);
          const Colours counted = Count(last);
          if (counted.red > 1000 && counted.green == 0) red = last;
          if (counted.green > 1000 && counted.red == 0) green = last;
          return (!red.pixels.empty() && !green.pixels.empty()) ||
                 player.exited();
        },
        kAppearBound);
    if (!seen) save(last, name + "-last.png");
    ASSERT_TRUE(seen && player.running())
        << "red frame seen: " << !red.pixels.empty() << ", green: " << !green.pixels.empty()
        << "\n" << player.log();
    save(red, name + "-red.png");
    save(green, name + "-green.png");
    // Two seconds of sound have reached the audio device.
    ASSERT_TRUE(test::PollUntil(
        [&] {
          return player.playedSamples().size() > 2 * kStereoSamplesPerSecond || player.exited();
        },
        kAppearBound));
    endBySignal(name);
  }
}

INSTANTIATE_TEST_SUITE_P(Debian, HandOut, ::testing::Values("bookworm", "trixie"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace brontavel
