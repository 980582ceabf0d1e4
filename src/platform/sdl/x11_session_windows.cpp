#include "platform/sdl/x11_session.h"

#include <windows.h>
#include <SDL2/SDL_syswm.h>

#include "platform/picture.h"

namespace brontavel {

// The screen's pixels through GDI: a copy of the desktop's area into a 32-bit bitmap of
// our own, which holds black where the area lies beyond the screen.
bool GrabDesktopArea(int x, int y, int width, int height, Surface& out) {
  if (!PictureSizeAllowed(width, height)) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top row first, as a Surface keeps them
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool grabbed = false;
  if (memory && bitmap) {
    HGDIOBJ before = SelectObject(memory, bitmap);
    grabbed = BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, before);
    if (grabbed) {
      Surface picture(width, height);
      const auto* source = static_cast<const uint32_t*>(bits);
      for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = source[i] & 0xFFFFFF;
      out = std::move(picture);
    }
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return grabbed;
}

void MakeWindowOwned(SDL_Window* owned, SDL_Window* owner) {
  SDL_SysWMinfo ownedInfo, ownerInfo;
  SDL_VERSION(&ownedInfo.version);
  SDL_VERSION(&ownerInfo.version);
  if (!SDL_GetWindowWMInfo(owned, &ownedInfo) || !SDL_GetWindowWMInfo(owner, &ownerInfo)) return;
  // An owned window stays above its owner and is minimised with it.
  SetWindowLongPtrW(ownedInfo.info.win.window, GWLP_HWNDPARENT,
                    reinterpret_cast<LONG_PTR>(ownerInfo.info.win.window));
}

}  // namespace brontavel
