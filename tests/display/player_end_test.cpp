// How the built player ends where a person at a terminal meets it: on SIGINT, SIGTERM and
// SIGHUP as on its quit key (music stopped, shutdown run, exit code 0), at once with one
// line and exit code 1 where there is no display or the full-screen size is not listed, and
// with one line but playing on where there is no sound device. --help and --version as the
// only parameter print and end without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../tools/musicgen/tracker_music.h"
#include "platform/fields.h"
#include "support/player_process.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Upper limit for the wait for sound and the wait for exit; PollUntil returns sooner once its
// condition holds.
constexpr seconds kAppearBound{30};
// Samples of both channels are counted together: a quarter of a second is 22050, a tenth is 8820.
constexpr size_t kStereoSamplesPerSecond = 44100 * 2;

// The two file names are bare, so PackedPlayer has to write tracks.mpak and player.dll beside
// demo.toml under exactly these names.
constexpr char kDemo[] = R"(
[velqdat]
musicEnabled = 1
starfieldEnabled = true

[velqscr]
screenWidth = 160
screenHeight = 120
frameRate = 50
quitKey = 27

[velqsta]
star_count = 200
layers = 3
speed = 1.0

[velqrgi]
stepUnits = 25

[[velqrgi.entry]]
layer_type = 3
on = true

[velqmus]
data = "tracks.mpak"

[velqmdl]
image = "player.dll"
)";

