// The setup dialog the player shows: the desktop's own where it can be opened (GTK's on
// Linux; Windows has none the player could use, so there it is always the drawn one), else
// the one the player draws in an SDL window. BRONTAVEL_DIALOG=gtk or =sdl asks for one of
// them only.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/gtk_setup_dialog.h"
#include "platform/sdl/sdl_setup_dialog.h"

namespace brontavel {

enum class DialogToolkit { Any, Gtk, Sdl };

// What BRONTAVEL_DIALOG asks for; Any when it is unset or names neither.
DialogToolkit DialogToolkitFromEnvironment();

// The desktop's own dialog, GTK's through the library named; null where there is none.
std::unique_ptr<SetupDialogFrontEnd> NativeSetupDialog(const std::string& gtkLibrary);

class DesktopSetupDialog : public SetupDialogFrontEnd {
 public:
  explicit DesktopSetupDialog(DialogToolkit wanted, std::string gtkLibrary = kGtkLibrary)
      : wanted_(wanted), native_(NativeSetupDialog(gtkLibrary)) {}

  bool open(const std::string& title, const std::vector<std::string>& resolutions) override;
  void selectResolution(int index) override { shown_->selectResolution(index); }
  int selectedResolution() override { return shown_->selectedResolution(); }
  void setWindowed(int state) override { shown_->setWindowed(state); }
  int windowed() override { return shown_->windowed(); }
  void setLowQualityEnabled(bool enabled) override { shown_->setLowQualityEnabled(enabled); }
  bool lowQualityTicked() override { return shown_->lowQualityTicked(); }
  SetupDialogEvent waitEvent() override { return shown_->waitEvent(); }
  void close() override { shown_->close(); }

  // The toolkit of the dialog open now or last; Any before one opened.
  DialogToolkit shownWith() const { return shownWith_; }

 private:
  DialogToolkit wanted_;
  std::unique_ptr<SetupDialogFrontEnd> native_;
  SdlSetupDialog sdl_;
  // Until a dialog opens, the calls go to one that never opened and so do nothing.
  SetupDialogFrontEnd* shown_ = &sdl_;
  DialogToolkit shownWith_ = DialogToolkit::Any;
};

}  // namespace brontavel
