// Which setup dialog the player shows.
#include "platform/sdl/desktop_setup_dialog.h"

#include <cstdlib>
#include <string_view>

namespace brontavel {

DialogToolkit DialogToolkitFromEnvironment() {
  const char* value = std::getenv("BRONTAVEL_DIALOG");
  // An unset variable gives null, which a string_view must not be built from. The match is
  // case-sensitive, so "GTK" gives Any.
  const std::string_view wanted = value ? value : "";
  if (wanted == "gtk") return DialogToolkit::Gtk;
  if (wanted == "sdl") return DialogToolkit::Sdl;
  return DialogToolkit::Any;
}

bool DesktopSetupDialog::open(const std::string& title,
                              const std::vector<std::string>& resolutions) {
  // With Any, a native dialog that is null or fails to open gives way to the drawn one; with Gtk
  // the result is false.
  if (wanted_ != DialogToolkit::Sdl && native_ && native_->open(title, resolutions)) {
    shown_ = native_.get();
    shownWith_ = DialogToolkit::Gtk;
    return true;
  }
  if (wanted_ != DialogToolkit::Gtk && sdl_.open(title, resolutions)) {
    shown_ = &sdl_;
    shownWith_ = DialogToolkit::Sdl;
    return true;
  }
  return false;
}

}  // namespace brontavel
