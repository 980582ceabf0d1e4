// Frames shown past SDL's software renderer where it costs most: on X11 each frame is
// copied once into memory the X server shares with us and handed over on a display
// connection of our own, without waiting while the server copies it to the screen; the next
// frame goes into a second such buffer meanwhile. SDL's renderer would clear, copy and blit
// the frame and then wait for the server. Elsewhere there is no such path.
#pragma once

#include <memory>
#include <string>

#include <SDL2/SDL_video.h>

#include "platform/surface.h"

namespace brontavel {

struct SharedPresent;
struct SharedPresentClose {
  void operator()(SharedPresent* present) const;
};
using SharedPresentHandle = std::unique_ptr<SharedPresent, SharedPresentClose>;

// A way to show frames of width x height in window, which is that size; null where there
// is none, with why in whyNot (empty where the path does not apply at all, as off X11).
SharedPresentHandle OpenSharedPresent(SDL_Window* window, int width, int height,
                                      std::string& whyNot);

// Copies frame, of the size opened, into the buffer the server is done with. False when
// the server has not let go of it within a bound: the path is broken.
bool WriteSharedFrame(SharedPresent& present, const Surface& frame);

// Hands the frame written last to the server and returns; with waitUntilShown, once the
// server has put it on the screen. False when the server did not within a bound.
bool ShowSharedFrame(SharedPresent& present, bool waitUntilShown);

}  // namespace brontavel
