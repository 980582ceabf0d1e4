#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>


#include "core/options.h"
#include "core/slot_fields.h"
#include "core/switches.h"
#include "display/display.h"
#include "display/screen.h"
#include "display/setup_dialog.h"
#include "display/window_skin.h"
#include "platform/picture.h"
#include "platform/sdl/desktop_setup_dialog.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/x11_session.h"
#include "support/fake_input.h"
#include "support/library_leaks.h"
#include "support/quarters.h"
#include "support/skin_fixture.h"
#include "support/shown_dialog.h"
#include "support/slot_image.h"
#include "support/xvfb_session.h"

namespace brontavel {
namespace {

// Gives each test a backend of its own on the shared X session. Library leaks are ignored from
// before the backend is made until after it is destroyed, so that start-up and shutdown of the
// libraries are both covered.
class SdlWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::SharedXvfbSession().available()) GTEST_SKIP() << test::XvfbSession::kSkipMessage;
    test::IgnoreLibraryLeaks(true);
    backend_ = std::make_unique<SdlBackend>();
    ASSERT_TRUE(backend_->videoAvailable());
  }
  void TearDown() override {
    backend_.reset();
    // TearDown runs even when SetUp skipped the test, so the condition is checked again to switch
    // leak ignoring off only where SetUp switched it on.
    if (test::SharedXvfbSession().available()) test::IgnoreLibraryLeaks(false);
  }

  // The screen settings of the default demo.
  static void putDefaultScreen(test::SlotImage& image) {
    image.setInt32(SlotId::SCR, SCRFields::screenWidth.offset, 640)
        .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, 480)
        .setInt32(SlotId::SCR, SCRFields::quitKey.offset, 1)
        .setInt32(SlotId::SCR, SCRFields::frameRate.offset, 100)
        .setText(SlotId::SCR, SCRFields::title.offset, "Demo", SCRFields::title.width);
  }

  Screen openWith(test::SlotImage& image, const std::vector<std::string>& parameters,
                  Switches& switches) {
    CommandLine commandLine;
    commandLine.parameters = parameters;
    // The parameters must reach the slots before ReadScreenSettings looks at them: with -W 800 the
    // stored 640 is replaced, and the Screen is built from 800.
    ReadCommandLine(commandLine, image.slots());
    const Screen screen = ReadScreenSettings(image.slots(), 32, backend_->currentDisplay());
    EXPECT_TRUE(OpenDisplay(screen, switches, *backend_));
    SetFramePacing(screen, *backend_);
    return screen;
  }

  // What the screen shows where the demo window is.
  Surface shownWindow() {
    const WindowGeometry window = backend_->windowGeometry(kDemoWindow);
    Surface shown;
    EXPECT_TRUE(backend_->grabDesktop(window.x, window.y, window.width, window.height, shown));
    return shown;
  }

  std::unique_ptr<SdlBackend> backend_;
};

TEST_F(SdlWindows, DefaultWindowIsBorderlessCentredAndHiddenUntilShown) {
  test::SlotImage image;
  putDefaultScreen(image);
  Switches switches{};
  const Screen screen = openWith(image, {}, switches);
  const DisplayInfo desktop = backend_->currentDisplay();

  WindowGeometry window = backend_->windowGeometry(kDemoWindow);
  EXPECT_FALSE(window.visible);
  ShowDemoWindow(screen, *backend_);
  backend_->present(test::Quarters(screen.W, screen.H));
  window = backend_->windowGeometry(kDemoWindow);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.borderless);
  EXPECT_EQ(window.width, 640);
  EXPECT_EQ(window.height, 480);
  EXPECT_EQ(window.x, (desktop.width - 640) / 2);
  EXPECT_EQ(window.y, (desktop.height - 480) / 2);
  const Surface shown = shownWindow();
  ASSERT_EQ(shown.width, 640);
  EXPECT_EQ(shown.row(100)[100], 0xFF0000u);
  EXPECT_EQ(shown.row(400)[600], 0xFFFFFFu);
}

TEST_F(SdlWindows, PlacedWindowIsNotCentred) {
  test::SlotImage image;
  putDefaultScreen(image);
  Switches switches{};
  const Screen screen = openWith(image, {"-X", "100", "-Y", "0"}, switches);
  ShowDemoWindow(screen, *backend_);
  backend_->present(test::Quarters(screen.W, screen.H));
  const WindowGeometry window = backend_->windowGeometry(kDemoWindow);
  EXPECT_EQ(window.x, 100);
  EXPECT_EQ(window.y, 0);
}

