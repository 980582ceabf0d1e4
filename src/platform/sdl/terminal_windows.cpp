/*
 * Silences SDL's log by installing an output callback that drops every message.
 */
#include "platform/sdl/terminal.h"

#include <SDL2/SDL.h>

namespace brontavel {
namespace {

void ignoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void QuietLibraryMessages() { SDL_LogSetOutputFunction(ignoreSdlLog, nullptr); }

}  // namespace brontavel
