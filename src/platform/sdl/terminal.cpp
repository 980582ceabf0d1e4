#include "platform/sdl/terminal.h"

#include <SDL2/SDL.h>

#include <cstdarg>
#include <cstdio>

#include "platform/sdl/desktop_libraries.h"

namespace brontavel {
namespace {

// Eight lines of configuration trace for a machine without a sound card.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// libwayland's complaints at a stop (objects of SDL's still on a queue it destroys).
void ignoreWaylandLog(const char*, va_list) {}

void ignoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void TellUser(const std::string& text) { std::fprintf(stderr, "brontavel: %s\n", text.c_str()); }

void QuietLibraryMessages() {
  // SDL opens the same libraries at run time, so the handlers reach its calls too.
  if (const AlsaFunctions* alsa = AlsaLibrary()) alsa->snd_lib_error_set_handler(ignoreAlsaError);
  if (const WaylandFunctions* wayland = WaylandLibrary())
    wayland->wl_log_set_handler_client(ignoreWaylandLog);
  SDL_LogSetOutputFunction(ignoreSdlLog, nullptr);
}

}  // namespace brontavel
