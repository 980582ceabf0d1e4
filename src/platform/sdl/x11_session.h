// What the SDL backend asks of the desktop session directly: window ownership and a picture
// of the desktop, from X11 on Linux and from GDI on Windows. Kept apart so that X11's and
// Windows' macros stay out of the backend.
#pragma once

#include <cstddef>

#include <SDL2/SDL_video.h>

#include "platform/surface.h"

struct _XDisplay;

namespace brontavel {

// The area of the screen from (x, y); pixels beyond the screen are black. False without
// a desktop to look at.
bool GrabDesktopArea(int x, int y, int width, int height, Surface& out);

// The same over an X11 connection the caller holds (Linux only). A thread that looks at
// the screen while another runs a toolkit needs one: opening a connection takes Xlib's
// process-wide lock, which a toolkit holding a server grab may be waiting for.
bool GrabDesktopArea(_XDisplay* display, int x, int y, int width, int height, Surface& out);

// Keeps owned above owner and lets the window manager close and minimise it with owner.
// Does nothing outside X11.
void MakeWindowOwned(SDL_Window* owned, SDL_Window* owner);

}  // namespace brontavel
