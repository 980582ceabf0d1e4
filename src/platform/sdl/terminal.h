// What the player says on its terminal: the few lines a person who started it needs (no
// display, no sound, a fallback taken), and none of the libraries' own chatter.
#pragma once

#include <string>

namespace brontavel {

// One line on stderr, "brontavel: " and the text.
void TellUser(const std::string& text);

// Keeps ALSA's and SDL's own messages off the terminal; call before SDL starts.
void QuietLibraryMessages();

}  // namespace brontavel
