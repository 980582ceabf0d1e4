// The Windows programs of build/windows run under Wine on a private X server: the renderer
// gives the Linux renderer's bytes (into a folder of a non-ASCII name), the packed player
// plays, shows its setup dialog, saves a screenshot and ends cleanly, by its quit key or when
// its window is closed, and every program imports only system DLLs. Each test makes a Wine
// prefix of its own. Screenshots land in <build>/wine-shots/ for a look.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/picture.h"
#include "platform/sdl/x11_session.h"
#include "support/fake_input.h"
#include "support/player_process.h"
#include "support/programs.h"
#include "support/scratch.h"
#include "support/shown_dialog.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

const std::string kWindowsTree = BRONTAVEL_WINDOWS_DIR;
const std::string kBlankExe = kWindowsTree + "/src/brontavel-blank.exe";
const std::string kPlayerExe = kWindowsTree + "/src/brontavel.exe";
const std::string kShowcaseExe = kWindowsTree + "/src/brontavel-showcase.exe";
const std::string kRenderExe = kWindowsTree + "/tools/brontavel-render.exe";
constexpr char kWine[] = "/usr/bin/wine";
constexpr char kShotFolder[] = BRONTAVEL_BINARY_DIR "/wine-shots";
// Bounds for a loaded two-core machine: Wine starts its own services with the first program.
constexpr seconds kAppearBound{90};
constexpr seconds kExitBound{20};

struct CommandResult {
  int status = -1;
  std::string output;
};

// What a command printed and its exit status.
CommandResult runCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
  result.status = pclose(pipe);
  return result;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A path of this machine as a Windows program under Wine names it.
std::string winePath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// A Wine prefix of the test's own, made once by wineboot, with Wine's messages and its
// .NET and browser installers off.
class WinePrefix {
 public:
  explicit WinePrefix(const fs::path& folder)
      : path_(folder / "wine"), prefix_("WINEPREFIX", path_.string()), debug_("WINEDEBUG", "-all"),
        overrides_("WINEDLLOVERRIDES", "mscoree,mshtml="), home_("HOME", folder.string()) {
    made_ = std::system("wineboot -i >/dev/null 2>&1") == 0;
  }
  ~WinePrefix() {
    if (std::system("wineserver -k >/dev/null 2>&1") != 0) {
      // No server left to end.
    }
  }
  bool made() const { return made_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  test::ScopedEnvironment prefix_, debug_, overrides_, home_;
  bool made_ = false;
};

class WindowsPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    // scripts/test builds the windows preset, so in CI a missing program is a failure.
    const char* ci = std::getenv("CI");
    const bool required = ci && std::string(ci) == "true";
    for (const std::string& program : {kBlankExe, kPlayerExe, kShowcaseExe, kRenderExe}) {
      if (fs::exists(program)) continue;
      if (!required) GTEST_SKIP() << program << " is missing: build the windows preset (scripts/test does)";
      FAIL() << program << " is missing: scripts/test builds the windows preset first";
    }
    ASSERT_EQ(access(kWine, X_OK), 0) << "Wine is not installed (Debian's wine and wine64)";
  }
  test::TemporaryFolder scratch_{"wine"};
};

// Every file of a folder with its bytes, by name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> folderFiles(const fs::path& folder) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files.emplace_back(entry.path().filename().string(), test::ReadFileBytes(entry.path().string()));
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(WindowsPrograms, RendererWritesTheFramesAndMusicOfTheLinuxRenderer) {
  WinePrefix wine(scratch_.path());
  ASSERT_TRUE(wine.made());
  struct Case {
    std::string windowsPlayer, linuxPlayer;
  };
  for (const Case& c : {Case{kPlayerExe, test::kPlayer}, Case{kShowcaseExe, test::kShowcasePlayer}}) {
    SCOPED_TRACE(c.windowsPlayer);
    // Named outside every narrow code page: the renderer takes its arguments and makes its
    // folders in UTF-8.
    const fs::path windows = scratch_.path() / "Fenêtre-кадры-画", linux = scratch_.path() / "linux";
    fs::remove_all(windows);
    fs::remove_all(linux);
    fs::create_directories(windows);
    fs::create_directories(linux);
    const std::string span = " --seconds 8 --every 40 --seed 1 -q";
    const CommandResult onWindows =
        runCommand(std::string(kWine) + " " + quoted(kRenderExe) + " " + quoted(c.windowsPlayer) + span +
                   " --out " + quoted(winePath(windows / "frames")) + " --wav " + quoted(winePath(windows / "music.wav")));
    ASSERT_EQ(onWindows.status, 0) << onWindows.output;
    const CommandResult onLinux =
        runCommand(quoted(test::kRenderProgram) + " " + quoted(c.linuxPlayer) + span + " --out " +
                   quoted((linux / "frames").string()) + " --wav " + quoted((linux / "music.wav").string()));
    ASSERT_EQ(onLinux.status, 0) << onLinux.output;
    const auto windowsFrames = folderFiles(windows / "frames");
    EXPECT_GE(windowsFrames.size(), 10u);
    EXPECT_TRUE(windowsFrames == folderFiles(linux / "frames")) << "the frames differ";
    const std::vector<uint8_t> music = test::ReadFileBytes((windows / "music.wav").string());
    EXPECT_GT(music.size(), 44u + 8 * 44100 * 4 - 4096);
    EXPECT_TRUE(music == test::ReadFileBytes((linux / "music.wav").string())) << "the music differs";
  }
}

