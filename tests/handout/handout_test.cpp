// A packed player handed to someone with a bare desktop: copied into a minimal Debian system
// (made once by scripts/handout-root) and played there. The full systems have every desktop
// library and play on the tests' X server, whose socket is bound into the system, with SDL's
// disk audio; the partial ones have one display (X11 without Wayland or sound libraries,
// Wayland alone under Weston, X11 without GL) or one sound server (PipeWire alone, running in
// the system). Run as root: the player is started in a private mount namespace and chroot, so
// none of the bindings outlive it. Screenshots land in <build>/handout-shots/ for a look.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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
#include "support/weston_session.h"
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

// How a command runs inside a root.
struct RootRun {
  std::vector<std::string> settings;  // as for PlayerProcess
  bool ownProcesses = false;          // its children end with it (servers)
  bool x11 = true;                    // the X server's sockets are in /tmp/.X11-unix
  fs::path extra;                     // a folder of the machine seen as /tmp/extra
  std::vector<std::string> hidden;    // files of the root that cannot be opened in this run
};

// command run by /bin/sh inside root, in a mount namespace of its own where folder is /tmp.
std::unique_ptr<test::PlayerProcess> InRoot(const fs::path& root, const fs::path& folder,
                                            const std::string& command, const RootRun& run) {
  // Servers keep their log and sound apart from the player's.
  const fs::path own = run.ownProcesses ? folder / "servers" : folder;
  fs::create_directories(own);
  std::string script = "mount --bind \"$2\" \"$1/tmp\" && ";
  if (run.x11) {
    fs::create_directories(folder / ".X11-unix");
    script += "mount --bind /tmp/.X11-unix \"$1/tmp/.X11-unix\" && ";
  }
  if (!run.extra.empty()) {
    fs::create_directories(folder / "extra");
    script += "mount --bind \"" + run.extra.string() + "\" \"$1/tmp/extra\" && ";
  }
  for (const std::string& file : run.hidden)
    script += "mount --bind /dev/null \"$(realpath \"$1/" + file + "\")\" && ";
  script += "mount -t proc proc \"$1/proc\" && mount --rbind /dev \"$1/dev\" && "
            "exec chroot \"$1\" /bin/sh -c \"$3\"";
  std::vector<std::string> arguments = {"--mount"};
  if (run.ownProcesses) arguments.insert(arguments.end(), {"--pid", "--fork", "--kill-child"});
  arguments.insert(arguments.end(), {"/bin/sh", "-c", script, "sh", root.string(),
                                     folder.string(), command});
  std::vector<std::string> chosen = {"SDL_DISKAUDIOFILE=/tmp/audio.raw", "TMPDIR=/tmp",
                                     "HOME=/tmp", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                     "XDG_CACHE_HOME", "XDG_DATA_HOME", "LD_LIBRARY_PATH"};
  chosen.insert(chosen.begin(), run.settings.begin(), run.settings.end());
  return std::make_unique<test::PlayerProcess>(own, arguments, chosen, "/usr/bin/unshare");
}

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
  }

  // The player copied into the test's folder, which the system sees as its /tmp.
  test::PlayerProcess* play(const fs::path& program) {
    fs::copy_file(program, folder_ / "player", fs::copy_options::overwrite_existing);
    player_ = InRoot(root_, folder_, "exec /tmp/player", RootRun{});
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

// A desktop with one way to show the demo and at most one way to sound it.
enum class Shown { OnX11, OnWeston };
enum class Sounded { Nowhere, ThroughDiskAudio, ThroughPipeWire };
struct Desktop {
  const char* root;
  Shown shown;
  Sounded sounded;
  std::vector<const char*> absent;  // under usr/lib/x86_64-linux-gnu
  const char* line;                 // the one line the player says, if any
};

void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.root; }

// A null sink the PipeWire server plays into, whose monitor the recorder takes.
constexpr char kNullSink[] = R"(context.objects = [
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = brontavel-null
             media.class = Audio/Sink audio.position = [ FL FR ] } } ]
)";

