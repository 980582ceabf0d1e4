/*
 * Plays the part of a display in memory, with time derived from a count of shown frames instead of
 * the system clock. A successful openWindow or openFullScreen comes first; showing, dragging and
 * the skin window depend on it. Each present passes the frame to the sink, advances the counts and
 * then updates the scripted keys for the new count. Because sleep only moves the clock forward, a
 * run gives the same times however fast the machine is.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>

#include "platform/picture.h"

namespace brontavel {
namespace {

constexpr size_t kMaxPendingWindowEvents = 64;
constexpr int kFallbackRefreshRate = 60;

}  // namespace

HeadlessBackend::HeadlessBackend(HeadlessSettings settings) : settings_(std::move(settings)) {
  // The clock divides by this rate when no frame rate is set, so it must be above zero.
  if (settings_.desktop.refreshRate <= 0) settings_.desktop.refreshRate = kFallbackRefreshRate;
  // present reports keys only after counting a frame, so keys scripted for the starting frame have
  // to be reported here.
  reportScriptedKeys();
}

DisplayInfo HeadlessBackend::currentDisplay() {
  if (demoWindow_.exists && demoWindow_.fullScreen)
    return {demoWindow_.width, demoWindow_.height, settings_.desktop.refreshRate};
  return settings_.desktop;
}

bool HeadlessBackend::openWindow(const WindowPlacement& placement, int surfaceWidth,
                                 int surfaceHeight) {
  if (placement.clientWidth <= 0 || placement.clientHeight <= 0 || surfaceWidth <= 0 ||
      surfaceHeight <= 0)
    return false;
  demoWindow_ = {};
  demoWindow_.exists = true;
  demoWindow_.borderless = true;
  demoWindow_.width = placement.clientWidth;
  demoWindow_.height = placement.clientHeight;
  // A centred client 800 wide on a desktop 1920 wide starts at x = 560. The surface size is kept
  // separately and may differ from the client size.
  demoWindow_.x = placement.centred ? (settings_.desktop.width - placement.clientWidth) / 2
                                    : placement.x;
  demoWindow_.y = placement.centred ? (settings_.desktop.height - placement.clientHeight) / 2
                                    : placement.y;
  surfaceWidth_ = surfaceWidth;
  surfaceHeight_ = surfaceHeight;
  bitsPerPixel_ = 32;
  return true;
}

bool HeadlessBackend::openFullScreen(int width, int height, int bitsPerPixel,
                                     const std::string&) {
  const bool listed = std::any_of(settings_.displayModes.begin(), settings_.displayModes.end(),
                                  [&](const DisplayMode& mode) {
                                    return mode.width == width && mode.height == height;
                                  });
  // Refused before anything is changed, so a failed call leaves the present window as it was.
  if (!listed || (bitsPerPixel != 16 && bitsPerPixel != 32)) return false;
  demoWindow_ = {};
  demoWindow_.exists = true;
  demoWindow_.visible = true;
  demoWindow_.fullScreen = true;
  demoWindow_.width = width;
  demoWindow_.height = height;
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  bitsPerPixel_ = bitsPerPixel;
  return true;
}

void HeadlessBackend::showDemoWindow() {
  if (!demoWindow_.exists) return;
  demoWindow_.visible = true;
  // An active skin window keeps the activation, so the two are not active together.
  demoWindow_.active = !skinWindow_.active;
}

// Frame counts and the clock are left alone, so time runs on when a display is opened again.
void HeadlessBackend::closeDisplay() {
  demoWindow_ = {};
  skinWindow_ = {};
  surfaceWidth_ = surfaceHeight_ = bitsPerPixel_ = 0;
}

int HeadlessBackend::framePeriodRate() const {
  return frameRate_ > 0 ? frameRate_ : settings_.desktop.refreshRate;
}

void HeadlessBackend::setFrameRate(int framesPerSecond) {
  // The time so far must be taken at the old rate, before the count and the rate change. After 30
  // frames at 60 per second the base becomes 500 ms; without this step, a switch to 30 per second
  // would turn those frames into 1000 ms.
  clockBase_ = milliseconds();
  framesAtBase_ = 0;
  // Zero or a negative rate stands for the desktop's refresh rate.
  frameRate_ = std::max(framesPerSecond, 0);
}

void HeadlessBackend::present(const Surface& frame) {
  // The sink gets the frame's number before it is counted.
  if (frameSink_) frameSink_(frame, shownFrames_);
  ++shownFrames_;
  ++framesAtBase_;
  reportScriptedKeys();
}

WindowEventKind HeadlessBackend::pollWindowEvent() {
  if (windowEvents_.empty()) return WindowEventKind::NoEvent;
  const WindowEventKind event = windowEvents_.front();
  windowEvents_.pop_front();
  return event;
}

void HeadlessBackend::beginWindowDrag() {
  if (demoWindow_.exists && !demoWindow_.fullScreen) ++windowDragRequests_;
}

bool HeadlessBackend::openSkinWindow(const Surface&, uint32_t, int width, int height,
                                     int offsetX, int offsetY) {
  // The skin window needs an existing demo window. It is centred on the desktop and then moved by
  // the offsets, whatever the demo window's position.
  if (!demoWindow_.exists || width <= 0 || height <= 0) return false;
  skinWindow_ = {};
  skinWindow_.exists = true;
  skinWindow_.borderless = true;
  skinWindow_.visible = true;
  skinWindow_.width = width;
  skinWindow_.height = height;
  skinWindow_.x = (settings_.desktop.width - width) / 2 + offsetX;
  skinWindow_.y = (settings_.desktop.height - height) / 2 + offsetY;
  return true;
}

void HeadlessBackend::closeSkinWindow() {
  skinWindow_ = {};
}

void HeadlessBackend::activateSkinWindow() {
  if (!skinWindow_.exists) return;
  skinWindow_.active = true;
  demoWindow_.active = false;
}

WindowGeometry HeadlessBackend::windowGeometry(int window) {
  if (window == kDemoWindow) return demoWindow_;
  if (window == kSkinWindow) return skinWindow_;
  return {};
}

// Parts of the rectangle outside the desktop picture keep the new surface's initial pixels. Only a
// refused size makes this fail, and out is then untouched.
bool HeadlessBackend::grabDesktop(int x, int y, int width, int height, Surface& out) {
  if (!PictureSizeAllowed(width, height)) return false;
  Surface grabbed(width, height);
  const Surface& desktop = settings_.desktopPicture;
  for (int row = 0; row < height; ++row) {
    const int64_t desktopY = static_cast<int64_t>(y) + row;
    if (desktopY < 0 || desktopY >= desktop.height) continue;
    for (int column = 0; column < width; ++column) {
      const int64_t desktopX = static_cast<int64_t>(x) + column;
      if (desktopX >= 0 && desktopX < desktop.width)
        grabbed.row(row)[column] = desktop.row(static_cast<int>(desktopY))[desktopX];
    }
  }
  out = std::move(grabbed);
  return true;
}

// A key with frame 5 and frames 3 is down at counts 5, 6 and 7. A length of zero or less still
// counts as one frame.
bool HeadlessBackend::scriptedDown(int virtualKey) const {
  return std::any_of(settings_.keys.begin(), settings_.keys.end(), [&](const ScriptedKey& key) {
    return key.virtualKey == virtualKey && shownFrames_ >= key.frame &&
           shownFrames_ < key.frame + std::max(key.frames, 1);
  });
}

// A script starting at this frame is a press even while another one holds the key down.
void HeadlessBackend::reportScriptedKeys() {
  for (const ScriptedKey& key : settings_.keys) {
    if (key.virtualKey <= 0 || key.virtualKey >= VirtualKey::Count) continue;
    if (key.frame != shownFrames_) {
      // Asks about every script for this key, so one that ends does not release a key another
      // still holds. Only a change is reported.
      const bool down = scriptedDown(key.virtualKey);
      if (down != keyDown(key.virtualKey)) reportKey(key.virtualKey, down);
      continue;
    }
    reportKey(key.virtualKey, true);
    // Clicks beyond the queue's limit are dropped, so a caller that never polls cannot make it
    // grow without end.
    if (key.virtualKey == VirtualKey::LeftButton && windowEvents_.size() < kMaxPendingWindowEvents)
      windowEvents_.push_back(WindowEventKind::LeftButtonDown);
  }
}

MouseState HeadlessBackend::mouse() {
  MouseState state;
  state.leftButton = keyDown(VirtualKey::LeftButton);
  state.rightButton = keyDown(VirtualKey::RightButton);
  return state;
}

uint32_t HeadlessBackend::milliseconds() {
  // Computed from the whole frame count, so rounding does not add up: at 60 per second, 1 frame
  // gives 16 ms and 3 give 50, not 48.
  return static_cast<uint32_t>(clockBase_ + framesAtBase_ * 1000 / framePeriodRate());
}

// Returns at once, and the added time holds across later frames because it goes into the base.
void HeadlessBackend::sleep(uint32_t ms) { clockBase_ += ms; }

}  // namespace brontavel
