// The screen settings slot and the screen quantities every effect uses: the drawing
// surface W x H, the border height B, the colour depth, the window size and place.
#pragma once

#include <cstdint>
#include <string>

#include "core/slots.h"
#include "platform/platform.h"

namespace brontavel {

enum DisplayModeSetting : int32_t {
  kWindowOfConfiguredSize = 0,
  kFullScreen = 1,
  kWindowOfDesktopSize = 2,
};

// Sizes are kept to this many pixels a side so that a bad slot cannot ask for a surface
// the machine cannot hold.
constexpr int kMaxScreenSide = 8192;
// Window offsets beyond this put a window off every desktop; held there so that a backend
// adding them to a desktop position cannot overflow.
constexpr int32_t kFarOffDesktop = 1 << 20;
constexpr int kDefaultSurfaceWidth = 640;
constexpr int kDefaultSurfaceHeight = 480;

struct Screen {
  int32_t displayMode = 0;
  int32_t screenWidth = 0;   // configured size (after the setup dialog)
  int32_t screenHeight = 0;
  int32_t windowX = 0;
  int32_t windowY = 0;
  int32_t borderPercent = 0;
  int32_t quitKey = 0;
  uint32_t clearColour = 0;        // slot encoding, red in the low byte
  uint32_t transparentColour = 0;  // slot encoding; 0 keeps the platform's default
  int32_t nativeSurface = 0;
  int32_t frameRate = 0;
  std::string title;
  int colourDepth = 32;

  int windowWidth = 0;  // the window's client size; the mode's size in full screen
  int windowHeight = 0;
  bool windowCentred = true;
  int W = 0;  // drawing surface
  int H = 0;
  int B = 0;  // height of each border band
};

// Reads the settings (payload 4..48) and derives the window, W x H and B. desktop is the
// desktop's size, used by display mode 2.
Screen ReadScreenSettings(const Slots& slots, int colourDepth, const DisplayInfo& desktop);

// B = rnd(H / 100 * borderPercent), kept within 0..H.
int BorderHeight(int H, int32_t borderPercent);

}  // namespace brontavel
