/*
 * Decides which SDL video driver to start, starts it, and turns a failure into one readable line.
 * StartSdlVideo reads the environment, probes the Wayland compositor only if Wayland may be used,
 * and passes the findings to ChooseVideoDriver, which works from its arguments alone. The choice
 * goes to SDL as a hint, so it must be set before the video subsystem starts. PrepareWaylandGl
 * depends on the running driver and therefore comes after a successful start, but before the first
 * window is made.
 */
#include "platform/sdl/video_start.h"

#include <SDL2/SDL.h>
#include <wayland-client-protocol.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/desktop_libraries.h"
#include "platform/sdl/terminal.h"

namespace brontavel {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Called for each global the registry announces; data is the seat flag in ProbeWaylandCompositor.
// The flag is only ever set, so the order of the globals does not matter.
void noteSeat(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void ignoreRemoval(void*, wl_registry*, uint32_t) {}

// An unset variable leaves Wayland open. The name is searched for anywhere in the text, so a list
// such as "x11,wayland" counts too.
bool requestsWayland(const std::string& requested) {
  return requested.empty() || requested.find("wayland") != std::string::npos;
}

// Drivers SDL falls back on by itself that show nothing on any screen.
bool showsNothing(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

// EGL is needed in either case, so without it the other libraries are not tried; desktop GL wins
// where GLES is there as well.
WaylandGl ProbeWaylandGl() {
  if (!OpenDesktopLibrary("libEGL.so.1")) return WaylandGl::None;
  // The two names SDL loads desktop GL by.
  if (OpenDesktopLibrary("libGL.so.1") || OpenDesktopLibrary("libOpenGL.so.0"))
    return WaylandGl::Desktop;
  return OpenDesktopLibrary("libGLESv2.so.2") ? WaylandGl::EsOnly : WaylandGl::None;
}

WaylandCompositor ProbeWaylandCompositor() {
  const WaylandCompositor ready =
      ProbeWaylandGl() == WaylandGl::None ? WaylandCompositor::WithoutGl : WaylandCompositor::Ready;
  // A handed-over socket can be used once only: it is SDL's.
  if (!environment("WAYLAND_SOCKET").empty()) return ready;
  // Without a runtime folder libwayland prints a complaint instead of connecting.
  const std::string name = environment("WAYLAND_DISPLAY");
  // An absolute path names the socket without the runtime folder, so it is still tried.
  if (environment("XDG_RUNTIME_DIR").empty() && !name.starts_with("/"))
    return WaylandCompositor::None;
  // Without the client library SDL's Wayland driver cannot start either.
  const WaylandFunctions* wayland = WaylandLibrary();
  if (!wayland) return WaylandCompositor::None;
  wl_display* display = wayland->wl_display_connect(nullptr);
  if (!display) return WaylandCompositor::None;
  // The protocol header's requests are inline calls of the library: spelt out here.
  bool seat = false;
  // In libwayland the display is itself a proxy, which is what makes this cast valid.
  wl_proxy* connection = reinterpret_cast<wl_proxy*>(display);
  wl_proxy* registry = wayland->wl_proxy_marshal_flags(
      connection, WL_DISPLAY_GET_REGISTRY, wayland->registryInterface,
      wayland->wl_proxy_get_version(connection), 0, nullptr);
  static const wl_registry_listener listener = {noteSeat, ignoreRemoval};
  wayland->wl_proxy_add_listener(
      registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&listener)),
      &seat);
  // The roundtrip returns after the announced globals have been dispatched to noteSeat, so seat is
  // final here. The listener must be in place before it.
  const bool answered = wayland->wl_display_roundtrip(display) >= 0;
  wayland->wl_proxy_destroy(registry);
  wayland->wl_display_disconnect(display);
  // After a failed roundtrip a missing seat proves nothing, so this is not reported as
  // WithoutSeat.
  if (!answered) return WaylandCompositor::None;
  return seat ? ready : WaylandCompositor::WithoutSeat;
}

VideoDriverChoice ChooseVideoDriver(const std::string& requested, bool x11Display,
                                    WaylandCompositor compositor,
                                    const std::string& waylandName) {
  const std::string noDisplay = "no display: neither WAYLAND_DISPLAY nor DISPLAY names one";
  // A request without Wayland, such as "x11", passes through unchanged whatever the compositor is.
  if (!requestsWayland(requested) || compositor == WaylandCompositor::Ready)
    return {requested, "", "",
            requested.empty() ? "cannot open the Wayland display " + waylandName
                              : "SDL_VIDEODRIVER=" + requested + " opens no display"};
  const std::string unusable =
      compositor == WaylandCompositor::WithoutSeat
          ? "the Wayland compositor " + waylandName + " offers no seat (no keyboard or pointer)"
          : "the Wayland compositor " + waylandName +
                " cannot be drawn on without GL (neither libEGL.so.1 with libGL.so.1 nor "
                "libGLESv2.so.2 is there)";
  const bool probedUnusable = compositor == WaylandCompositor::WithoutSeat ||
                              compositor == WaylandCompositor::WithoutGl;
  // With compositor None there was nothing to fall back from, so X11 is taken without a note.
  if (x11Display) {
    const std::string note = probedUnusable ? unusable + "; using X11" : "";
    return {"x11", "", note, "cannot open the X display"};
  }
  if (probedUnusable) return {"", unusable + ", and DISPLAY names no X display", "", ""};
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
  // Override priority is needed because SDL otherwise lets the environment variable win: with
  // SDL_VIDEODRIVER=wayland and a fallback to "x11", a weaker hint would be ignored.
  if (!choice.driver.empty())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.driver.c_str(), SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    problem = choice.failure;
    if (choice.driver == "x11") {
      // With DISPLAY=:0 the fallback's text becomes "cannot open the X display :0".
      problem.append(" ").append(environment("DISPLAY"));
      // SDL's X11 driver gives up without its two libraries, display or none.
      for (const char* library : {"libX11.so.6", "libXext.so.6"})
        if (!OpenDesktopLibrary(library)) {
          problem = std::string("cannot start X11: ") +
                    (std::strcmp(library, "libXext.so.6") == 0 ? "the X extension library " : "") +
                    library + " is missing";
          break;
        }
    }
    return false;
  }
  // Only SDL's own pick is refused: someone who sets SDL_VIDEODRIVER=dummy gets that driver.
  if (requested.empty() && showsNothing(SDL_GetCurrentVideoDriver())) {
    // The start itself succeeded, so it is undone before failure is reported.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    problem = "no display: SDL found none to open a window on";
    return false;
  }
  return true;
}

int PrepareWaylandGl() {
  if (!VideoOnWayland() || ProbeWaylandGl() != WaylandGl::EsOnly) return -1;
  // Else SDL loads desktop GL for every window it makes, and makes none.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  // The position in SDL's list is the number SDL_CreateRenderer takes, so it is looked up by name
  // instead of assumed.
  for (int index = 0; index < SDL_GetNumRenderDrivers(); ++index) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(index, &info) == 0 && std::strcmp(info.name, "opengles2") == 0)
      return index;
  }
  return -1;
}

}  // namespace brontavel
