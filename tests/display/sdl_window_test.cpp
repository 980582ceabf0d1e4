/*
 * Drives SdlBackend against an X server and judges it by the window geometry and the pixels read
 * back from the desktop. A test fills a SlotImage, turns it into an open display, mostly through
 * openWith, and presents frames before it looks. Mouse and keyboard tests inject events through
 * FakeInput and keep presenting until the backend has seen them. The GTK dialog is worked from a
 * timer callback, because RunSetupDialog does not return until the dialog is done.
 */
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>


#include "core/options.h"
#include "core/slot_fields.h"
#include "core/switches.h"
#include "display/display.h"
#include "display/screen.h"
#include "display/setup_dialog.h"
#include "display/window_skin.h"
#include "platform/picture.h"
#include "platform/sdl/gtk_setup_dialog.h"
#include "platform/sdl/sdl_backend.h"
#include "support/fake_input.h"
#include "support/library_leaks.h"
#include "support/skin_fixture.h"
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

// Quarters in four colours, so that a stretch shows where each quarter ends up.
Surface quarters(int width, int height) {
  Surface frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.row(y)[x] = y < height / 2 ? (x < width / 2 ? 0xFF0000 : 0x0000FF)
                                       : (x < width / 2 ? 0x00FF00 : 0xFFFFFF);
  return frame;
}

TEST_F(SdlWindows, DefaultWindowIsBorderlessCentredAndHiddenUntilShown) {
  test::SlotImage image;
  putDefaultScreen(image);
  Switches switches{};
  const Screen screen = openWith(image, {}, switches);
  const DisplayInfo desktop = backend_->currentDisplay();

  WindowGeometry window = backend_->windowGeometry(kDemoWindow);
  EXPECT_FALSE(window.visible);
  ShowDemoWindow(screen, *backend_);
  backend_->present(quarters(screen.W, screen.H));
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
  backend_->present(quarters(screen.W, screen.H));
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
  for (int i = 0; i < 3; ++i) backend_->present(quarters(screen.W, screen.H));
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
  // The points next to x = 400 and y = 300 catch a wrong scale: unstretched, (390, 290) lies past
  // (320, 240) and would be white instead of red.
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
  for (int i = 0; i < 3; ++i) backend_->present(quarters(screen.W, screen.H));

  const DisplayInfo desktop = backend_->currentDisplay();
  const WindowGeometry window = backend_->windowGeometry(kSkinWindow);
  ASSERT_TRUE(window.exists);
  EXPECT_TRUE(window.visible);
  // The skin window is a tenth larger than the 800 x 600 demo window each way: 800 + 80 = 880 and
  // 600 + 60 = 660. Both are centred, so the demo starts 40 pixels to the right of the skin's
  // corner and 30 below it.
  EXPECT_EQ(window.width, 880);
  EXPECT_EQ(window.height, 660);
  EXPECT_EQ(window.x, (desktop.width - 880) / 2);
  EXPECT_EQ(window.y, (desktop.height - 660) / 2);

  Surface shown;
  ASSERT_TRUE(backend_->grabDesktop(window.x, window.y, window.width, window.height, shown));
  // Stretched to 880 x 660, the picture's frame is 176 pixels wide and 132 high. (5, 5) lies in
  // it; (250, 200) and (600, 450) lie inside it, at (210, 170) and (560, 420) of the demo window,
  // on either side of its middle at (400, 300).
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
    const Surface frame = quarters(screen.W, screen.H);
    backend_->present(frame);
    const WindowGeometry before = backend_->windowGeometry(kDemoWindow);

    mouse.moveTo(before.x + 100, before.y + 100);
    mouse.leftButton(true);
    // The press reaches the backend through the server; wait for it, a frame at a time.
    for (int i = 0; i < 300 && !backend_->mouse().leftButton; ++i) backend_->present(frame);
    // Without this the fade case would prove nothing, as a press that never arrived would leave
    // the window in place too.
    ASSERT_TRUE(backend_->mouse().leftButton) << c.name;
    // The call has to come while the button is down and before the mouse moves: the window is
    // expected to shift by the distance travelled afterwards, 150 - 100 = 50 across and 130 - 100
    // = 30 down.
    WindowHousekeeping(screen, switches, c.fadeOverlay, *backend_);
    mouse.moveTo(before.x + 150, before.y + 130);
    backend_->present(frame);
    const WindowGeometry dragged = backend_->windowGeometry(kDemoWindow);
    mouse.leftButton(false);
    // Let the release arrive too, or the next window's press would look like a repeat.
    for (int i = 0; i < 300 && backend_->mouse().leftButton; ++i) backend_->present(frame);

    EXPECT_EQ(dragged.x - before.x, c.movedX) << c.name;
    EXPECT_EQ(dragged.y - before.y, c.movedY) << c.name;
    // Both cases share the fixture's backend, so the display is closed before openWith opens the
    // next one.
    backend_->closeDisplay();
  }
}

