#include "platform/sdl/video_start.h"

#include <SDL2/SDL.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/terminal.h"

namespace brontavel {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void noteSeat(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void ignoreRemoval(void*, wl_registry*, uint32_t) {}

bool requestsWayland(const std::string& requested) {
  return requested.empty() || requested.find("wayland") != std::string::npos;
}

// Drivers SDL falls back on by itself that show nothing on any screen.
bool showsNothing(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

WaylandCompositor ProbeWaylandCompositor() {
  // A handed-over socket can be used once only: it is SDL's.
  if (!environment("WAYLAND_SOCKET").empty()) return WaylandCompositor::Ready;
  // Without a runtime folder libwayland prints a complaint instead of connecting.
  const std::string name = environment("WAYLAND_DISPLAY");
  if (environment("XDG_RUNTIME_DIR").empty() && !name.starts_with("/"))
    return WaylandCompositor::None;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return WaylandCompositor::None;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {noteSeat, ignoreRemoval};
  wl_registry_add_listener(registry, &listener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return WaylandCompositor::None;
  return seat ? WaylandCompositor::Ready : WaylandCompositor::WithoutSeat;
}

VideoDriverChoice ChooseVideoDriver(const std::string& requested, bool x11Display,
                                    WaylandCompositor compositor,
                                    const std::string& waylandName) {
  const std::string noDisplay = "no display: neither WAYLAND_DISPLAY nor DISPLAY names one";
  if (!requestsWayland(requested) || compositor == WaylandCompositor::Ready)
    return {requested, "", "",
            requested.empty() ? "cannot open the Wayland display " + waylandName
                              : "SDL_VIDEODRIVER=" + requested + " opens no display"};
  const std::string seatless = "the Wayland compositor " + waylandName +
                               " offers no seat (no keyboard or pointer)";
  if (x11Display) {
    const std::string note = compositor == WaylandCompositor::WithoutSeat ? seatless + "; using X11" : "";
    return {"x11", "", note, "cannot open the X display"};
  }
  if (compositor == WaylandCompositor::WithoutSeat)
    return {"", seatless + ", and DISPLAY names no X display", "", ""};
  // A text console may still have its own display.
  return {"kmsdrm", "", "", noDisplay};
}

bool StartSdlVideo(std::string& problem, std::string& note) {
  const std::string requested = environment("SDL_VIDEODRIVER");
  const std::string waylandName =
      environment("WAYLAND_DISPLAY").empty() ? "wayland-0" : environment("WAYLAND_DISPLAY");
  const WaylandCompositor compositor =
      requestsWayland(requested) ? ProbeWaylandCompositor() : WaylandCompositor::None;
  const VideoDriverChoice choice = ChooseVideoDriver(
      requested, !environment("DISPLAY").empty(), compositor, waylandName);
  note = choice.note;
  problem = choice.problem;
  if (!problem.empty()) return false;
  if (!choice.driver.empty())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.driver.c_str(), SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    problem = choice.failure;
    if (choice.driver == "x11") problem.append(" ").append(environment("DISPLAY"));
    return false;
  }
  if (requested.empty() && showsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    problem = "no display: SDL found none to open a window on";
    return false;
  }
  return true;
}

}  // namespace brontavel
