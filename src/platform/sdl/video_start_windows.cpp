#include "platform/sdl/video_start.h"

#include <SDL2/SDL.h>

namespace brontavel {

// A Windows session always has its desktop; SDL's one driver there opens on it.
bool StartSdlVideo(std::string& problem, std::string&) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
  problem = std::string("no display: ") + SDL_GetError();
  return false;
}

// Windows has no Wayland: SDL picks its own renderer.
int PrepareWaylandGl() { return -1; }

}  // namespace brontavel
