/*
 * Grabs a rectangle of the X11 root window and sets window ownership, calling libX11 through the
 * table from X11Library(). One grab opens and closes a connection around the other, which works on
 * the display it is given and leaves it open. The result has the requested size, and whatever the
 * screen does not supply stays black.
 */
#include "platform/sdl/x11_session.h"

#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstdint>

#include "platform/picture.h"
#include "platform/sdl/x11_libraries.h"

namespace brontavel {
namespace {

// One colour channel of a pixel, scaled to 8 bits whatever the visual's mask.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long bits = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  // Multiplying before dividing keeps the precision: a 6-bit channel holding 32 becomes 32 * 255 /
  // 63 = 129.
  return static_cast<uint32_t>(value * 255 / bits);
}

}  // namespace

bool GrabDesktopArea(int x, int y, int width, int height, Surface& out) {
  const X11Functions* x11 = X11Library();
  // A missing library and a display that cannot be opened both end as a null display.
  Display* display = x11 ? x11->XOpenDisplay(nullptr) : nullptr;
  if (!display) return false;
  const bool grabbed = GrabDesktopArea(display, x, y, width, height, out);
  x11->XCloseDisplay(display);
  return grabbed;
}

bool GrabDesktopArea(Display* display, int x, int y, int width, int height, Surface& out) {
  const X11Functions* x11 = X11Library();
  // Tested before the Surface below allocates width * height pixels.
  if (!x11 || !PictureSizeAllowed(width, height)) return false;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes rootAttributes;
  x11->XGetWindowAttributes(display, root, &rootAttributes);
  // 64-bit sums, since x + width may pass the int range; after clamping to the root window the
  // edges fit an int again.
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, rootAttributes.width);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, rootAttributes.height);
  // Starts out all zero, which is the black of the parts beyond the screen.
  Surface grabbed(width, height);
  XImage* image = right > left && bottom > top
                      ? x11->XGetImage(display, root, static_cast<int>(left), static_cast<int>(top),
                                  static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap)
                      : nullptr;
  // An area wholly off the screen, or a failed XGetImage, skips the copy and still returns true
  // with a black picture.
  if (image) {
    for (int64_t row = top; row < bottom; ++row) {
      // Rows and columns are screen positions: the target counts from (x, y), the image from
      // (left, top). With x = -10, screen column 0 is image column 0 and target column 10.
      uint32_t* target = grabbed.row(static_cast<int>(row - y));
      for (int64_t column = left; column < right; ++column) {
        const unsigned long pixel = XGetPixel(image, static_cast<int>(column - left),
                                              static_cast<int>(row - top));
        target[column - x] = (channel(pixel, image->red_mask) << 16) |
                             (channel(pixel, image->green_mask) << 8) |
                             channel(pixel, image->blue_mask);
      }
    }
    XDestroyImage(image);
  }
  out = std::move(grabbed);
  return true;
}

void MakeWindowOwned(SDL_Window* owned, SDL_Window* owner) {
  SDL_SysWMinfo ownedInfo, ownerInfo;
  SDL_VERSION(&ownedInfo.version);
  SDL_VERSION(&ownerInfo.version);
  if (!SDL_GetWindowWMInfo(owned, &ownedInfo) || !SDL_GetWindowWMInfo(owner, &ownerInfo)) return;
  // The x11 members of info are valid only when SDL reports this subsystem, for both windows.
  if (ownedInfo.subsystem != SDL_SYSWM_X11 || ownerInfo.subsystem != SDL_SYSWM_X11) return;
  // SDL's X11 driver runs, so its libX11 is there.
  const X11Functions* x11 = X11Library();
  if (!x11) return;
  x11->XSetTransientForHint(ownedInfo.info.x11.display, ownedInfo.info.x11.window,
                            ownerInfo.info.x11.window);
  // Xlib buffers requests; without the flush the hint could wait until later traffic on SDL's
  // connection.
  x11->XFlush(ownedInfo.info.x11.display);
}

}  // namespace brontavel
