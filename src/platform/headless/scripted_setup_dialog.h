// A setup dialog driven by a script of user actions instead of a window: the renderer's
// dialog and the tests'. When the script runs out the user presses "Cancel".
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace brontavel {

enum class DialogAction {
  ToggleWindowed,
  ToggleLowQuality,  // ignored while the box is disabled, as a user's click would be
  SelectResolution,  // picks DialogStep::resolution
  Cancel,
  Start,
  CloseBox,
  Other,
};

struct DialogStep {
  DialogAction action = DialogAction::Other;
  int resolution = 0;
};

class ScriptedSetupDialog : public SetupDialogFrontEnd {
 public:
  explicit ScriptedSetupDialog(std::vector<DialogStep> script, bool canOpen = true)
      : script_(std::move(script)), canOpen_(canOpen) {}

  bool open(const std::string& title, const std::vector<std::string>& resolutions) override;
  void selectResolution(int index) override;
  int selectedResolution() override { return selected_; }
  void setWindowed(int state) override { windowed_ = state != 0; }
  int windowed() override { return windowed_ ? 1 : 0; }
  void setLowQualityEnabled(bool enabled) override { lowQualityEnabled_ = enabled; }
  bool lowQualityTicked() override { return lowQualityTicked_; }
  SetupDialogEvent waitEvent() override;
  void close() override { closed_ = true; }

  bool wasOpened() const { return opened_; }
  bool wasClosed() const { return closed_; }
  const std::string& title() const { return title_; }
  const std::vector<std::string>& resolutions() const { return resolutions_; }
  bool lowQualityEnabled() const { return lowQualityEnabled_; }

 private:
  std::vector<DialogStep> script_;
  size_t nextStep_ = 0;
  bool canOpen_;
  bool opened_ = false;
  bool closed_ = false;
  std::string title_;
  std::vector<std::string> resolutions_;
  int selected_ = -1;
  bool windowed_ = false;
  bool lowQualityEnabled_ = true;
  bool lowQualityTicked_ = false;
};

}  // namespace brontavel
