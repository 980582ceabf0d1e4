/*
 * Prints messages for the user to stderr, percent signs taken literally.
 */
#include "platform/sdl/terminal.h"

#include <cstdio>

namespace brontavel {

void TellUser(const std::string& text) { std::fprintf(stderr, "brontavel: %s\n", text.c_str()); }

}  // namespace brontavel