TEST_F(SdlWindows, SurfaceStretchedToALargerWindow) {
  test::SlotImage image;
  putDefaultScreen(image);
  Switches switches{};
  const Screen screen = openWith(image, {"-W", "800", "-H", "600"}, switches);
  ASSERT_EQ(screen.W, 640);
  ASSERT_EQ(screen.H, 480);
  ShowDemoWindow(screen, *backend_);
  for (int i = 0; i < 3; ++i) backend_->present(test::Quarters(screen.W, screen.H));
  const WindowGeometry window = backend_->windowGeometry(kDemoWindow);
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);

  // Unstretched, the quarters would meet at (320, 240) and leave the rest of the window
  // black; stretched they meet at (400, 300) and fill it.
  const Surface shown = shownWindow();
  ASSERT_EQ(shown.width, 800);
  ASSERT_EQ(shown.height, 600);
  struct Point {
    int x, y;
    uint32_t colour;
  };
  const Point points[] = {{10, 10, 0xFF0000}, {390, 290, 0xFF0000}, {410, 10, 0x0000FF},
                          {790, 10, 0x0000FF}, {390, 310, 0x00FF00}, {10, 590, 0x00FF00},
                          {410, 310, 0xFFFFFF}, {790, 590, 0xFFFFFF}};
  for (const Point& p : points)
    EXPECT_EQ(shown.row(p.y)[p.x], p.colour) << p.x << ", " << p.y;
}

TEST_F(SdlWindows, SkinFramesTheWindowAndShowsTheDemoThroughItsKeyColour) {
  test::SlotImage image;
  putDefaultScreen(image);
  // A picture with a 20-pixel frame around a key-coloured inside.
  Surface picture(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      picture.row(y)[x] = x < 20 || x >= 80 || y < 20 || y >= 80 ? 0x808000 : 0xFF00FF;
  test::PutSkin(image, 0, 0, 10, EncodeBmp(picture));
  Switches switches{};
  switches.skinEnabled = 1;
  const Screen screen = openWith(image, {"-W", "800", "-H", "600"}, switches);

  test::SkinFixture skin(image);
  skin.build(screen, switches.skinEnabled, *backend_);
  ShowDemoWindow(screen, *backend_);
  for (int i = 0; i < 3; ++i) backend_->present(test::Quarters(screen.W, screen.H));

  const DisplayInfo desktop = backend_->currentDisplay();
  const WindowGeometry window = backend_->windowGeometry(kSkinWindow);
  ASSERT_TRUE(window.exists);
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.width, 880);
  EXPECT_EQ(window.height, 660);
  EXPECT_EQ(window.x, (desktop.width - 880) / 2);
  EXPECT_EQ(window.y, (desktop.height - 660) / 2);

  Surface shown;
  ASSERT_TRUE(backend_->grabDesktop(window.x, window.y, window.width, window.height, shown));
  EXPECT_EQ(shown.row(5)[5], 0x808000u);                // the frame
  EXPECT_EQ(shown.row(200)[250], 0xFF0000u);            // the demo's top-left quarter
  EXPECT_EQ(shown.row(450)[600], 0xFFFFFFu);            // its bottom-right quarter
}

TEST_F(SdlWindows, LowQualityFullScreenShowsThroughSixteenBits) {
  const std::vector<DisplayMode> modes = backend_->displayModes();
  ASSERT_FALSE(modes.empty());
  test::SlotImage image;
  putDefaultScreen(image);
  image.setInt32(SlotId::SCR, SCRFields::displayMode.offset, 1)
      .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, modes[0].width)
      .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, modes[0].height);
  Switches switches{};
  switches.skinEnabled = 1;
  // openWith reads at 32 bits, so this test calls ReadScreenSettings itself to pass 16.
  const Screen screen = ReadScreenSettings(image.slots(), 16, backend_->currentDisplay());
  ASSERT_TRUE(OpenDisplay(screen, switches, *backend_));
  EXPECT_EQ(switches.skinEnabled, 0);
  Surface frame(screen.W, screen.H);
  for (uint32_t& pixel : frame.pixels) pixel = 0x0C0C0C;
  for (int i = 0; i < 3; ++i) backend_->present(frame);
  const WindowGeometry window = backend_->windowGeometry(kDemoWindow);
  EXPECT_TRUE(window.fullScreen);
  EXPECT_TRUE(window.visible);
  Surface shown;
  ASSERT_TRUE(backend_->grabDesktop(0, 0, screen.W, screen.H, shown));
  // 0x0C survives the 6 bits of green but not the 5 of red and blue.
  const uint32_t pixel = shown.row(screen.H / 2)[screen.W / 2];
  // Cut to 5 bits, 0x0C >> 3 is 1, which comes back as 0x08. The checks ask only that the colour
  // changed and that red did not grow, so they do not depend on how the lost bits are filled.
  EXPECT_NE(pixel, 0x0C0C0Cu);
  EXPECT_LE((pixel >> 16) & 255, 0x0Cu);
}

