// The built player run as a program of its own on a private X server: its window, its sound,
// the quit click, the setup dialog and the stretched window. The sound is checked where it
// leaves the player, in the file of SDL's disk audio driver. Screenshots land in
// <build>/xvfb-shots/ for a look.
#include <gtest/gtest.h>

#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

using test::kPlayer;
constexpr char kShotFolder[] = BRONTAVEL_BINARY_DIR "/xvfb-shots";
// Bounds for a loaded two-core machine with a sanitizer build, far above what a run takes.
constexpr seconds kAppearBound{30};
constexpr seconds kExitBound{30};

using test::LoudSamples;
using test::PlayerProcess;

// A top-level window as the X server knows it.
struct TopWindow {
  Window id = 0;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0, borderWidth = 0;
  bool decorated = true;  // no window-manager hint that asks for no frame
  bool toolWindow = false;
  bool skipsTaskbar = false;
};

// Our own connection to the X server, to find the player's windows and send them events.
class XServer {
 public:
  XServer() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    // A window closing while we look at it is no failure of ours.
    previousHandler_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // SDL states "no frame" in this hint only when a window manager has made the atom.
    motifHints_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    pid_ = XInternAtom(display_, "_NET_WM_PID", False);
    name_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    type_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    utility_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    state_ = XInternAtom(display_, "_NET_WM_STATE", False);
    skipTaskbar_ = XInternAtom(display_, "_NET_WM_STATE_SKIP_TASKBAR", False);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSync(display_, False);
  }
  ~XServer() {
    if (!display_) return;
    XCloseDisplay(display_);
    XSetErrorHandler(previousHandler_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool connected() const { return display_ != nullptr; }
  int screenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
  int screenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }

  // The mapped top-level windows of a process that have a title.
  std::vector<TopWindow> titledWindowsOf(pid_t process) {
    std::vector<TopWindow> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
      return found;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes) ||
          attributes.map_state != IsViewable)
        continue;
      const std::vector<long> owner = property(children[i], pid_, 1);
      if (owner.empty() || owner[0] != process) continue;
      const std::string title = text(children[i], name_);
      if (title.empty()) continue;
      TopWindow window{children[i], title, attributes.x, attributes.y, attributes.width,
                       attributes.height, attributes.border_width};
      const std::vector<long> hints = property(children[i], motifHints_, 5);
      // Flag 2: the decorations field counts; 0 there means no frame at all.
      window.decorated = !(hints.size() >= 3 && (hints[0] & 2) && hints[2] == 0);
      for (long atom : property(children[i], type_, 16))
        window.toolWindow |= static_cast<Atom>(atom) == utility_;
      for (long atom : property(children[i], state_, 16))
        window.skipsTaskbar |= static_cast<Atom>(atom) == skipTaskbar_;
      found.push_back(window);
    }
    if (children) XFree(children);
    return found;
  }

  // What a window manager sends when the close box is pressed.
  void pressCloseBox(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow_);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

 private:
  // Up to count 32-bit items of a property (Xlib hands them out as longs).
  std::vector<long> property(Window window, Atom name, long count) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display_, window, name, 0, count, False, AnyPropertyType, &type,
                           &format, &items, &left, &data) == Success &&
        data && format == 32) {
      const long* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + items);
    }
    if (data) XFree(data);
    return values;
  }

  // A text property in UTF-8 (the old title property may be in the locale's encoding).
  std::string text(Window window, Atom name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display_, window, name, 0, 256, False, utf8_, &type, &format, &items,
                           &left, &data) == Success &&
        data && format == 8)
      value.assign(reinterpret_cast<const char*>(data), items);
    if (data) XFree(data);
    return value;
  }

  Display* display_ = nullptr;
  XErrorHandler previousHandler_ = nullptr;
  Atom motifHints_ = 0, pid_ = 0, name_ = 0, utf8_ = 0;
  Atom type_ = 0, utility_ = 0, state_ = 0, skipTaskbar_ = 0, protocols_ = 0, deleteWindow_ = 0;
};

Surface grab(const TopWindow& window) {
  Surface shown;
  GrabDesktopArea(window.x, window.y, window.width, window.height, shown);
  return shown;
}

bool anyLit(const Surface& shown, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom && y < shown.height; ++y)
    for (int x = left; x < right && x < shown.width; ++x)
      if (shown.row(y)[x] != 0) return true;
  return false;
}

