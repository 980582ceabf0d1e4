// What starting the video leaves the backend to know, on every system.
#include "platform/sdl/video_start.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/sdl/terminal.h"

namespace brontavel {

// SDL names no driver until its video has started, so an earlier call gets false.
bool VideoOnWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

void WaylandLimits::tell(WaylandLimit limit) {
  // Indexed by WaylandLimit's value: the lines must keep the enumerators' order, and told_ needs
  // one entry for each.
  static constexpr const char* kLines[] = {
      "Wayland shows no program the desktop: the mask's desktop picture stays black",
      "Wayland windows cannot be shaped or placed: the window skin is left out",
      "Wayland lets no program move its own window: the demo window stays where it is",
  };
  const int index = static_cast<int>(limit);
  if (told_[index]) return;
  told_[index] = true;
  TellUser(kLines[index]);
}

}  // namespace brontavel