TEST_F(SdlWindows, DraggingMovesThePlainWindowOnly) {
  struct Case {
    const char* name;
    bool fadeOverlay;
    int movedX, movedY;
  };
  const Case cases[] = {
      {"no skin, no fade: the window follows the mouse", false, 50, 30},
      {"with the fade overlay the click does nothing", true, 0, 0},
  };
  test::FakeInput mouse;
  if (!mouse.available()) GTEST_SKIP() << test::FakeInput::kSkipMessage;
  for (const Case& c : cases) {
    test::SlotImage image;
    putDefaultScreen(image);
    Switches switches{};
    const Screen screen = openWith(image, {}, switches);
    ShowDemoWindow(screen, *backend_);
    const Surface frame = test::Quarters(screen.W, screen.H);
    backend_->present(frame);
    const WindowGeometry before = backend_->windowGeometry(kDemoWindow);

    mouse.moveTo(before.x + 100, before.y + 100);
    mouse.leftButton(true);
    // The press reaches the backend through the server; wait for it, a frame at a time.
    for (int i = 0; i < 300 && !backend_->mouse().leftButton; ++i) backend_->present(frame);
    ASSERT_TRUE(backend_->mouse().leftButton) << c.name;
    WindowHousekeeping(screen, switches, c.fadeOverlay, *backend_);
    mouse.moveTo(before.x + 150, before.y + 130);
    backend_->present(frame);
    const WindowGeometry dragged = backend_->windowGeometry(kDemoWindow);
    mouse.leftButton(false);
    // Let the release arrive too, or the next window's press would look like a repeat.
    for (int i = 0; i < 300 && backend_->mouse().leftButton; ++i) backend_->present(frame);

    EXPECT_EQ(dragged.x - before.x, c.movedX) << c.name;
    EXPECT_EQ(dragged.y - before.y, c.movedY) << c.name;
    backend_->closeDisplay();
  }
}

TEST_F(SdlWindows, KeysByVirtualKeyCodeDownNowOrPressedSincePolled) {
  struct Case {
    const char* name;
    KeySym symbol;
    int virtualKey;
  };
  const Case cases[] = {
      {"Escape", XK_Escape, 27},   {"Backspace", XK_BackSpace, 8}, {"Return", XK_Return, 13},
      {"Space", XK_space, 32},     {"left arrow", XK_Left, 37},    {"down arrow", XK_Down, 40},
      {"digit 5", XK_5, 53},       {"letter A", XK_a, 65},         {"letter Z", XK_z, 90},
      {"F1", XK_F1, 112},          {"F10", XK_F10, 121},
  };
  test::FakeInput input;
  if (!input.available()) GTEST_SKIP() << test::FakeInput::kSkipMessage;
  test::SlotImage image;
  putDefaultScreen(image);
  Switches switches{};
  const Screen screen = openWith(image, {}, switches);
  ShowDemoWindow(screen, *backend_);
  const Surface frame = test::Quarters(screen.W, screen.H);
  backend_->present(frame);
  const WindowGeometry window = backend_->windowGeometry(kDemoWindow);
  // Without a window manager the keyboard follows the pointer.
  input.moveTo(window.x + 10, window.y + 10);
  for (const Case& c : cases) {
    // Pressed and let go between two polls: seen once.
    input.key(c.symbol, true);
    input.key(c.symbol, false);
    bool seen = false;
    for (int i = 0; i < 300 && !seen; ++i) {
      backend_->present(frame);
      seen = backend_->keyPressed(c.virtualKey);
    }
    EXPECT_TRUE(seen) << c.name;
    EXPECT_FALSE(backend_->keyPressed(c.virtualKey)) << c.name;
    // Held down: seen at every poll until let go.
    input.key(c.symbol, true);
    for (int i = 0; i < 300 && !backend_->keyPressed(c.virtualKey); ++i) backend_->present(frame);
    EXPECT_TRUE(backend_->keyPressed(c.virtualKey)) << c.name;
    EXPECT_TRUE(backend_->keyPressed(c.virtualKey)) << c.name;
    // Let go: no longer seen once the release has arrived.
    input.key(c.symbol, false);
    for (int i = 0; i < 300 && backend_->keyPressed(c.virtualKey); ++i) backend_->present(frame);
    EXPECT_FALSE(backend_->keyPressed(c.virtualKey)) << c.name;
  }
}