class PlayerUnderXvfb : public ::testing::Test {
 protected:
  // Started before the fixture's own connections to the X server are made.
  static void SetUpTestSuite() { test::SharedXvfbSession(); }

  void SetUp() override {
    // On a desktop the clicks would land on the user's screen and a window manager would
    // move and frame the windows.
    if (!test::SharedXvfbSession().ownServer())
      GTEST_SKIP() << "Xvfb is not installed: the player is only run on a private X server";
    if (!mouse_.available()) GTEST_SKIP() << test::FakeInput::kSkipMessage;
    ASSERT_EQ(access(kPlayer, X_OK), 0) << kPlayer << " is missing: build the brontavel target";
    ASSERT_TRUE(server_.connected());
    fs::create_directories(kShotFolder);
  }

  // The first titled window of the player that fits, once it is there.
  std::optional<TopWindow> waitForWindow(
      PlayerProcess& player,
      const std::function<bool(const TopWindow&)>& fits = [](const TopWindow&) { return true; }) {
    std::optional<TopWindow> found;
    test::PollUntil(
        [&] {
          for (const TopWindow& window : server_.titledWindowsOf(player.pid()))
            if (!found && fits(window)) found = window;
          return found || player.exited();
        },
        kAppearBound);
    return found;
  }

  void expectCentred(const TopWindow& window) {
    EXPECT_EQ(window.x, (server_.screenWidth() - window.width) / 2) << window.title;
    EXPECT_EQ(window.y, (server_.screenHeight() - window.height) / 2) << window.title;
  }

  // A few seconds into the demo, for a picture with more than the first fade on it.
  static void saveShot(const TopWindow& window, Clock::time_point appeared, const char* name) {
    std::this_thread::sleep_until(appeared + seconds(3));
    EXPECT_TRUE(WritePngFile(std::string(kShotFolder) + "/" + name, grab(window))) << name;
  }

  // The quit key of the demo is the left mouse button; the demo fades out and ends.
  void quitByClick(PlayerProcess& player, const TopWindow& window) {
    mouse_.clickAt(window.x + window.width / 2, window.y + window.height / 2);
    EXPECT_EQ(player.waitExit(kExitBound), 0) << player.log();
  }

