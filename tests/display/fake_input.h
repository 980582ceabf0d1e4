// The mouse of the X server, driven through the XTEST extension. Loaded at run time so
// that the test program does not link the library.
#pragma once

#include <dlfcn.h>
#include <X11/Xlib.h>

namespace brontavel::test {

class FakeMouse {
 public:
  FakeMouse() {
    library_ = dlopen("libXtst.so.6", RTLD_NOW);
    display_ = XOpenDisplay(nullptr);
    if (!library_ || !display_) return;
    motion_ = reinterpret_cast<MotionFunction>(dlsym(library_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<ButtonFunction>(dlsym(library_, "XTestFakeButtonEvent"));
  }
  ~FakeMouse() {
    if (display_) XCloseDisplay(display_);
    if (library_) dlclose(library_);
  }
  FakeMouse(const FakeMouse&) = delete;
  FakeMouse& operator=(const FakeMouse&) = delete;

  bool available() const { return motion_ && button_; }
  static constexpr const char* kSkipMessage = "the XTEST library is not installed";

  // A left click at a place on the screen: move there, press, let go.
  void clickAt(int x, int y) {
    motion_(display_, -1, x, y, 0);
    button_(display_, 1, True, 0);
    button_(display_, 1, False, 0);
    XSync(display_, False);
  }

 private:
  using MotionFunction = int (*)(Display*, int, int, int, unsigned long);
  using ButtonFunction = int (*)(Display*, unsigned int, Bool, unsigned long);
  void* library_ = nullptr;
  Display* display_ = nullptr;
  MotionFunction motion_ = nullptr;
  ButtonFunction button_ = nullptr;
};

}  // namespace brontavel::test