// What a user does at the dialog: a click at the centre of a control, a click on a row of
// the dropped-down list, or a key pressed and let go over the dialog.
struct UserStep {
  DialogControl control = DialogControl::NoControl;
  int listRow = -1;
  KeySym key = NoSymbol;
};

// Until the dialog centred on the screen is drawn and settled.
// looker: a connection of the thread that looks, opened before the dialog starts (see
// GrabDesktopArea).
bool waitForDialog(Display* looker, int dialogX, int dialogY) {
  Surface shown;
  const auto look = [&] {
    Surface now;
    GrabDesktopArea(looker, dialogX, dialogY, kDialogClientWidth, kDialogClientHeight, now);
    return now;
  };
  return test::WaitForSettledDialog(look, std::chrono::seconds(30), shown);
}

// The user's hand, in a thread of its own while the dialog waits for events on the test's.
void actAtDialog(test::FakeInput& input, Display* looker, int dialogX, int dialogY,
                 const std::vector<UserStep>& steps) {
  if (!waitForDialog(looker, dialogX, dialogY)) return;
  for (const UserStep& step : steps) {
    if (step.key != NoSymbol) {
      // Without a window manager the keys go to the window under the mouse.
      input.moveTo(dialogX + 5, dialogY + 5);
      input.key(step.key, true);
      input.key(step.key, false);
      continue;
    }
    Rect place = DialogControlPlace(step.control);
    const Rect list = DialogListPlace(DialogState{});
    if (step.listRow >= 0)
      place = {list.x, list.y + 1 + step.listRow * kFontHeight, list.width / 2, kFontHeight};
    input.clickAt(dialogX + place.x + place.width / 2, dialogY + place.y + place.height / 2);
  }
}

// Forwards to the dialog, and gives up with the close box once the bound has passed, so that
// a dialog the user never reaches fails the test instead of hanging it.
class BoundedDialog : public SetupDialogFrontEnd {
 public:
  explicit BoundedDialog(SetupDialogFrontEnd& dialog) : dialog_(dialog) {}
  bool open(const std::string& title, const std::vector<std::string>& resolutions) override {
    return dialog_.open(title, resolutions);
  }
  void selectResolution(int index) override { dialog_.selectResolution(index); }
  int selectedResolution() override { return dialog_.selectedResolution(); }
  void setWindowed(int state) override { dialog_.setWindowed(state); }
  int windowed() override { return dialog_.windowed(); }
  void setLowQualityEnabled(bool enabled) override { dialog_.setLowQualityEnabled(enabled); }
  bool lowQualityTicked() override { return dialog_.lowQualityTicked(); }
  SetupDialogEvent waitEvent() override {
    gaveUp_ = std::chrono::steady_clock::now() > end_;
    return gaveUp_ ? SetupDialogEvent::CloseBox : dialog_.waitEvent();
  }
  void close() override { dialog_.close(); }
  bool gaveUp() const { return gaveUp_; }

 private:
  SetupDialogFrontEnd& dialog_;
  bool gaveUp_ = false;
  std::chrono::steady_clock::time_point end_ =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);
};

