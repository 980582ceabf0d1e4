/*
 * Reads the screen slot into a Screen and works out the sizes the drawing needs. The display mode
 * fixes the window size first, the drawing surface follows from it, and the border height comes
 * last because it depends on the surface height.
 */
#include "display/screen.h"

#include <algorithm>
#include <cmath>

#include "core/slot_fields.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

int clampSide(int64_t side) { return static_cast<int>(std::clamp<int64_t>(side, 1, kMaxScreenSide)); }

}  // namespace

int BorderHeight(int H, int32_t borderPercent) {
  // With the default rounding mode halves go to the even number: H 250 at 1 percent gives 2.5, so
  // 2. The clamp works on the double, so a huge percentage cannot overflow the cast to int.
  const double band = std::nearbyint(static_cast<double>(H) / 100.0 * borderPercent);
  return static_cast<int>(std::clamp(band, 0.0, static_cast<double>(H)));
}

Screen ReadScreenSettings(const Slots& slots, int colourDepth, const DisplayInfo& desktop) {
  Screen screen;
  screen.displayMode = slots.int32(SCRFields::displayMode);
  screen.screenWidth = slots.int32(SCRFields::screenWidth);
  screen.screenHeight = slots.int32(SCRFields::screenHeight);
  screen.windowX = slots.int32(SCRFields::windowX);
  screen.windowY = slots.int32(SCRFields::windowY);
  screen.borderPercent = slots.int32(SCRFields::borderPercent);
  screen.quitKey = slots.int32(SCRFields::quitKey);
  screen.clearColour = slots.colour(SCRFields::clearColour);
  screen.transparentColour = slots.colour(SCRFields::transparentColour);
  screen.nativeSurface = slots.int32(SCRFields::nativeSurface);
  screen.frameRate = slots.int32(SCRFields::frameRate);
  screen.title = slots.text(SCRFields::title);
  screen.colourDepth = colourDepth;

  // Only these copies are clamped; screenWidth and screenHeight keep the slot's raw values.
  const int configuredWidth = clampSide(screen.screenWidth);
  const int configuredHeight = clampSide(screen.screenHeight);
  if (screen.displayMode == kFullScreen) {
    screen.windowWidth = screen.W = configuredWidth;
    screen.windowHeight = screen.H = configuredHeight;
    screen.windowCentred = false;
  } else {
    if (screen.displayMode == kWindowOfDesktopSize) {
      screen.windowWidth = clampSide(desktop.width);
      screen.windowHeight = clampSide(desktop.height);
      screen.windowCentred = true;
    } else {
      // Any mode other than 1 and 2 ends up here, not just 0.
      screen.windowWidth = configuredWidth;
      screen.windowHeight = configuredHeight;
      // The sum is tested, so -5 and 5 centre the window just as 0 and 0 do. Adding in 64 bits
      // keeps large offsets from overflowing.
      screen.windowCentred =
          static_cast<int64_t>(screen.windowX) + static_cast<int64_t>(screen.windowY) == 0;
    }
    screen.W = screen.nativeSurface != 0 ? screen.windowWidth : kDefaultSurfaceWidth;
    screen.H = screen.nativeSurface != 0 ? screen.windowHeight : kDefaultSurfaceHeight;
  }
  screen.B = BorderHeight(screen.H, screen.borderPercent);
  return screen;
}

}  // namespace brontavel