// The PipeWire server with its session manager, and a recorder of the null sink that says
// when it runs; PID 1 of their namespace, so they end together.
constexpr char kPipeWireServers[] =
    "mkdir -p -m 700 /tmp/run && pipewire & "
    "until [ -S /tmp/run/pipewire-0 ]; do sleep 0.1; done; wireplumber & "
    "until pw-cli ls Node 2>/dev/null | grep -q brontavel-null; do sleep 0.1; done; "
    "pw-record --target brontavel-null -P '{ stream.capture.sink = true }' --rate 44100 "
    "--channels 2 --format s16 /tmp/recorded.wav & "
    "sleep 1; touch /tmp/servers-ready; wait";

// The samples of a 16-bit WAV file's data chunk, to its end (a recorder that is stopped
// never writes the chunk's size).
std::vector<int16_t> WavSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const size_t data = bytes.find("data");
  std::vector<int16_t> samples;
  if (data == std::string::npos || data + 8 > bytes.size()) return samples;
  samples.resize((bytes.size() - data - 8) / 2);
  std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
  return samples;
}

class HandOutDesktop : public ::testing::TestWithParam<Desktop> {
 protected:
  static void SetUpTestSuite() { test::SharedXvfbSession(); }

  void SetUp() override {
    const Desktop& desktop = GetParam();
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: the hand-out is only played on a private X server";
    if (geteuid() != 0)
      GTEST_SKIP() << "playing in a minimal Debian system needs root (chroot, mount namespace)";
    if (desktop.shown == Shown::OnWeston && !test::WestonSession::Installed())
      GTEST_SKIP() << test::WestonSession::kSkipMessage;
    if (!fs::exists(root_ / ".complete"))
      GTEST_SKIP() << "no " << desktop.root << " system at " << root_
                   << ": scripts/handout-root " << desktop.root << " makes it (root, network)";
    for (const char* library : desktop.absent)
      ASSERT_FALSE(fs::exists(root_ / "usr/lib/x86_64-linux-gnu" / library)) << library;
    fs::create_directories(kShotFolder);
  }

  // Where the demo's window is looked for: the centre of the X display, or Weston's output
  // below its panel (Weston places windows where it likes).
  Surface look() const {
    Surface shown;
    if (GetParam().shown == Shown::OnX11)
      GrabDesktopArea((1280 - 640) / 2, (1024 - 480) / 2, 640, 480, shown);
    else
      GrabDesktopArea(0, 40, test::WestonSession::kWidth, test::WestonSession::kHeight - 40,
                      shown);
    return shown;
  }

  const fs::path root_ = RootOf(GetParam().root);
  test::TemporaryFolder scratch_{"handout"};
  const fs::path folder_ = scratch_.path();
};

