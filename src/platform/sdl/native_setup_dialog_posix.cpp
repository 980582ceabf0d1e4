/*
 * Makes the GTK dialog unopened, so a missing library shows only in open().
 */
#include "platform/sdl/desktop_setup_dialog.h"

namespace brontavel {

std::unique_ptr<SetupDialogFrontEnd> NativeSetupDialog(const std::string& gtkLibrary) {
  return std::make_unique<GtkSetupDialog>(gtkLibrary);
}

}  // namespace brontavel
