// Opening the display in the chosen mode, frame pacing, and the demo window's part in
// the frame loop: showing it, moving it by mouse, activating the skin on quit.
#pragma once

#include "core/switches.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace brontavel {

// Full screen switches the skin off. False when a full-screen display cannot be opened:
// the caller frees the music player and ends the program with a non-zero exit code, for a
// failure is no success to a script. Window failures are not reported; the demo goes on.
bool OpenDisplay(const Screen& screen, Switches& switches, Backend& backend);

// frameRate frames per second, or the refresh rate of the mode current now when it is 0
// (a negative rate counts as 0).
void SetFramePacing(const Screen& screen, Backend& backend);

// At frame-loop start; a full-screen display is visible from the moment it opens.
void ShowDemoWindow(const Screen& screen, Backend& backend);

// Once per frame after the frame is shown: a left-button press in the window starts moving
// it, but only on a stretched surface without skin and without fade overlay.
void WindowHousekeeping(const Screen& screen, const Switches& switches, bool fadeOverlayExists,
                        Backend& backend);

// On the quit key.
void ActivateSkinWindow(const Switches& switches, Backend& backend);

}  // namespace brontavel
