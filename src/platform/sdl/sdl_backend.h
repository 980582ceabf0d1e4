// The player's backend: SDL2 windows and full-screen display, the drawing surface
// uploaded and stretched every frame, frame pacing, the shaped skin window, keyboard and
// mouse state, and the audio device pulling from the audio stream.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "platform/audio.h"
#include "platform/frame_pacing.h"
#include "platform/platform.h"
#include "platform/sdl/display_watchdog.h"
#include "platform/sdl/shared_present.h"
#include "platform/sdl/video_start.h"

namespace brontavel {

class SdlBackend : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // False when there is no display to open windows on.
  bool videoAvailable() const { return videoReady_; }
  // Why the display could not be opened (no display, a full-screen size not listed);
  // empty while nothing went wrong.
  const std::string& displayProblem() const { return displayProblem_; }

  std::vector<DisplayMode> displayModes() override;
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
  void tellUser(const std::string& line) override;

  // The moments the last frames were handed to the display, oldest first.
  std::vector<PacingClock::time_point> presentTimes() const { return presentTimes_.inOrder(); }
  // What shows the frames (our shared memory or which SDL renderer), and why; empty before
  // a display is open.
  const std::string& presentPath() const { return presentPath_; }

 private:
  void tellNoSound();
  bool findListedMode(int width, int height, SDL_DisplayMode& found);
  bool createRenderer(int surfaceWidth, int surfaceHeight, int bitsPerPixel);
  void openSharedPresent(int surfaceWidth, int surfaceHeight, std::string& whyNot);
  bool fitsSharedPresent(const Surface& frame);
  void upload(const Surface& frame);
  void pumpEvents();
  void pollInput() override { pumpEvents(); }
  void followDrag();
  void drawSkin();
  void guardDisplay(const char* stage);

  bool videoReady_ = false;
  bool onWayland_ = false;
  int rendererIndex_ = -1;  // SDL's renderer to try first; -1: SDL's own order
  WaylandLimits waylandLimits_;
  std::string displayProblem_;
  bool audioReady_ = false;
  SDL_AudioDeviceID audioDevice_ = 0;
  AudioStream audio_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int bitsPerPixel_ = 32;
  bool fullScreen_ = false;
  std::vector<uint16_t> pixels565_;
  // Frames of the window's size go past the renderer where SDL's software renderer would
  // show them on X11; null elsewhere.
  SharedPresentHandle sharedPresent_;
  int sharedWidth_ = 0;
  int sharedHeight_ = 0;

  SDL_Window* skin_ = nullptr;
  Surface skinContent_;

  std::string presentPath_;
  DisplayWatchdog watchdog_;
  bool frameShown_ = false;
  FramePacer pacer_;
  TimeRing presentTimes_{1024};

  std::deque<WindowEventKind> windowEvents_;

  bool dragging_ = false;
  int dragMouseX_ = 0;
  int dragMouseY_ = 0;
  int dragWindowX_ = 0;
  int dragWindowY_ = 0;
};

}  // namespace brontavel
