/*
 * Turns the keys held after a shown frame into a quit, a screenshot or a function key press. With
 * an overlay, quitting is only started here: DrawFadeOverlay darkens the later frames and sets the
 * state that ends the loop.
 */
#include "loop/keys.h"

#include "display/display.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/screenshot.h"
#include "music/playback.h"

namespace brontavel {
namespace {

constexpr int kTrackSwitchDelay = 120;  // frames, on top of the key's own delay

void PollFunctionKeys(Engine& engine) {
  if (engine.functionKeyDelay > 0) {
    --engine.functionKeyDelay;
    return;
  }
  for (int k = 0; k < kFunctionKeyCount; ++k) {
    if (!engine.backend.keyPressed(kFirstFunctionKey + k)) continue;
    // A held key repeats after a pause: 8 polls count down and the ninth looks again, or the 129th
    // after a track switch.
    engine.functionKeyDelay = kFunctionKeyDelay;
    const bool trackSwitched = SelectTrack(engine.music, MusicContextOf(engine), k);
    if (trackSwitched) engine.functionKeyDelay += kTrackSwitchDelay;
    for (const EffectEntry& effect : EffectTable()) {
      if (effect.functionKey && EffectSwitchedOn(engine, effect))
        effect.functionKey(engine, k, trackSwitched);
    }
    return;
  }
}

}  // namespace

bool PollKeys(Engine& engine) {
  if (engine.backend.keyPressed(engine.screen.quitKey)) {
    if (engine.switches.skinEnabled) ActivateSkinWindow(engine.switches, engine.backend);
    // A quit key still held during the fade out changes nothing.
    if (engine.exitState == kRunning) {
      if (engine.fade.sprite == 0) return false;
      engine.exitState = kFadingOut;
      engine.fade.step = kFadeSpeed;
    }
  }
  if (engine.backend.keyPressed(kScreenshotKey)) TakeScreenshot(engine);
  if (engine.switches.functionKeys) PollFunctionKeys(engine);
  return true;
}

}  // namespace brontavel
