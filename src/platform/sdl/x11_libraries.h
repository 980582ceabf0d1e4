// libX11's and libXext's functions that the X11 files call themselves, opened at run time
// (see desktop_libraries.h). Included only by the X11 files, so that Xlib's macros stay out
// of everything else.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "platform/sdl/desktop_libraries.h"

namespace brontavel {

// XGetPixel and XDestroyImage are calls through the image, DefaultRootWindow and
// ConnectionNumber fields of the display.
#define BRONTAVEL_X11_FUNCTIONS(X)                                                       \
  X(XOpenDisplay) X(XCloseDisplay) X(XDisplayString) X(XGetWindowAttributes) X(XGetImage) \
  X(XSetTransientForHint) X(XFlush) X(XSync) X(XCreateGC) X(XFreeGC) X(XFree)             \
  X(XSetErrorHandler) X(XPending) X(XNextEvent)

struct X11Functions {
  BRONTAVEL_X11_FUNCTIONS(BRONTAVEL_FUNCTION_POINTER)
};

// The shared-memory extension: images the server reads from memory it shares with us.
#define BRONTAVEL_XSHM_FUNCTIONS(X)                                                  \
  X(XShmQueryExtension) X(XShmGetEventBase) X(XShmCreateImage) X(XShmAttach)          \
  X(XShmDetach) X(XShmPutImage)

struct XShmFunctions {
  BRONTAVEL_XSHM_FUNCTIONS(BRONTAVEL_FUNCTION_POINTER)
};

// Each library's functions, or null where the library is missing or lacks one of them.
const X11Functions* X11Library();
const XShmFunctions* XShmLibrary();

}  // namespace brontavel
