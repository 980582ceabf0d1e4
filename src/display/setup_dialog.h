// The setup dialog's logic: the resolution list built from the display modes, the
// "Windowed" and "Low Quality" rules, "Cancel", "Start" and the close box. The controls
// themselves belong to a front end (a window, or a script).
#pragma once

#include <string>
#include <vector>

#include "core/slots.h"
#include "platform/platform.h"

namespace brontavel {

constexpr int kMaxListedModes = 60;

struct ResolutionEntry {
  int width = 0;
  int height = 0;
  std::string text;  // as the drop-down list shows it
};

struct ResolutionList {
  std::vector<ResolutionEntry> entries;  // entry 0 is the configured size
  int bestWindowed = 0;                  // last 400 x 300 entry, 0 when none
  int bestFullScreen = 0;                // last 640 x 480 entry, 0 when none
};

// Consecutive modes of the same size (they differ in colour depth only) are listed once.
ResolutionList BuildResolutionList(int configuredWidth, int configuredHeight,
                                   const std::vector<DisplayMode>& modes);

struct SetupDialogResult {
  bool endProgram = false;  // the close box was pressed
  int colourDepth = 32;
};

// Shows the dialog when the slot asks for it and writes the user's choice into the screen
// settings slot. A front end that cannot open leaves the settings as they are.
SetupDialogResult RunSetupDialog(const Slots& slots, Backend& backend,
                                 SetupDialogFrontEnd& frontEnd);

}  // namespace brontavel
