/*
 * Copies a rectangle of the X11 root window into a Surface and ties one SDL window to another with
 * the transient-for hint. The grab opens its own display connection, clips, fetches one XImage and
 * converts it pixel by pixel; every path after the open closes that connection. The hint goes over
 * SDL's connection instead, which stays open.
 */
#include "platform/sdl/x11_session.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace brontavel {
namespace {

// One colour channel of a pixel, scaled to 8 bits whatever the visual's mask.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no set bit for the loop below to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long bits = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  // For mask 0xF800 the shift is 11 and bits is 31, so a stored 16 gives 16 * 255 / 31 = 131 and
  // 31 gives 255.
  return static_cast<uint32_t>(value * 255 / bits);
}

}  // namespace

bool GrabDesktopArea(int x, int y, int width, int height, Surface& out) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes rootAttributes;
  XGetWindowAttributes(display, root, &rootAttributes);
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, rootAttributes.width);
  const int bottom = std::min(y + height, rootAttributes.height);
  if (right <= left || bottom <= top) {
    XCloseDisplay(display);
    return false;
  }
  XImage* image =
      XGetImage(display, root, left, top, right - left, bottom - top, AllPlanes, ZPixmap);
  if (!image) {
    XCloseDisplay(display);
    return false;
  }
  // Sized to the clipped area: x = -10 with width 100 gives 90 columns, the first being screen
  // column 0.
  Surface grabbed(right - left, bottom - top);
  for (int row = 0; row < grabbed.height; ++row) {
    uint32_t* target = grabbed.row(row);
    for (int column = 0; column < grabbed.width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      target[column] = (channel(pixel, image->red_mask) << 16) |
                       (channel(pixel, image->green_mask) << 8) |
                       channel(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  out = std::move(grabbed);
  return true;
}

void MakeWindowOwned(SDL_Window* owned, SDL_Window* owner) {
  SDL_SysWMinfo ownedInfo, ownerInfo;
  // SDL reads the version to learn which struct layout the caller was built with, so it is set
  // before the query.
  SDL_VERSION(&ownedInfo.version);
  SDL_VERSION(&ownerInfo.version);
  if (!SDL_GetWindowWMInfo(owned, &ownedInfo) || !SDL_GetWindowWMInfo(owner, &ownerInfo)) return;
  if (ownedInfo.subsystem != SDL_SYSWM_X11 || ownerInfo.subsystem != SDL_SYSWM_X11) return;
  XSetTransientForHint(ownedInfo.info.x11.display, ownedInfo.info.x11.window,
                       ownerInfo.info.x11.window);
  XFlush(ownedInfo.info.x11.display);
}

}  // namespace brontavel
