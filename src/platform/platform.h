// The platform the engine runs on: display and windows, keys and mouse, time, the random
// generator and the audio stream. Two backends implement it: SDL2 for the player
// (platform/sdl) and headless for the renderer and the tests (platform/headless). The
// engine includes this header only and never asks which backend it has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/surface.h"

namespace brontavel {

class AudioStream;

// Virtual-key codes of the keys the demo looks at; letters and digits are their
// upper-case ASCII codes ('A' = 65, '0' = 48).
namespace VirtualKey {
constexpr int LeftButton = 1;
constexpr int RightButton = 2;
constexpr int MiddleButton = 4;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int F1 = 112;  // F1..F12 are 112..123
constexpr int Count = 256;
}  // namespace VirtualKey

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

// The display mode current now: the desktop in a window, the new mode in full screen.
struct DisplayInfo {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz; never 0 (a system that reports none counts as 60)
};

// Where a borderless window goes. centred ignores x and y.
struct WindowPlacement {
  int clientWidth = 0;
  int clientHeight = 0;
  bool centred = true;
  int x = 0;
  int y = 0;
  std::string title;
};

// The demo window is window 0, the skin window 1.
constexpr int kDemoWindow = 0;
constexpr int kSkinWindow = 1;

struct WindowGeometry {
  bool exists = false;
  int x = 0;
  int y = 0;
  int width = 0;   // outer size; the windows are borderless, so also the client size
  int height = 0;
  bool visible = false;
  bool fullScreen = false;
  bool borderless = false;
  bool active = false;  // has the keyboard focus
};

enum class WindowEventKind {
  NoEvent,         // nothing pending
  LeftButtonDown,  // left mouse button pressed inside the demo window
};

struct MouseState {
  int x = 0;  // in demo window client pixels
  int y = 0;
  bool leftButton = false;
  bool rightButton = false;
};

enum class SetupDialogEvent {
  CloseBox,         // the window's close box: the program ends
  WindowedChanged,  // "Windowed" was ticked or unticked
  Cancel,
  Start,
  Other,            // anything else the dialog saw
};

// The controls of the setup dialog; what they mean is the caller's business.
class SetupDialogFrontEnd {
 public:
  virtual ~SetupDialogFrontEnd() = default;
  // Shows the dialog with its caption and the resolution texts of the drop-down list.
  // False when no dialog can be shown.
  virtual bool open(const std::string& title, const std::vector<std::string>& resolutions) = 0;
  virtual void selectResolution(int index) = 0;
  virtual int selectedResolution() = 0;  // -1 when none
  // 1 ticked, 0 unticked; other values are shown as the front end sees fit and read back as
  // 0 or 1.
  virtual void setWindowed(int state) = 0;
  virtual int windowed() = 0;
  virtual void setLowQualityEnabled(bool enabled) = 0;
  virtual bool lowQualityTicked() = 0;  // ticked counts even while disabled
  // Waits for the next event.
  virtual SetupDialogEvent waitEvent() = 0;
  virtual void close() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Full-screen modes in the order the system gives them.
  virtual std::vector<DisplayMode> displayModes() = 0;
  virtual DisplayInfo currentDisplay() = 0;

  // Window 0, borderless and invisible until showDemoWindow; a drawing surface of
  // surfaceWidth x surfaceHeight is stretched to fill its client area.
  virtual bool openWindow(const WindowPlacement& placement, int surfaceWidth,
                          int surfaceHeight) = 0;
  // Full screen of width x height at 32 or 16 bits, mouse cursor hidden. False when the
  // system cannot give that mode.
  virtual bool openFullScreen(int width, int height, int bitsPerPixel,
                              const std::string& title) = 0;
  virtual void showDemoWindow() = 0;
  virtual void closeDisplay() = 0;

  // Frames per second for present(); 0 paces to the refresh rate of the current mode.
  virtual void setFrameRate(int framesPerSecond) = 0;
  // Waits for the frame's deadline, one frame period after the last, then shows the frame
  // (the size the display was opened with).
  virtual void present(const Surface& frame) = 0;

  // One pending window event without waiting.
  virtual WindowEventKind pollWindowEvent() = 0;
  // Lets the user move the demo window with the mouse while the left button stays down.
  virtual void beginWindowDrag() = 0;

  // Window 1: borderless, picture tiled from its top-left corner, pixels of keyColour
  // (0x00RRGGBB) see-through for the eye and the mouse, kept above window 0 and closed
  // with it. Placed centred on the screen, then moved by offsetX, offsetY.
  virtual bool openSkinWindow(const Surface& picture, uint32_t keyColour, int width, int height,
                              int offsetX, int offsetY) = 0;
  virtual void closeSkinWindow() = 0;
  virtual void activateSkinWindow() = 0;

  virtual WindowGeometry windowGeometry(int window) = 0;

  // What the desktop shows in the area from (x, y): pixels beyond the screen are black.
  // False when the session gives no picture of its desktop.
  virtual bool grabDesktop(int x, int y, int width, int height, Surface& out) = 0;

  // True when the key is down now or was pressed since the previous call for it.
  bool keyPressed(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= VirtualKey::Count) return false;
    pollInput();
    const bool pressed = keyDown_[virtualKey] || keyLatched_[virtualKey];
    keyLatched_[virtualKey] = false;
    return pressed;
  }
  virtual MouseState mouse() = 0;

  virtual uint32_t milliseconds() = 0;
  virtual void sleep(uint32_t ms) = 0;

  // 44,100 Hz stereo 16-bit: the SDL backend's audio device pulls from it, a headless
  // caller reads it itself.
  virtual AudioStream& audio() = 0;

  // One line for the person who started the player, on its terminal.
  virtual void tellUser(const std::string& line) = 0;

  // Uniform in 0..n; seeded from milliseconds() on first use unless seedRandom ran.
  int Random(int n) { return brontavel::Random(random_, milliseconds(), n); }
  void seedRandom(uint32_t seed) { SeedRandom(random_, seed); }

 protected:
  // What a backend tells of its keys and buttons: each report of down (key repeats too)
  // counts as a press for keyPressed. Codes outside the table are ignored.
  void reportKey(int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey >= VirtualKey::Count) return;
    keyDown_[virtualKey] = down;
    if (down) keyLatched_[virtualKey] = true;
  }
  // As last reported; false for codes outside the table.
  bool keyDown(int virtualKey) const {
    return virtualKey > 0 && virtualKey < VirtualKey::Count && keyDown_[virtualKey];
  }
  // Reports what happened to the keys since the last call, before keyPressed reads them.
  virtual void pollInput() {}

 private:
  RandomGenerator random_;
  bool keyDown_[VirtualKey::Count] = {};
  bool keyLatched_[VirtualKey::Count] = {};
};

}  // namespace brontavel