TEST_F(SdlWindows, KeysByVirtualKeyCodeDownNowOrPressedSincePolled) {
  struct Case {
    const char* name;
    KeySym symbol;
    int virtualKey;
  };
  // Letters and digits use their upper-case ASCII value, so the key symbol for a is looked up as
  // 65; function keys count up from 112, which puts F10 at 121.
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
  const Surface frame = quarters(screen.W, screen.H);
  backend_->present(frame);
  const WindowGeometry window = backend_->windowGeometry(kDemoWindow);
  // Without a window manager the keyboard follows the pointer.
  input.moveTo(window.x + 10, window.y + 10);
  for (const Case& c : cases) {
    // Pressed and let go between two polls: seen once.
    input.key(c.symbol, true);
    // Nothing is presented between press and release, so no poll can catch the key down; only a
    // remembered press can make it seen.
    input.key(c.symbol, false);
    bool seen = false;
    // Events take time to pass through the server. At the default 100 frames per second, 300
    // presents allow about three seconds before the test gives up.
    for (int i = 0; i < 300 && !seen; ++i) {
      backend_->present(frame);
      // keyPressed uses up the remembered press when it reports it, so the loop stops at the first
      // true and the next call has to return false.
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

// Clicks a GTK button or toggles a check box found by its label.
GtkWidget* findByLabel(GtkWidget* widget, const char* label) {
  // This only finds the control; clickNext does the clicking. A check box is a GtkButton too, so
  // one test covers both kinds, and a button without a label gives null and is passed over.
  if (GTK_IS_BUTTON(widget)) {
    const char* own = gtk_button_get_label(GTK_BUTTON(widget));
    if (own && std::string(own) == label) return widget;
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next)
    found = findByLabel(GTK_WIDGET(child->data), label);
  // The list is the caller's to free, while the widgets in it still belong to the container, so
  // only the links are released.
  g_list_free(children);
  return found;
}

// State shared by the test and the timer callback. The test fills in dialog and clicks; clickNext
// advances next and records size and title for checking afterwards. The callback holds a plain
// pointer to this object, which must therefore outlive the timer.
struct DialogDriver {
  GtkSetupDialog* dialog = nullptr;
  std::vector<const char*> clicks;
  size_t next = 0;
  bool finished = false;
  int clientWidth = 0, clientHeight = 0;
  std::string title;
};

// Timer callback that makes at most one click per tick, so the dialog can react before the next.
// It stays scheduled through G_SOURCE_CONTINUE and ends when there is no window or no click left.
gboolean clickNext(gpointer data) {
  auto* driver = static_cast<DialogDriver*>(data);
  GtkWidget* window = driver->dialog->window();
  // Judged before this tick's click: the tick that clicks the last label leaves it false, and only
  // a later tick sets it.
  driver->finished = !window || driver->next >= driver->clicks.size();
  if (!window) return G_SOURCE_REMOVE;
  // The dialog's own set-up runs the event loop too: wait until entry 0 is selected.
  if (driver->dialog->selectedResolution() < 0) return G_SOURCE_CONTINUE;
  // Size and title are read before the first click, since a click such as Start may take the
  // window away.
  if (driver->next == 0) {
    gtk_window_get_size(GTK_WINDOW(window), &driver->clientWidth, &driver->clientHeight);
    driver->title = gtk_window_get_title(GTK_WINDOW(window));
  }
  if (driver->next >= driver->clicks.size()) return G_SOURCE_REMOVE;
  // next moves on even when no control has the label, so a missing control is skipped rather than
  // tried for ever.
  GtkWidget* control = findByLabel(window, driver->clicks[driver->next++]);
  if (control) gtk_button_clicked(GTK_BUTTON(control));
  return G_SOURCE_CONTINUE;
}

TEST_F(SdlWindows, GtkSetupDialogDrivenByClicks) {
  struct Case {
    const char* name;
    std::vector<const char*> clicks;
    int32_t displayMode, width, height;
    int colourDepth;
    bool endProgram;
  };
  const Case cases[] = {
      {"Start keeps the default window", {"Start"}, 0, 640, 480, 32, false},
      {"full screen at low quality", {"Windowed", "Low Quality", "Start"}, 1, 640, 480, 16,
       false},
      {"Cancel keeps the slot", {"Windowed", "Cancel"}, 0, 640, 480, 32, false},
  };
  for (const Case& c : cases) {
    test::SlotImage image;
    putDefaultScreen(image);
    image.setInt32(SlotId::SCR, SCRFields::showSetup.offset, 1);
    GtkSetupDialog dialog;
    DialogDriver driver;
    driver.dialog = &dialog;
    driver.clicks = c.clicks;
    // The timer has to be in place first: RunSetupDialog blocks, and the clicks arrive from the
    // event loop that runs meanwhile.
    const guint source = g_timeout_add(20, clickNext, &driver);
    const SetupDialogResult result = RunSetupDialog(image.slots(), *backend_, dialog);
    // If the dialog ended before another tick came, the source is still registered with a pointer
    // to this pass's driver and has to go. One that returned G_SOURCE_REMOVE is already gone and
    // must not be removed twice.
    if (!driver.finished) g_source_remove(source);
    EXPECT_EQ(driver.clientWidth, 300) << c.name;
    EXPECT_EQ(driver.clientHeight, 119) << c.name;
    EXPECT_EQ(driver.title, "Demo") << c.name;
    EXPECT_EQ(result.endProgram, c.endProgram) << c.name;
    EXPECT_EQ(result.colourDepth, c.colourDepth) << c.name;
    EXPECT_EQ(image.slots().int32(SCRFields::displayMode), c.displayMode) << c.name;
    EXPECT_EQ(image.slots().int32(SCRFields::screenWidth), c.width) << c.name;
    EXPECT_EQ(image.slots().int32(SCRFields::screenHeight), c.height) << c.name;
  }
}

}  // namespace
}  // namespace brontavel
