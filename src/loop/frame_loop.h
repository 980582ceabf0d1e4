// The load procedure and the frame loop: build every enabled effect in a fixed order, then
// once per frame clear, step the schedule, draw the visible layers inside the 3D pass, lay
// the fade overlay over them, show the frame and handle the window and the keys.
#pragma once

namespace brontavel {

struct Engine;

// Start-up, once the renderer exists: the settings every effect reads whether or not it is on.
void ReadEffectSettings(Engine& engine);
void LoadEffects(Engine& engine);
// Shutdown: frees what the effects made, the last row of the table first.
void FreeEffects(Engine& engine);
// Returns when the fade to black after the quit key has ended, at once on the quit key
// without an overlay, or when the engine's frame limit is reached.
void RunFrameLoop(Engine& engine);

// Part of the loop, exposed for tests.
void CreateFadeOverlay(Engine& engine);
void DrawFadeOverlay(Engine& engine);

}  // namespace brontavel
