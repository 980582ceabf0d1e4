// The logo's fourteen distortion modes: waves, squeezes and folds of its one-pixel slices, a
// pulsing and an echoing ghost, two roll-in/roll-out animations, and rotation.
#pragma once

#include <cstdint>

namespace brontavel {

struct Logo;
class Renderer;

// The sine and cosine of the logo's angles: degrees, single precision.
float LogoSin(float degrees);
float LogoCos(float degrees);

// Draws one frame of mode 1..14 with the logo's top-left at (x, y); other modes draw nothing.
// The opacity is the logo's; the wave angle was advanced before.
void DrawLogoMode(Logo& logo, Renderer& renderer, int32_t mode, int x, int y);

// Zeroes the counters a completed fade-out or a restart of the demo sequence starts again.
void ResetLogoModeCounters(Logo& logo);

}  // namespace brontavel
