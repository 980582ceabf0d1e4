// The backend without a window system: a virtual millisecond clock that moves one frame
// period per shown frame, key presses scripted by frame number, a desktop and mode list
// given by the caller, and shown frames handed to the caller. Audio is pulled by the
// caller from audio().
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"

namespace brontavel {

// The key is down from the moment frame number `frame` has been shown (0: from the start)
// for `frames` frames. A press of the left mouse button is also a window event.
struct ScriptedKey {
  int frame = 0;
  int virtualKey = 0;
  int frames = 1;
};

struct HeadlessSettings {
  DisplayInfo desktop{1920, 1080, 60};
  std::vector<DisplayMode> displayModes{{640, 480, 32}, {800, 600, 32}, {1024, 768, 32},
                                        {1280, 1024, 32}, {1920, 1080, 32}, {2560, 1440, 32},
                                        {3840, 2160, 32}};
  std::vector<ScriptedKey> keys;
  Surface desktopPicture;  // what grabDesktop sees from (0, 0); black where it has no pixels
};

class HeadlessBackend : public Backend {
 public:
  using FrameSink = std::function<void(const Surface& frame, int frameNumber)>;

  explicit HeadlessBackend(HeadlessSettings settings = {});

  // Receives every shown frame; frameNumber counts from 0.
  void setFrameSink(FrameSink sink) { frameSink_ = std::move(sink); }
  int shownFrames() const { return shownFrames_; }
  int windowDragRequests() const { return windowDragRequests_; }
  // The lines told to the user, kept instead of printed.
  const std::vector<std::string>& toldLines() const { return toldLines_; }
  void tellUser(const std::string& line) override { toldLines_.push_back(line); }
  int surfaceWidth() const { return surfaceWidth_; }
  int surfaceHeight() const { return surfaceHeight_; }
  int bitsPerPixel() const { return bitsPerPixel_; }

  std::vector<DisplayMode> displayModes() override { return settings_.displayModes; }
  DisplayInfo currentDisplay() override;
  bool openWindow(const WindowPlacement& placement, int surfaceWidth, int surfaceHeight) override;
  bool openFullScreen(int width, int height, int bitsPerPixel, const std::string& title) override;
  void showDemoWindow() override;
  void closeDisplay() override;
  void setFrameRate(int framesPerSecond) override;
  void present(const Surface& frame) override;
  WindowEventKind pollWindowEvent() override;
  void beginWindowDrag() override;
  bool openSkinWindow(const Surface& picture, uint32_t keyColour, int width, int height,
                      int offsetX, int offsetY) override;
  void closeSkinWindow() override;
  void activateSkinWindow() override;
  WindowGeometry windowGeometry(int window) override;
  bool grabDesktop(int x, int y, int width, int height, Surface& out) override;
  MouseState mouse() override;
  uint32_t milliseconds() override;
  void sleep(uint32_t ms) override;
  AudioStream& audio() override { return audio_; }

 private:
  bool scriptedDown(int virtualKey) const;
  void reportScriptedKeys();
  int framePeriodRate() const;

  HeadlessSettings settings_;
  FrameSink frameSink_;
  AudioStream audio_;

  WindowGeometry demoWindow_;
  WindowGeometry skinWindow_;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int bitsPerPixel_ = 0;

  int frameRate_ = 0;
  uint64_t clockBase_ = 0;     // ms at the last frame-rate change, plus time slept since
  uint64_t framesAtBase_ = 0;  // frames shown since the last frame-rate change
  int shownFrames_ = 0;
  int windowDragRequests_ = 0;
  std::vector<std::string> toldLines_;

  std::deque<WindowEventKind> windowEvents_;
};

}  // namespace brontavel
