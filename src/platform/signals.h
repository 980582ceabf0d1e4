// The end a terminal asks for: SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and
// the console closing) end the player as its quit key does (the frame loop stops after the
// frame it is drawing and the shutdown runs); a second one, while that end is still under
// way, ends the process at once.
#pragma once

namespace brontavel {

void InstallEndSignalHandlers();

// True once one of those signals has arrived, or RequestEnd was called.
bool EndRequested();

// The same end asked for by the desktop: the demo window was told to close.
void RequestEnd();

}  // namespace brontavel