  XServer server_;
  test::FakeInput mouse_;
  test::TemporaryFolder scratch_{"xvfb"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(PlayerUnderXvfb, DefaultDemoPlaysInACentredBorderlessWindowWithSoundUntilClicked) {
  PlayerProcess player(folder_, {});
  ASSERT_TRUE(player.started());
  const std::optional<TopWindow> window = waitForWindow(player);
  ASSERT_TRUE(window) << "no window within the bound\n" << player.log();
  const Clock::time_point appeared = Clock::now();
  EXPECT_EQ(window->width, 640);
  EXPECT_EQ(window->height, 480);
  expectCentred(*window);
  EXPECT_EQ(window->borderWidth, 0);
  EXPECT_FALSE(window->decorated);

  // The demo plays: its pixels show up, and change from one look to the next.
  Surface earlier = grab(*window);
  const bool playing = test::PollUntil(
      [&] {
        Surface now = grab(*window);
        const bool changed = anyLit(now, 0, 0, now.width, now.height) &&
                             now.pixels != earlier.pixels;
        earlier = std::move(now);
        return changed;
      },
      kAppearBound);
  EXPECT_TRUE(playing) << "the window stays black or still";
  saveShot(*window, appeared, "player.png");

  quitByClick(player, *window);
  const std::vector<int16_t> played = player.playedSamples();
  // A tenth of a second's worth of loud samples: the music reached the audio device.
  EXPECT_GT(LoudSamples(played), 44100u / 10 * 2) << played.size() << " samples played";
}

// The borderless window has no close box, but a window manager's close (Alt+F4) reaches it.
TEST_F(PlayerUnderXvfb, ClosingTheDemoWindowEndsThePlayerWithExitZero) {
  PlayerProcess player(folder_, {});
  ASSERT_TRUE(player.started());
  const std::optional<TopWindow> window = waitForWindow(player);
  ASSERT_TRUE(window) << "no window within the bound\n" << player.log();
  server_.pressCloseBox(window->id);
  EXPECT_EQ(player.waitExit(kExitBound), 0) << player.log();
}

// The same dialog whether GTK draws it or, where GTK is missing, the player itself.
TEST_F(PlayerUnderXvfb, SetupDialogOfEitherToolkitLeftByStartCancelOrCloseBox) {
  enum class Leave { Start, Cancel, CloseBox };
  struct Case {
    const char* name;
    Leave leave;
    bool demoStarts;
  };
  const Case cases[] = {
      {"Start: the demo window opens", Leave::Start, true},
      {"Cancel: the demo still starts", Leave::Cancel, true},
      {"close box: the program ends before the music starts", Leave::CloseBox, false},
  };
  for (const char* toolkit : {"gtk", "sdl"}) {
    bool shotTaken = false;
    for (const Case& c : cases) {
      const std::string name = std::string(toolkit) + ": " + c.name;
      PlayerProcess player(folder_, {"-@"}, {std::string("BRONTAVEL_DIALOG=") + toolkit});
      ASSERT_TRUE(player.started());
      const std::optional<TopWindow> dialog = waitForWindow(player);
      ASSERT_TRUE(dialog) << name << ": no dialog\n" << player.log();
      EXPECT_EQ(dialog->width, 300) << name;
      EXPECT_EQ(dialog->height, 119) << name;
      expectCentred(*dialog);
      EXPECT_TRUE(dialog->toolWindow) << name;
      EXPECT_TRUE(dialog->skipsTaskbar) << name;
      EXPECT_FALSE(dialog->title.empty()) << name;

      // The controls get their first state just after the window shows: a click must not
      // come before it, and the picture should show the settled dialog.
      Surface shown;
      ASSERT_TRUE(test::WaitForSettledDialog([&] { return grab(*dialog); }, kAppearBound, shown))
          << name << ": no resolution shown, or the dialog never settles";
      if (!shotTaken)
        shotTaken = WritePngFile(
            std::string(kShotFolder) + "/setup-dialog-" + toolkit + ".png", shown);

      // Button centres in client pixels: Cancel at 120, 75 and Start at 208, 75, 70 x 22.
      if (c.leave == Leave::Start) mouse_.clickAt(dialog->x + 243, dialog->y + 86);
      if (c.leave == Leave::Cancel) mouse_.clickAt(dialog->x + 155, dialog->y + 86);
      if (c.leave == Leave::CloseBox) server_.pressCloseBox(dialog->id);

      if (c.demoStarts) {
        const std::optional<TopWindow> window = waitForWindow(player, [](const TopWindow& shown) {
          return shown.width == 640 && shown.height == 480;
        });
        ASSERT_TRUE(window) << name << ": no demo window\n" << player.log();
        EXPECT_EQ(window->title, dialog->title) << name;
        expectCentred(*window);
        quitByClick(player, *window);
      } else {
        EXPECT_EQ(player.waitExit(kExitBound), 0) << name << "\n" << player.log();
        EXPECT_EQ(LoudSamples(player.playedSamples()), 0u) << name;
      }
    }
    EXPECT_TRUE(shotTaken) << toolkit;
  }
}

TEST_F(PlayerUnderXvfb, LargerWindowShowsTheSurfaceStretchedToFillIt) {
  PlayerProcess player(folder_, {"-W", "800", "-H", "600"});
  ASSERT_TRUE(player.started());
  const std::optional<TopWindow> window = waitForWindow(player);
  ASSERT_TRUE(window) << "no window within the bound\n" << player.log();
  const Clock::time_point appeared = Clock::now();
  EXPECT_EQ(window->width, 800);
  EXPECT_EQ(window->height, 600);
  expectCentred(*window);

  // A 640 x 480 picture left unstretched, at the corner or centred, leaves the last 40
  // columns and rows black; stretched, the demo's stars pass through them.
  bool rightLit = false, bottomLit = false;
  const bool filled = test::PollUntil(
      [&] {
        const Surface shown = grab(*window);
        rightLit |= anyLit(shown, 760, 0, 800, 600);
        bottomLit |= anyLit(shown, 0, 560, 800, 600);
        return rightLit && bottomLit;
      },
      kAppearBound);
  EXPECT_TRUE(filled) << "right edge lit: " << rightLit << ", bottom edge lit: " << bottomLit;
  saveShot(*window, appeared, "window-800x600.png");
  quitByClick(player, *window);
}

}  // namespace
}  // namespace brontavel
