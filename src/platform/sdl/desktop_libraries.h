// The desktop's own libraries that the player calls itself (X11, Wayland, ALSA, GTK), opened
// at run time as SDL opens its own, so that the player starts on a desktop without them.
// Each is opened once, on first use, and never unloaded; its functions are looked up by name
// and typed by the library's own headers. X11's and its shared-memory extension's are in
// x11_libraries.h.
#pragma once

#include <alsa/asoundlib.h>
#include <wayland-client-core.h>

namespace brontavel {

// For a list of function names X(name) ...: a struct member per function, typed by its
// declaration, and its look-up (inside a function with handle, functions and complete).
#define BRONTAVEL_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define BRONTAVEL_LOOK_UP_FUNCTION(name) \
  complete = LookUpSymbol(handle, #name, functions.name) && complete;

// The library's handle, or null where it cannot be opened.
void* OpenDesktopLibrary(const char* file);

// The address of the symbol called name in handle, or null.
void* LookUpAddress(void* handle, const char* name);

// Sets pointer to the symbol called name in handle; false where there is none.
template <typename Pointer>
bool LookUpSymbol(void* handle, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(LookUpAddress(handle, name));
  return pointer != nullptr;
}

// The functions of file, looked up by lookUp(handle, functions) the first time they are
// wanted; null where the library is missing or lacks one of them.
template <typename Functions, typename LookUp>
const Functions* OpenDesktopLibraryOnce(const char* file, LookUp lookUp) {
  static Functions functions;
  static const bool complete = [&] {
    void* handle = OpenDesktopLibrary(file);
    return handle && lookUp(handle, functions);
  }();
  return complete ? &functions : nullptr;
}

// The Wayland client calls behind the header's inline requests (wl_display_get_registry and
// the like are wl_proxy calls), and the interface the registry request names.
#define BRONTAVEL_WAYLAND_FUNCTIONS(X)                                                       \
  X(wl_display_connect) X(wl_display_disconnect) X(wl_display_roundtrip)                     \
  X(wl_proxy_marshal_flags) X(wl_proxy_add_listener) X(wl_proxy_destroy) X(wl_proxy_get_version)

struct WaylandFunctions {
  BRONTAVEL_WAYLAND_FUNCTIONS(BRONTAVEL_FUNCTION_POINTER)
  const wl_interface* registryInterface = nullptr;
};

struct AlsaFunctions {
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler = nullptr;
};

// Each library's functions, or null where the library is missing or lacks one of them.
const WaylandFunctions* WaylandLibrary();
const AlsaFunctions* AlsaLibrary();

}  // namespace brontavel
