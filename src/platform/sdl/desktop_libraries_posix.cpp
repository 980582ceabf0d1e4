/*
 * Opens the desktop libraries through dlopen and dlsym and fills one table of function pointers
 * for each. The accessors share OpenDesktopLibraryOnce, which keeps the first outcome, so a failed
 * library is not tried again.
 */
#include "platform/sdl/desktop_libraries.h"

#include <dlfcn.h>

#include "platform/sdl/x11_libraries.h"

namespace brontavel {

// RTLD_NOW resolves undefined functions here, so a library with an unmet dependency yields null
// instead of failing at a later call.
void* OpenDesktopLibrary(const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }

void* LookUpAddress(void* handle, const char* name) { return dlsym(handle, name); }

const WaylandFunctions* WaylandLibrary() {
  return OpenDesktopLibraryOnce<WaylandFunctions>(
      "libwayland-client.so.0", [](void* handle, WaylandFunctions& functions) {
        bool complete = LookUpSymbol(handle, "wl_registry_interface", functions.registryInterface);
        // Each look-up stands before the &&, so one missing name does not stop the rest, yet
        // complete stays false.
        BRONTAVEL_WAYLAND_FUNCTIONS(BRONTAVEL_LOOK_UP_FUNCTION)
        return complete;
      });
}

const X11Functions* X11Library() {
  return OpenDesktopLibraryOnce<X11Functions>(
      "libX11.so.6", [](void* handle, X11Functions& functions) {
        bool complete = true;
        BRONTAVEL_X11_FUNCTIONS(BRONTAVEL_LOOK_UP_FUNCTION)
        return complete;
      });
}

const XShmFunctions* XShmLibrary() {
  return OpenDesktopLibraryOnce<XShmFunctions>(
      "libXext.so.6", [](void* handle, XShmFunctions& functions) {
        bool complete = true;
        BRONTAVEL_XSHM_FUNCTIONS(BRONTAVEL_LOOK_UP_FUNCTION)
        return complete;
      });
}

const AlsaFunctions* AlsaLibrary() {
  return OpenDesktopLibraryOnce<AlsaFunctions>(
      "libasound.so.2", [](void* handle, AlsaFunctions& functions) {
        return LookUpSymbol(handle, "snd_lib_error_set_handler",
                            functions.snd_lib_error_set_handler);
      });
}

}  // namespace brontavel
