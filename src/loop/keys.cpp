#include "loop/keys.h"

#include "core/engine.h"
#include "display/display.h"
#include "loop/screenshot.h"
#include "music/playback.h"

namespace brontavel {
namespace {

void PollFunctionKeys(Engine& engine) {
  if (engine.functionKeyDelay > 0) {
    --engine.functionKeyDelay;
    return;
  }
  for (int k = 0; k < kFunctionKeyCount; ++k) {
    if (!engine.backend.keyPressed(kFirstFunctionKey + k)) continue;
    engine.functionKeyDelay = kFunctionKeyDelay;
    const bool trackSwitched = SelectTrack(engine, k);
    if (engine.switches.textPagesEnabled) PageKey(engine.textPages, k, trackSwitched);
    return;
  }
}

}  // namespace

bool PollKeys(Engine& engine) {
  if (engine.backend.keyPressed(engine.screen.quitKey)) {
    if (engine.switches.skinEnabled) ActivateSkinWindow(engine.switches, engine.backend);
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
