// Starting SDL's video where a person would expect a window: natively on a Wayland
// compositor that can serve it, on X11 (also XWayland) where it cannot, and nowhere, with a
// reason, where there is no display at all. SDL's Wayland driver crashes on a compositor
// without a seat, and without any display SDL starts an invisible stand-in, so both are
// decided here before SDL's video starts. SDL draws a Wayland window only through EGL, with
// desktop GL or, asked for it, GLES: a compositor without either is one SDL cannot draw on.
#pragma once

#include <string>

namespace brontavel {

enum class WaylandCompositor { None, WithoutSeat, WithoutGl, Ready };

// What SDL's Wayland windows can be drawn with on this machine.
enum class WaylandGl { None, EsOnly, Desktop };
WaylandGl ProbeWaylandGl();

// Connects to the compositor that WAYLAND_DISPLAY (or its default) names and looks for a
// seat among its globals; WithoutGl where it is ready but ProbeWaylandGl finds nothing to draw
// with. Never touches a socket handed over in WAYLAND_SOCKET.
WaylandCompositor ProbeWaylandCompositor();

struct VideoDriverChoice {
  std::string driver;   // the driver SDL must start; empty: SDL's own choice
  std::string problem;  // set when no display can be opened: what is missing
  std::string note;     // one line for the terminal when a fallback was taken
  std::string failure;  // what is missing should the driver not start
};

// requested: SDL_VIDEODRIVER as set (empty when unset); x11Display: DISPLAY is set.
VideoDriverChoice ChooseVideoDriver(const std::string& requested, bool x11Display,
                                    WaylandCompositor compositor, const std::string& waylandName);

// Starts SDL's video and events; false with problem set when there is no display to use.
// note receives a fallback's line, if any.
bool StartSdlVideo(std::string& problem, std::string& note);

// True when the video runs on SDL's Wayland driver.
bool VideoOnWayland();

// Where SDL's Wayland windows can have GLES only: asks for GLES windows and returns the index
// of SDL's GLES renderer. -1 (SDL's own choice) everywhere else.
int PrepareWaylandGl();

}  // namespace brontavel

namespace brontavel {

// What X11 gives a program and Wayland does not; each is told once, when first wanted.
enum class WaylandLimit { DesktopSnapshot, SkinShape, WindowMove };

class WaylandLimits {
 public:
  void tell(WaylandLimit limit);

 private:
  bool told_[3] = {};
};

}  // namespace brontavel