TEST_P(HandOutDesktop, DefaultDemoShowsAndSoundsWhereTheDesktopCan) {
  const Desktop& desktop = GetParam();
  std::vector<std::string> settings;
  std::unique_ptr<test::WestonSession> weston;
  fs::path westonFolder;
  if (desktop.shown == Shown::OnWeston) {
    weston = std::make_unique<test::WestonSession>(test::WestonSession::Output::NestedInX);
    ASSERT_TRUE(weston->ready()) << "weston did not start";
    // Only the compositor's runtime folder is in the system: no X socket, no DISPLAY.
    for (const std::string& entry : weston->clientSettings())
      if (entry.starts_with("XDG_RUNTIME_DIR=")) westonFolder = entry.substr(16);
    settings = {"DISPLAY", "SDL_VIDEODRIVER", "GDK_BACKEND", "XDG_RUNTIME_DIR=/tmp/extra",
                std::string("WAYLAND_DISPLAY=") + test::WestonSession::kSocket};
  }
  std::unique_ptr<test::PlayerProcess> servers;
  if (desktop.sounded == Sounded::ThroughPipeWire) {
    fs::create_directories(folder_ / ".config/pipewire/pipewire.conf.d");
    std::ofstream(folder_ / ".config/pipewire/pipewire.conf.d/null-sink.conf") << kNullSink;
    servers = InRoot(root_, folder_, kPipeWireServers,
                     RootRun{.settings = {"XDG_RUNTIME_DIR=/tmp/run"}, .ownProcesses = true});
    ASSERT_TRUE(test::PollUntil(
        [&] { return fs::exists(folder_ / "servers-ready") || servers->exited(); }, kAppearBound))
        << "no PipeWire server\n" << servers->log();
    ASSERT_TRUE(servers->running()) << servers->log();
    settings = {"SDL_AUDIODRIVER", "XDG_RUNTIME_DIR=/tmp/run"};
  }
  if (desktop.sounded == Sounded::Nowhere) settings = {"SDL_AUDIODRIVER"};
  fs::copy_file(test::kPlayer, folder_ / "player");
  std::unique_ptr<test::PlayerProcess> player =
      InRoot(root_, folder_, "exec /tmp/player",
             RootRun{.settings = settings, .x11 = !weston, .extra = westonFolder});
  ASSERT_TRUE(player->started());
  Surface earlier = look();
  int changes = 0;
  const bool playing = test::PollUntil(
      [&] {
        Surface now = look();
        changes += !OneColour(now) && now.pixels != earlier.pixels;
        earlier = std::move(now);
        return changes >= 3 || player->exited();
      },
      kAppearBound);
  ASSERT_TRUE(playing && player->running()) << "no changing frames\n" << player->log();
  std::this_thread::sleep_for(seconds(3));
  const Surface shown = look();
  EXPECT_FALSE(OneColour(shown));
  EXPECT_TRUE(WritePngFile(std::string(kShotFolder) + "/" + desktop.root + "-default.png", shown));
  kill(player->pid(), SIGTERM);
  const int exitCode = player->waitExit(kExitBound);
  EXPECT_EQ(exitCode, 0) << player->log();
  std::vector<int16_t> played;
  if (desktop.sounded == Sounded::ThroughDiskAudio) played = player->playedSamples();
  if (desktop.sounded == Sounded::ThroughPipeWire) played = WavSamples(folder_ / "recorded.wav");
  std::vector<double> mono;
  for (size_t i = 0; i + 1 < played.size(); i += 2) mono.push_back(played[i] + played[i + 1]);
  const double loudness = test::Loudness(mono);
  std::printf("hand-out %-8s: %d changing frames seen, %.1f s of sound (loudness %.0f), exit %d\n",
              desktop.root, changes, mono.size() / 44100.0, loudness, exitCode);
  if (desktop.sounded != Sounded::Nowhere) {
    EXPECT_GT(mono.size(), 44100u) << "less than a second of sound\n" << player->log();
    EXPECT_GT(loudness, 200.0) << "silent\n" << player->log();
  }
  const std::string log = player->log();
  if (desktop.line) {
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(desktop.line), std::string::npos) << log;
  } else {
    EXPECT_EQ(log, "");
  }
}

// Where a library SDL's X11 driver cannot do without is missing, the player names it, though
// the X display is there, and ends at once.
TEST_P(HandOutDesktop, MissingX11LibraryIsNamed) {
  if (std::string(GetParam().root) != "x11") GTEST_SKIP() << "one X11 system is enough";
  fs::copy_file(test::kPlayer, folder_ / "player");
  for (const char* library : {"libXext.so.6", "libX11.so.6"}) {
    SCOPED_TRACE(library);
    std::unique_ptr<test::PlayerProcess> player = InRoot(
        root_, folder_, "exec /tmp/player",
        RootRun{.hidden = {std::string("usr/lib/x86_64-linux-gnu/") + library}});
    EXPECT_EQ(player->waitExit(kExitBound), 1) << player->log();
    const std::string log = player->log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(std::string(library) + " is missing"), std::string::npos) << log;
    std::printf("%s hidden: %s", library, log.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Partial, HandOutDesktop,
    ::testing::Values(
        Desktop{"x11", Shown::OnX11, Sounded::Nowhere,
                {"libwayland-client.so.0", "libasound.so.2", "libpulse.so.0"}, "no sound device"},
        Desktop{"wayland", Shown::OnWeston, Sounded::ThroughDiskAudio,
                {"libGL.so.1", "libOpenGL.so.0"}, nullptr},
        Desktop{"nogl", Shown::OnX11, Sounded::ThroughDiskAudio,
                {"libGL.so.1", "libEGL.so.1", "libGLESv2.so.2"}, nullptr},
        Desktop{"pipewire", Shown::OnX11, Sounded::ThroughPipeWire,
                {"libpulse.so.0", "alsa-lib/libasound_module_pcm_pipewire.so"}, nullptr}),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.root); });

INSTANTIATE_TEST_SUITE_P(Debian, HandOut, ::testing::Values("bookworm", "trixie"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace brontavel
