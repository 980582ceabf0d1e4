/*
 * Plays a prepared list of user actions back as dialog events. Each wait consumes one step,
 * applies it to the stored control state and returns the matching event, so the caller reads the
 * new state afterwards.
 */
#include "platform/headless/scripted_setup_dialog.h"

namespace brontavel {

bool ScriptedSetupDialog::open(const std::string& title,
                               const std::vector<std::string>& resolutions) {
  if (!canOpen_) return false;
  opened_ = true;
  title_ = title;
  resolutions_ = resolutions;
  return true;
}

void ScriptedSetupDialog::selectResolution(int index) {
  // An index outside the list given to open leaves the selection as it was; before open the list
  // is empty, so nothing can be selected.
  if (index >= 0 && static_cast<size_t>(index) < resolutions_.size()) selected_ = index;
}

SetupDialogEvent ScriptedSetupDialog::waitEvent() {
  if (nextStep_ >= script_.size()) return SetupDialogEvent::Cancel;
  const DialogStep step = script_[nextStep_++];
  switch (step.action) {
    case DialogAction::ToggleWindowed:
      windowed_ = !windowed_;
      return SetupDialogEvent::WindowedChanged;
    case DialogAction::ToggleLowQuality:
      if (lowQualityEnabled_) lowQualityTicked_ = !lowQualityTicked_;
      return SetupDialogEvent::Other;
    case DialogAction::SelectResolution:
      selectResolution(step.resolution);
      return SetupDialogEvent::Other;
    case DialogAction::Cancel:
      return SetupDialogEvent::Cancel;
    case DialogAction::Start:
      return SetupDialogEvent::Start;
    case DialogAction::CloseBox:
      return SetupDialogEvent::CloseBox;
    case DialogAction::Other:
      break;
  }
  return SetupDialogEvent::Other;
}

}  // namespace brontavel
