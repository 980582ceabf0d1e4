#include "platform/sdl/desktop_setup_dialog.h"

namespace brontavel {

// The drawn dialog has the fields, keys and results of the GTK one; Windows gets that one.
std::unique_ptr<SetupDialogFrontEnd> NativeSetupDialog(const std::string&) { return nullptr; }

}  // namespace brontavel