TEST_F(WindowsPrograms, CtrlCStopsTheRendererAndRemovesWhatIsUnfinished) {
  WinePrefix wine(scratch_.path());
  ASSERT_TRUE(wine.made());
  const fs::path frames = scratch_.path() / "frames", music = scratch_.path() / "music.wav";
  test::PlayerProcess render(scratch_.path(),
                             {kRenderExe, kShowcaseExe, "--seconds", "120", "--every", "10", "--out",
                              winePath(frames), "--wav", winePath(music)},
                             {}, kWine);
  ASSERT_TRUE(render.started());
  // Wine hands a SIGINT to a console program as Ctrl+C.
  const auto written = [&] {
    std::error_code error;
    return std::distance(fs::directory_iterator(frames, error), fs::directory_iterator()) >= 3;
  };
  ASSERT_TRUE(test::PollUntil(written, kAppearBound)) << render.log();
  kill(render.pid(), SIGINT);
  EXPECT_EQ(render.waitExit(kExitBound), 128 + SIGINT) << render.log();
  EXPECT_NE(render.log().find("stopped by signal 2"), std::string::npos) << render.log();
  // The music is written under a hidden name beside music.wav and renamed when complete.
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.path()))
    EXPECT_EQ(entry.path().filename().string().find("music.wav"), std::string::npos)
        << entry.path() << ": an unfinished output stayed";
  for (const fs::directory_entry& entry : fs::directory_iterator(frames))
    EXPECT_EQ(entry.path().filename().string().front(), 'f') << entry.path() << ": an unfinished frame stayed";
}

TEST_F(WindowsPrograms, ImportOnlyDllsEveryWindowsHas) {
  const std::set<std::string> allowed = {
      "KERNEL32.DLL", "USER32.DLL",  "GDI32.DLL",    "SHELL32.DLL", "OLE32.DLL",  "OLEAUT32.DLL",
      "ADVAPI32.DLL", "IMM32.DLL",   "VERSION.DLL",  "WINMM.DLL",   "SETUPAPI.DLL", "SHLWAPI.DLL",
      "BCRYPT.DLL",   "MSVCRT.DLL",  "RPCRT4.DLL",   "UCRTBASE.DLL"};
  for (const std::string& program : {kBlankExe, kPlayerExe, kShowcaseExe, kRenderExe}) {
    SCOPED_TRACE(program);
    const CommandResult dump = runCommand(std::string(BRONTAVEL_MINGW_OBJDUMP) + " -p " + quoted(program));
    ASSERT_EQ(dump.status, 0) << dump.output;
    const std::string* headers = &dump.output;
    std::set<std::string> imported;
    const std::string key = "DLL Name: ";
    for (size_t at = headers->find(key); at != std::string::npos; at = headers->find(key, at + 1)) {
      std::string name = headers->substr(at + key.size(), headers->find('\n', at) - at - key.size());
      std::transform(name.begin(), name.end(), name.begin(), ::toupper);
      imported.insert(name);
    }
    EXPECT_EQ(imported.count("KERNEL32.DLL"), 1u) << "the import table was not read";
    for (const std::string& name : imported) {
      const bool systemDll = allowed.count(name) || name.rfind("API-MS-WIN-CRT-", 0) == 0;
      EXPECT_TRUE(systemDll) << name << " is no DLL every Windows 10 has";
    }
  }
}

