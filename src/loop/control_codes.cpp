/*
 * Carries out scroll text codes by changing the loop's shared state. RunControlCode sees that
 * state only through the references and functions in ScrollTextControls. ConnectControlCodes
 * installs a callback that gathers them from the engine for each code, then runs it.
 */
#include "loop/control_codes.h"

#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/layers.h"

namespace brontavel {
namespace {

// Uniform in low..high.
int RandomIn(Backend& backend, int low, int high) { return low + backend.Random(high - low); }

// Uniform in low..high without current, in one draw.
int RandomOtherThan(Backend& backend, int low, int high, int32_t current) {
  // With range 1..5 and current 3, the draw gives 1..4; 3 and 4 move up to 4 and 5, leaving 1, 2,
  // 4 and 5 equally likely.
  if (current < low || current > high) return RandomIn(backend, low, high);
  const int value = RandomIn(backend, low, high - 1);
  return value >= current ? value + 1 : value;
}

void SetSineSpeed(ScrollTextControls& controls, int scroller, int p) {
  const int32_t current = controls.sineSpeed(scroller);
  controls.setSineSpeed(scroller, p < 0 ? RandomOtherThan(controls.backend, 1, 5, current) : p);
}

// "^R": the layer letter (A = type 0) and the visible flag, negative to toggle, for every
// entry of that type still waiting for its start step.
void SetLayerVisible(Schedule& schedule, int layerType, int visible) {
  for (ScheduleEntry& entry : schedule.entries) {
    if (entry.layerType != layerType || entry.waitingToStart == 0) continue;
    entry.visible = visible < 0 ? (entry.visible == 0 ? 1 : 0) : visible;
  }
}

void ShowLogo(ScrollTextControls& controls, int p) {
  // A logo without fades ignores the code. Hiding sets -1, which is still nonzero, so tests for a
  // nonzero switch keep counting the logo as on.
  if (controls.logo.fades == 0) return;
  if (p == 0) {
    controls.switches.logoEnabled = -1;
    return;
  }
  controls.switches.logoEnabled = 1;
  SetEntryVisible(controls.schedule, LayerType::Logo, 1);
}

}  // namespace

void RunControlCode(ScrollTextControls& controls, int letter, int first, int second) {
  // '7' gives 7, and characters after '9' go on from 10, so '>' gives 14. The 0 past the text's
  // end gives -48.
  int p = first - '0';  // negative: a random choice
  LogoControls& logo = controls.logo;
  Backend& backend = controls.backend;
  switch (letter) {
    case 'T':
      if (controls.switches.sineScroller1Enabled) SetSineSpeed(controls, 0, p);
      break;
    case 'Z':
      if (controls.switches.sineScroller2Enabled) SetSineSpeed(controls, 1, p);
      break;
    case 'L':
      if (logo.mode == 0) break;
      if (p < 0) p = RandomOtherThan(backend, 1, 10, logo.mode);
      if (p >= 1 && p <= 14) logo.mode = p;
      break;
    case 'K':
      ShowLogo(controls, p);
      break;
    case 'H':
      // '3' gives 24; a random choice gives 8 to 128 in steps of 8.
      logo.driftX = 8 * (p < 0 ? RandomIn(backend, 1, 16) : p);
      break;
    case 'V':
      logo.driftY = 8 * (p < 0 ? RandomIn(backend, 1, 14) : p);
      break;
    case 'W':
      controls.spectrumMode =
          p < 0 ? RandomOtherThan(backend, 0, 5, controls.spectrumMode) : p;
      break;
    case 'R':
      // A second character of '0' hides and '1' shows; a missing one gives -48 and toggles.
      SetLayerVisible(controls.schedule, first - 'A', second - '0');
      break;
    case 'F':
      // '0' moves the overlay the same way as 'Q' does, but without ending the demo.
      if (controls.fade.sprite != 0) controls.fade.step = p != 0 ? -kFadeSpeed : kFadeSpeed;
      break;
    case 'Q':
      if (controls.fade.sprite != 0) {
        controls.fade.step = kFadeSpeed;
        controls.exitState = kFadingOut;
      } else {
        // With no overlay to fade, the ending starts at once.
        controls.exitState = kEnding;
      }
      break;
    default:
      break;
  }
}

void ConnectControlCodes(Engine& engine) {
  // The callback is stored inside the engine it refers to, so the engine must stay at the same
  // address.
  engine.controls.scrollTextCode = [&engine](int letter, int first, int second) {
    ScrollTextControls controls{
        engine.fade,
        engine.exitState,
        engine.controls.logo,
        engine.spectrum.mode,
        engine.schedule,
        engine.switches,
        engine.backend,
        [&engine](int scroller) { return SineScrollSpeed(engine, scroller); },
        [&engine](int scroller, int32_t speed) { SetSineScrollSpeed(engine, scroller, speed); }};
    RunControlCode(controls, letter, first, second);
  };
}

}  // namespace brontavel
