// The mouse and keyboard of the X server, driven through the XTEST extension. Loaded at run
// time so that the test program does not link the library.
#pragma once

#include <dlfcn.h>
#include <X11/Xlib.h>

namespace brontavel::test {

class FakeInput {
 public:
  FakeInput() {
    library_ = dlopen("libXtst.so.6", RTLD_NOW);
    display_ = XOpenDisplay(nullptr);
    if (!library_ || !display_) return;
    motion_ = reinterpret_cast<MotionFunction>(dlsym(library_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<ButtonFunction>(dlsym(library_, "XTestFakeButtonEvent"));
    key_ = reinterpret_cast<KeyFunction>(dlsym(library_, "XTestFakeKeyEvent"));
  }
  ~FakeInput() {
    if (display_) XCloseDisplay(display_);
    if (library_) dlclose(library_);
  }
  FakeInput(const FakeInput&) = delete;
  FakeInput& operator=(const FakeInput&) = delete;

  bool available() const { return motion_ && button_ && key_; }
  static constexpr const char* kSkipMessage = "the XTEST library is not installed";

  void moveTo(int x, int y) {
    motion_(display_, -1, x, y, 0);
    XSync(display_, False);
  }
  void leftButton(bool down) {
    button_(display_, 1, down ? True : False, 0);
    XSync(display_, False);
  }
  // A left click at a place on the screen: move there, press, let go.
  void clickAt(int x, int y) {
    moveTo(x, y);
    leftButton(true);
    leftButton(false);
  }
  void key(KeySym symbol, bool down) {
    key_(display_, XKeysymToKeycode(display_, symbol), down ? True : False, 0);
    XSync(display_, False);
  }

 private:
  using MotionFunction = int (*)(Display*, int, int, int, unsigned long);
  using ButtonFunction = int (*)(Display*, unsigned int, Bool, unsigned long);
  using KeyFunction = int (*)(Display*, unsigned int, Bool, unsigned long);
  void* library_ = nullptr;
  Display* display_ = nullptr;
  MotionFunction motion_ = nullptr;
  ButtonFunction button_ = nullptr;
  KeyFunction key_ = nullptr;
};

}  // namespace brontavel::test
