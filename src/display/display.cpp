/*
 * Turns the screen settings and switches into backend calls, keeping no state of its own.
 * OpenDisplay has to run first: in full screen it clears the skin switch that WindowHousekeeping
 * and ActivateSkinWindow read later.
 */
#include "display/display.h"

namespace brontavel {

bool OpenDisplay(const Screen& screen, Switches& switches, Backend& backend) {
  // Any mode value other than kFullScreen opens a window. Its client size and the surface size W x
  // H are handed over separately, as the two may differ.
  if (screen.displayMode == kFullScreen) {
    switches.skinEnabled = 0;
    return backend.openFullScreen(screen.W, screen.H, screen.colourDepth, screen.title);
  }
  WindowPlacement placement;
  placement.clientWidth = screen.windowWidth;
  placement.clientHeight = screen.windowHeight;
  placement.centred = screen.windowCentred;
  placement.x = screen.windowX;
  placement.y = screen.windowY;
  placement.title = screen.title;
  return backend.openWindow(placement, screen.W, screen.H);
}

void SetFramePacing(const Screen& screen, Backend& backend) {
  backend.setFrameRate(screen.frameRate > 0 ? screen.frameRate
                                            : backend.currentDisplay().refreshRate);
}

void ShowDemoWindow(const Screen& screen, Backend& backend) {
  if (screen.displayMode != kFullScreen) backend.showDemoWindow();
}

void WindowHousekeeping(const Screen& screen, const Switches& switches, bool fadeOverlayExists,
                        Backend& backend) {
  if (screen.displayMode == kFullScreen) return;
  // One event is polled per call. A left press returns before the sleep, whether or not it starts
  // a drag.
  if (backend.pollWindowEvent() == WindowEventKind::LeftButtonDown) {
    if (screen.nativeSurface == 0 && switches.skinEnabled == 0 && !fadeOverlayExists)
      backend.beginWindowDrag();
    return;
  }
  backend.sleep(0);
}

void ActivateSkinWindow(const Switches& switches, Backend& backend) {
  if (switches.skinEnabled != 0) backend.activateSkinWindow();
}

}  // namespace brontavel
