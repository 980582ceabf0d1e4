// The setup dialog drawn by the player itself in an SDL window, for desktops without GTK:
// the same 300 x 119 tool window with the "Setup" frame, the resolution list, "Windowed",
// "Low Quality", "Cancel" and "Start" at the same places, drawn by the software renderer in
// its built-in font. Mouse and keyboard work as in any dialog: Tab moves between the
// controls, Space works the one with the focus, Enter starts, Escape cancels; the list
// drops down over the controls below it.
//
// The controls are a plain state; laying them out, applying input to them and drawing them
// are functions of that state alone, so they run without a display.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

inline constexpr int kDialogClientWidth = 300;
inline constexpr int kDialogClientHeight = 119;

// In the order Tab visits them.
enum class DialogControl { NoControl, Resolutions, Windowed, LowQuality, Cancel, Start };

struct DialogState {
  std::vector<std::string> resolutions;
  int selected = -1;
  bool windowed = false;
  bool lowQuality = false;
  bool lowQualityEnabled = true;
  DialogControl focus = DialogControl::Resolutions;
  DialogControl pressed = DialogControl::NoControl;  // the mouse button went down on it
  bool listOpen = false;
  int listTop = 0;   // first entry the open list shows
  int listMark = 0;  // entry under the mouse or the arrow keys in the open list
};

// Where a control sits in the client area.
Rect DialogControlPlace(DialogControl control);
// The dropped-down list: below the resolution box, as many entries as the window holds.
Rect DialogListPlace(const DialogState& state);
int DialogListRows(const DialogState& state);

struct DialogHit {
  DialogControl control = DialogControl::NoControl;
  bool onList = false;  // the open list covers the controls below it
  int entry = -1;       // the list entry under the point
  int page = 0;         // -1 / +1: the list's scroll bar above / below its thumb
};
DialogHit HitDialog(const DialogState& state, int x, int y);

// One event of the dialog's window applied to the controls, and what it means to the
// dialog's caller.
SetupDialogEvent ApplyDialogInput(DialogState& state, const SDL_Event& event);

// Width in pixels of a text in the built-in font set proportionally, and the text cut with
// "..." to fit a width.
int DialogTextWidth(std::string_view text);
std::string FitDialogText(const std::string& text, int width);

// The whole client area into the renderer's back buffer.
void DrawDialog(const DialogState& state, Renderer& canvas);

class SdlSetupDialog : public SetupDialogFrontEnd {
 public:
  SdlSetupDialog() = default;
  ~SdlSetupDialog() override;
  SdlSetupDialog(const SdlSetupDialog&) = delete;
  SdlSetupDialog& operator=(const SdlSetupDialog&) = delete;

  // False when SDL's video is not running or the window cannot be made and shown.
  bool open(const std::string& title, const std::vector<std::string>& resolutions) override;
  void selectResolution(int index) override;
  int selectedResolution() override { return state_.selected; }
  void setWindowed(int state) override { state_.windowed = state != 0; }
  int windowed() override { return state_.windowed ? 1 : 0; }
  void setLowQualityEnabled(bool enabled) override { state_.lowQualityEnabled = enabled; }
  bool lowQualityTicked() override { return state_.lowQuality; }
  SetupDialogEvent waitEvent() override;
  void close() override;

 private:
  void show();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* presenter_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  std::unique_ptr<Renderer> canvas_;
  DialogState state_;
};

}  // namespace brontavel