TEST_F(WindowsPrograms, PackWritesAWindowsPlayerForAnExeOrTheWindowsTargetAndReadsOneBack) {
  // The Windows build puts its blank beside the Linux one, where the pack looks.
  ASSERT_TRUE(fs::exists(fs::path(test::kBlankPlayer).string() + ".exe"));
  const std::string description = std::string(test::kDemoFolder) + "demo.toml";
  struct Case {
    const char* output;
    const char* target;  // empty: by the output's name
    const char* magic;   // the first bytes of the player written; empty: refused
  };
  const Case cases[] = {
      {"demo.exe", "", "MZ"},
      {"DEMO.EXE", "", "MZ"},
      {"demo", "", "\x7f" "ELF"},
      {"demo-for-windows", "windows", "MZ"},
      {"demo-linux.exe", "linux", "\x7f" "ELF"},
      {"demo-mac", "macos", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const fs::path output = scratch_.path() / c.output;
    const std::string target = *c.target ? std::string(" --target ") + c.target : "";
    const CommandResult packed = runCommand(quoted(test::kPackProgram) + " -q " + quoted(description) + target +
                                            " -o " + quoted(output.string()));
    if (!*c.magic) {
      EXPECT_EQ(packed.status >> 8, 2);
      EXPECT_NE(packed.output.find("--target: 'macos'"), std::string::npos) << packed.output;
      EXPECT_FALSE(fs::exists(output));
      continue;
    }
    ASSERT_EQ(packed.status, 0) << packed.output;
    const std::vector<uint8_t> bytes = test::ReadFileBytes(output.string());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::strlen(c.magic)), c.magic);
  }
  // The Linux tools read a Windows player's demo as a Linux one's.
  const fs::path dump = scratch_.path() / "dump";
  const CommandResult dumped = runCommand(quoted(test::kPackProgram) + " -q --dump " + quoted(kPlayerExe) + " " +
                                          quoted(dump.string()));
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  EXPECT_TRUE(fs::exists(dump / "demo.toml"));
  const std::string span = " --seconds 2 --every 50 --seed 1 -q";
  for (const std::string& player : {kPlayerExe, std::string(test::kPlayer)}) {
    const CommandResult rendered = runCommand(quoted(test::kRenderProgram) + " " + quoted(player) + span + " --out " +
                                              quoted((scratch_.path() / fs::path(player).filename()).string()));
    ASSERT_EQ(rendered.status, 0) << rendered.output;
  }
  EXPECT_TRUE(folderFiles(scratch_.path() / "brontavel.exe") == folderFiles(scratch_.path() / "brontavel"));
}

// A mapped top-level window of the private X server: on it only the program under test has
// any.
struct ShownWindow {
  int x = 0, y = 0, width = 0, height = 0;
};

class WineDesktop {
 public:
  WineDesktop() : display_(XOpenDisplay(nullptr)) {
    if (display_) previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~WineDesktop() {
    if (!display_) return;
    XCloseDisplay(display_);
    XSetErrorHandler(previous_);
  }
  WineDesktop(const WineDesktop&) = delete;
  WineDesktop& operator=(const WineDesktop&) = delete;
  bool connected() const { return display_ != nullptr; }

  std::optional<ShownWindow> largestWindow(int smallestSide) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<ShownWindow> found;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
      if (a.width < smallestSide || a.height < smallestSide) continue;
      if (!found || a.width * a.height > found->width * found->height)
        found = ShownWindow{a.x, a.y, a.width, a.height};
    }
    if (children) XFree(children);
    return found;
  }

 private:
  Display* display_ = nullptr;
  XErrorHandler previous_ = nullptr;
};

Surface grab(const ShownWindow& window) {
  Surface shown;
  GrabDesktopArea(window.x, window.y, window.width, window.height, shown);
  return shown;
}

// The share of pixels that are not black, and how many colours there are.
double litShare(const Surface& shown) {
  if (shown.pixels.empty()) return 0;
  const auto lit = std::count_if(shown.pixels.begin(), shown.pixels.end(), [](uint32_t p) { return p != 0; });
  return static_cast<double>(lit) / static_cast<double>(shown.pixels.size());
}

size_t colourCount(const Surface& shown) { return std::set<uint32_t>(shown.pixels.begin(), shown.pixels.end()).size(); }

class WindowsPlayerUnderWine : public WindowsPrograms {
 protected:
  static void SetUpTestSuite() { test::SharedXvfbSession(); }

  void SetUp() override {
    WindowsPrograms::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: the player is only run on a private X server";
    if (!keys_.available()) GTEST_SKIP() << test::FakeInput::kSkipMessage;
    ASSERT_TRUE(desktop_.connected());
    ASSERT_TRUE(wine_.made());
    fs::create_directories(kShotFolder);
  }

  // The player under Wine: SDL picks its Windows video driver, the sound goes to a file.
  test::PlayerProcess start(const std::string& player, std::vector<std::string> parameters) {
    parameters.insert(parameters.begin(), player);
    return test::PlayerProcess(scratch_.path(), parameters, {"SDL_VIDEODRIVER", "GDK_BACKEND"}, kWine);
  }

  std::optional<ShownWindow> waitForWindow(test::PlayerProcess& player, int smallestSide) {
    std::optional<ShownWindow> found;
    test::PollUntil([&] { return (found = desktop_.largestWindow(smallestSide)) || player.exited(); },
                    kAppearBound);
    return found;
  }