TEST_F(SdlWindows, SetupDialogOfEitherToolkitDrivenByMouseAndKeys) {
  test::FakeInput input;
  if (!input.available()) GTEST_SKIP() << test::FakeInput::kSkipMessage;
  // The first listed mode after the configured 640 x 480; entry 0 again when none is listed.
  const ResolutionList list = BuildResolutionList(640, 480, backend_->displayModes());
  const ResolutionEntry& other = list.entries[list.entries.size() > 1 ? 1 : 0];
  const UserStep windowedBox{DialogControl::Windowed}, lowQualityBox{DialogControl::LowQuality};
  const UserStep start{DialogControl::Start}, cancel{DialogControl::Cancel};
  const auto key = [](KeySym symbol) { return UserStep{DialogControl::NoControl, -1, symbol}; };
  struct Case {
    const char* name;
    DialogToolkit toolkit;
    std::vector<UserStep> steps;
    int32_t displayMode, width, height;
    int colourDepth;
  };
  const DialogToolkit gtk = DialogToolkit::Gtk, sdl = DialogToolkit::Sdl;
  const Case cases[] = {
      {"GTK: Start keeps the default window", gtk, {start}, 0, 640, 480, 32},
      {"GTK: full screen at low quality", gtk, {windowedBox, lowQualityBox, start}, 1, 640, 480,
       16},
      {"GTK: Cancel keeps the slot", gtk, {windowedBox, cancel}, 0, 640, 480, 32},
      {"SDL: Start keeps the default window", sdl, {start}, 0, 640, 480, 32},
      {"SDL: full screen at low quality", sdl, {windowedBox, lowQualityBox, start}, 1, 640, 480,
       16},
      {"SDL: Cancel keeps the slot", sdl, {windowedBox, cancel}, 0, 640, 480, 32},
      {"SDL: another resolution from the dropped list", sdl,
       {UserStep{DialogControl::Resolutions}, UserStep{DialogControl::NoControl, 1}, start}, 0,
       other.width, other.height, 32},
      {"SDL: Down and Enter", sdl, {key(XK_Down), key(XK_Return)}, 0, other.width, other.height,
       32},
      {"SDL: Low Quality ticked by keys, then Escape", sdl,
       {key(XK_Tab), key(XK_space), key(XK_Tab), key(XK_space), key(XK_Escape)}, 0, 640, 480, 16},
  };
  const DisplayInfo screen = backend_->currentDisplay();
  const int dialogX = (screen.width - kDialogClientWidth) / 2;
  const int dialogY = (screen.height - kDialogClientHeight) / 2;
  for (const Case& c : cases) {
    test::SlotImage image;
    putDefaultScreen(image);
    image.setInt32(SlotId::SCR, SCRFields::showSetup.offset, 1);
    DesktopSetupDialog dialog(c.toolkit);
    BoundedDialog bounded(dialog);
    Display* looker = XOpenDisplay(nullptr);
    std::thread user(actAtDialog, std::ref(input), looker, dialogX, dialogY, std::cref(c.steps));
    const SetupDialogResult result = RunSetupDialog(image.slots(), *backend_, bounded);
    user.join();
    XCloseDisplay(looker);
    EXPECT_EQ(dialog.shownWith(), c.toolkit) << c.name;
    EXPECT_FALSE(bounded.gaveUp()) << c.name;
    EXPECT_FALSE(result.endProgram) << c.name;
    EXPECT_EQ(result.colourDepth, c.colourDepth) << c.name;
    EXPECT_EQ(image.slots().int32(SCRFields::displayMode), c.displayMode) << c.name;
    EXPECT_EQ(image.slots().int32(SCRFields::screenWidth), c.width) << c.name;
    EXPECT_EQ(image.slots().int32(SCRFields::screenHeight), c.height) << c.name;
  }
}

// Another program destroys GTK's window: the dialog ends as by its close box, and what is
// left of it is not touched.
TEST_F(SdlWindows, GtkSetupDialogDestroyedFromOutsideEndsAsByItsCloseBox) {
  const DisplayInfo screen = backend_->currentDisplay();
  const int dialogX = (screen.width - kDialogClientWidth) / 2;
  const int dialogY = (screen.height - kDialogClientHeight) / 2;
  Display* display = XOpenDisplay(nullptr);
  // The pointer starts at the screen's centre, inside the dialog. A window destroyed under
  // the pointer sends GTK a crossing event it may answer by asking the pointer's place in
  // that very window, and GTK ends the program on the error that answers it; the destroy
  // under test is of a window the pointer is not in.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
  XSync(display, False);
  std::thread other([&] {
    if (!waitForDialog(display, dialogX, dialogY)) return;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable && attributes.x == dialogX &&
          attributes.y == dialogY && attributes.width == kDialogClientWidth)
        XDestroyWindow(display, children[i]);
    }
    if (children) XFree(children);
    XFlush(display);
  });
  test::SlotImage image;
  putDefaultScreen(image);
  image.setInt32(SlotId::SCR, SCRFields::showSetup.offset, 1);
  DesktopSetupDialog dialog(DialogToolkit::Gtk);
  BoundedDialog bounded(dialog);
  const SetupDialogResult result = RunSetupDialog(image.slots(), *backend_, bounded);
  other.join();
  XCloseDisplay(display);
  EXPECT_FALSE(bounded.gaveUp());
  EXPECT_TRUE(result.endProgram);
}

// Where GTK cannot be opened the player draws the dialog itself.
TEST_F(SdlWindows, SetupDialogWithoutGtkIsDrawnInAnSdlWindow) {
  DesktopSetupDialog dialog(DialogToolkit::Any, "libgtk-3-missing.so.0");
  ASSERT_TRUE(dialog.open("Demo", {"640 x 480 (Default Size)"}));
  EXPECT_EQ(dialog.shownWith(), DialogToolkit::Sdl);
  dialog.close();
  DesktopSetupDialog gtkOnly(DialogToolkit::Gtk, "libgtk-3-missing.so.0");
  EXPECT_FALSE(gtkOnly.open("Demo", {"640 x 480 (Default Size)"}));
}

}  // namespace
}  // namespace brontavel
