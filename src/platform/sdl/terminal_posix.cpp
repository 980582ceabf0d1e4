#include "platform/sdl/terminal.h"

#include <SDL2/SDL.h>

#include "platform/sdl/desktop_libraries.h"

namespace brontavel {
namespace {

// Eight lines of configuration trace for a machine without a sound card.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void ignoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void QuietLibraryMessages() {
  // SDL opens the same libasound at run time, so the handler reaches its calls too.
  if (const AlsaFunctions* alsa = AlsaLibrary()) alsa->snd_lib_error_set_handler(ignoreAlsaError);
  SDL_LogSetOutputFunction(ignoreSdlLog, nullptr);
}

}  // namespace brontavel