  // The folder above the Pictures known folder of the prefix's user, as Wine makes it.
  std::vector<fs::path> screenshots() {
    std::vector<fs::path> found;
    for (const fs::directory_entry& user : fs::directory_iterator(wine_.path() / "drive_c/users"))
      for (const fs::directory_entry& entry : fs::directory_iterator(user.path()))
        if (entry.path().extension() == ".BMP") found.push_back(entry.path());
    return found;
  }

  WineDesktop desktop_;
  test::FakeInput keys_;
  WinePrefix wine_{scratch_.path()};
};

// The showcase asks for full screen, which Xvfb's one mode does not offer: the default demo.
TEST_F(WindowsPlayerUnderWine, PackedDemoPlaysWithSoundTakesAScreenshotAndEndsByItsQuitKey) {
  for (const std::string& player : {kPlayerExe}) {
    SCOPED_TRACE(player);
    fs::remove(scratch_.path() / "audio.raw");
    test::PlayerProcess process = start(player, {});
    ASSERT_TRUE(process.started());
    const std::optional<ShownWindow> window = waitForWindow(process, 200);
    ASSERT_TRUE(window) << "no window within the bound\n" << process.log();
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);

    // The demo plays: its picture fills and changes, and after a few seconds it has colours.
    std::this_thread::sleep_for(seconds(4));
    const Surface first = grab(*window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Surface later = grab(*window);
    EXPECT_GT(litShare(later), 0.05);
    EXPECT_GT(colourCount(later), 16u);
    EXPECT_NE(first.pixels, later.pixels) << "the picture stands still";
    EXPECT_TRUE(WritePngFile(std::string(kShotFolder) + "/" + fs::path(player).stem().string() + ".png", later));

    const std::vector<fs::path> before = screenshots();
    // Keys go to the window under the pointer: there is no window manager to give focus.
    keys_.moveTo(window->x + window->width / 2, window->y + window->height / 2);
    keys_.key(XK_BackSpace, true);
    keys_.key(XK_BackSpace, false);
    std::vector<fs::path> after;
    test::PollUntil([&] { return (after = screenshots()).size() > before.size(); }, kExitBound);
    ASSERT_GT(after.size(), before.size()) << "no screenshot beside the Pictures folder";
    for (const fs::path& shot : after) {
      if (std::find(before.begin(), before.end(), shot) != before.end()) continue;
      test::PollUntil([&] { return fs::file_size(shot) >= 640u * 480 * 3; }, seconds(10));
      Surface saved;
      const std::vector<uint8_t> bytes = test::ReadFileBytes(shot.string());
      ASSERT_TRUE(DecodePicture(bytes.data(), bytes.size(), saved)) << shot;
      EXPECT_EQ(saved.width, 640);
      EXPECT_GT(litShare(saved), 0.05);
    }

    // The demo's quit key is the left mouse button. (Wine's borderless windows are its
    // own, not the window manager's: a close box sent to them by X11 never reaches SDL.)
    keys_.clickAt(window->x + window->width / 2, window->y + window->height / 2);
    EXPECT_EQ(process.waitExit(kExitBound), 0) << process.log();
    // A tenth of a second's worth of loud samples: the music reached the audio device.
    EXPECT_GT(test::LoudSamples(process.playedSamples()), 44100u / 10 * 2);
  }
}

// taskkill without /F posts WM_CLOSE to the process's windows, as Alt+F4 or the task
// manager's End task does. It asks the player's Wine server, found under its TMPDIR.
TEST_F(WindowsPlayerUnderWine, ClosingTheDemoWindowEndsThePlayerWithExitZero) {
  test::PlayerProcess process = start(kPlayerExe, {});
  ASSERT_TRUE(process.started());
  ASSERT_TRUE(waitForWindow(process, 200)) << "no window within the bound\n" << process.log();
  const CommandResult closed = runCommand("TMPDIR=" + quoted(scratch_.path().string()) + " " + kWine +
                                          " taskkill /IM brontavel.exe");
  EXPECT_EQ(closed.status, 0) << closed.output;
  EXPECT_EQ(process.waitExit(kExitBound), 0) << process.log();
}

TEST_F(WindowsPlayerUnderWine, SetupDialogShowsBeforeTheDemo) {
  test::PlayerProcess process = start(kPlayerExe, {"-@"});
  ASSERT_TRUE(process.started());
  const std::optional<ShownWindow> window = waitForWindow(process, 100);
  ASSERT_TRUE(window) << "no dialog within the bound\n" << process.log();
  EXPECT_LT(window->width, 640) << "the demo started instead of its dialog";
  Surface shown;
  EXPECT_TRUE(test::WaitForSettledDialog([&] { return grab(*window); }, kAppearBound, shown));
  EXPECT_TRUE(WritePngFile(std::string(kShotFolder) + "/setup-dialog.png", shown));
  // XTest's keys and clicks do not reach the drawn dialog under Wine (they reach the demo's
  // window): the prefix's end ends the player.
}

}  // namespace
}  // namespace brontavel