// A music pack of two tone tracks: the player writes them out as temporary files.
std::vector<uint8_t> MusicPack() {
  const std::vector<std::vector<uint8_t>> tracks = {musicgen::ToneMod(21), musicgen::ToneMod(28)};
  // Eight header bytes, then ten table entries of eight bytes: the first track starts at byte 88.
  // Bytes 4 to 7 and the eight entries without a track stay zero.
  std::vector<uint8_t> pack(8 + 8 * 10, 0);
  std::memcpy(pack.data(), "MPAK", 4);
  for (size_t i = 0; i < tracks.size(); ++i) {
    // An entry holds the offset, then the size. The offset is the pack's length before the insert:
    // 88 for the first track, 88 plus that track's size for the second. The data pointer is
    // fetched anew because insert may move the buffer.
    writeInt32(pack.data() + 8 + 8 * i, static_cast<int32_t>(pack.size()));
    writeInt32(pack.data() + 12 + 8 * i, static_cast<int32_t>(tracks[i].size()));
    pack.insert(pack.end(), tracks[i].begin(), tracks[i].end());
  }
  return pack;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class PlayerEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::SharedXvfbSession(); }

  void SetUp() override {
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: the player is only run on a private X server";
    ASSERT_EQ(access(test::kPlayer, X_OK), 0) << test::kPlayer << " is missing";
  }

  // The demo above packed into a copy of the blank player.
  fs::path PackedPlayer() {
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // pack program reads it.
    std::ofstream(folder_ / "demo.toml") << kDemo;
    const std::vector<uint8_t> pack = MusicPack();
    std::ofstream(folder_ / "tracks.mpak", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    fs::copy_file(test::kPlayerLibrary, folder_ / "player.dll");
    const fs::path player = folder_ / "demo-player";
    const test::ProgramResult packed = test::RunProgram(
        test::kPackProgram,
        {(folder_ / "demo.toml").string(), "-o", player.string(), "--player", test::kBlankPlayer});
    // An ASSERT cannot stand here, as it returns without a value; after a failure the caller still
    // gets the path.
    EXPECT_EQ(packed.exitCode, 0) << packed.errors;
    return player;
  }

  // Must stay declared before folder_, which is initialised from it.
  test::TemporaryFolder scratch_{"player-end"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(PlayerEnd, EndSignalsStopTheMusicAndRunTheShutdown) {
  const fs::path program = PackedPlayer();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string name = strsignal(signal);
    // A folder for each signal keeps the 0.tmp of one run from satisfying the check of the next.
    const fs::path run = folder_ / ("run-" + std::to_string(signal));
    fs::create_directories(run);
    test::PlayerProcess player(run, {}, {}, program.string());
    ASSERT_TRUE(player.started()) << name;
    // A quarter of a second of music: the pack's tracks are out and one plays.
    ASSERT_TRUE(test::PollUntil(
        [&] {
          // An early exit ends the wait as well, so a player that died is reported by the running
          // check below and not after the full bound.
          return test::LoudSamples(player.playedSamples()) > kStereoSamplesPerSecond / 4 ||
                 player.exited();
        },
        kAppearBound))
        << name << "\n" << player.log();
    ASSERT_TRUE(player.running()) << name << "\n" << player.log();
    EXPECT_TRUE(fs::exists(run / "Brontavel" / "0.tmp")) << name;

    const Clock::time_point sent = Clock::now();
    kill(player.pid(), signal);
    EXPECT_EQ(player.waitExit(kAppearBound), 0) << name << "\n" << player.log();
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
    // The library stopped the music before the device closed: the sound ends in silence.
    // Killed where it stood, the player would end mid-note.
    const std::vector<int16_t> played = player.playedSamples();
    // Capped at what was played, so that the subtraction below cannot step before the first
    // sample.
    const size_t tail = std::min(played.size(), kStereoSamplesPerSecond / 10);
    EXPECT_EQ(test::LoudSamples({played.end() - static_cast<std::ptrdiff_t>(tail), played.end()}), 0u)
        << name << ": still playing at the end";
    EXPECT_EQ(player.log(), "") << name;
    std::printf("%s: ended %lld ms after the signal\n", name.c_str(),
                static_cast<long long>(took.count()));
  }
}

TEST_F(PlayerEnd, NothingToShowEndsAtOnceWithOneLine) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::vector<std::string> parameters;
    std::vector<const char*> saying;
  };
  const std::string display = std::getenv("DISPLAY");
  const Case cases[] = {
      {"no display at all",
       {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="},
       {},
       {"no display", "brontavel-render"}},
      {"full screen at a size the display does not list",
       {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
       {"-S"},
       {"640 x 480", "1280 x 1024"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> settings = c.settings;
    settings.push_back("SDL_AUDIODRIVER=dummy");
    settings.push_back("TMPDIR=" + folder_.string());
    settings.push_back(test::PlayerSanitizerSetting());
    const Clock::time_point started = Clock::now();
    const test::ProgramResult result =
        test::RunProgram(test::kPlayer, test::ProgramRun{c.parameters, {}, settings});
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_EQ(Lines(result.errors), 1) << c.name << "\n" << result.errors;
    EXPECT_EQ(test::LinesStartingWith(result.errors, "brontavel: "), 1) << c.name;
    for (const char* text : c.saying)
      EXPECT_NE(result.errors.find(text), std::string::npos) << c.name << "\n" << result.errors;
    std::printf("%s: ended after %lld ms\n", c.name, static_cast<long long>(took.count()));
  }
}

TEST_F(PlayerEnd, HelpAndVersionOnlyAsTheOneParameter) {
  const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=",
                                              "SDL_VIDEODRIVER=", test::PlayerSanitizerSetting()};
  const struct {
    std::vector<std::string> parameters;
    int exitCode;
    const char* printed;  // at the start of stdout; nullptr: nothing
  } cases[] = {
      {{"--help"}, 0, "usage: brontavel "},
      {{"--version"}, 0, "brontavel 0."},
      // Anything more, and the parameters are the player's: unknown ones are ignored and it
      // goes on to find no display.
      {{"--help", "-M"}, 1, nullptr},
      {{"-M", "--version"}, 1, nullptr},
      {{"--HELP"}, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters[0] + (c.parameters.size() > 1 ? " " + c.parameters[1] : ""));
    const test::ProgramResult result =
        test::RunProgram(test::kPlayer, test::ProgramRun{c.parameters, {}, noDisplay});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
    if (c.printed) {
      EXPECT_EQ(result.output.rfind(c.printed, 0), 0u) << result.output;
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_EQ(result.output, "");
      EXPECT_NE(result.errors.find("no display"), std::string::npos) << result.errors;
    }
  }
}

TEST_F(PlayerEnd, NoSoundDevicePlaysSilentlyWithOneLine) {
  // SDL knows no driver of this name, so opening the sound fails whatever devices the machine has.
  test::PlayerProcess player(folder_, {}, {"SDL_AUDIODRIVER=no-such-device"});
  ASSERT_TRUE(player.started());
  // Passing means that the wait runs out: the player must still be there after 1.5 seconds.
  EXPECT_FALSE(test::PollUntil([&] { return player.exited(); }, milliseconds(1500)))
      << player.log();
  kill(player.pid(), SIGTERM);
  EXPECT_EQ(player.waitExit(kAppearBound), 0) << player.log();
  // Read after the exit, so that lines written during the shutdown count too.
  const std::string log = player.log();
  EXPECT_EQ(Lines(log), 1) << log;
  EXPECT_NE(log.find("brontavel: no sound device"), std::string::npos) << log;
  EXPECT_NE(log.find("plays silently"), std::string::npos) << log;
}

}  // namespace
}  // namespace brontavel
