/*
 * Carries out the commands embedded in scroll texts by changing the engine state they name. The
 * letter and its parameter are read from the scroller's raw text, and the parameter becomes a
 * number by its distance from '0'. The letter then selects what is changed, from the scroller's
 * own motion to the logo, the layer schedule or the exit state, and the scroller's raw position
 * moves on.
 */
#include "effects/text/control_codes.h"

#include "core/engine.h"
#include "effects/text/sine_scrollers.h"
#include "effects/text/text_scroller.h"
#include "loop/layers.h"

namespace brontavel {
namespace {

// Uniform in low..high.
int RandomIn(Engine& engine, int low, int high) { return low + engine.backend.Random(high - low); }

// Uniform in low..high without current, in one draw.
int RandomOtherThan(Engine& engine, int low, int high, int32_t current) {
  // A current value outside the range needs no avoiding. Otherwise one value fewer is drawn and
  // the results from current upwards shift by one: for 1..5 without 3, a draw of 1, 2, 3 or 4
  // gives 1, 2, 4 or 5.
  if (current < low || current > high) return RandomIn(engine, low, high);
  const int value = RandomIn(engine, low, high - 1);
  return value >= current ? value + 1 : value;
}

void SetSineSpeed(Engine& engine, int scroller, int p) {
  const int32_t current = engine.sineScrollers.settings[scroller].scrollSpeed;
  SetSineScrollerSpeed(engine, scroller, p < 0 ? RandomOtherThan(engine, 1, 5, current) : p);
}

// "^R": the layer letter (A = type 0) and the visible flag, negative to toggle, for every
// entry of that type still waiting for its start step.
void SetLayerVisible(Schedule& schedule, int layerType, int visible) {
  for (ScheduleEntry& entry : schedule.entries) {
    if (entry.layerType != layerType || entry.waitingToStart == 0) continue;
    entry.visible = visible < 0 ? (entry.visible == 0 ? 1 : 0) : visible;
  }
}

void ShowLogo(Engine& engine, int p) {
  // With fades at 0 the code has no effect at all, not even on the switch.
  if (engine.textScrollers.logo.fades == 0) return;
  if (p == 0) {
    engine.switches.logoEnabled = -1;
    return;
  }
  engine.switches.logoEnabled = 1;
  const int entry = FindLayerEntry(engine.schedule, LayerType::Logo);
  if (entry >= 0 && entry < kScheduleEntries) engine.schedule.entries[entry].visible = 1;
}

}  // namespace

void RunControlCode(Engine& engine, int k, int position) {
  if (k < 0 || k >= kTextScrollerCount) return;
  TextScroller& s = engine.textScrollers.scrollers[k];
  // Characters past the end of the text read as empty.
  const auto at = [&s](int64_t pos) -> int {
    // Positions count from 1. The cast keeps characters above 127 from turning negative.
    return pos >= 1 && pos <= static_cast<int64_t>(s.rawText.size())
               ? static_cast<uint8_t>(s.rawText[pos - 1])
               : 0;
  };
  const int letter = at(int64_t{position} + 1);
  // Characters after '9' give larger values, such as ':' for 10. One below '0', or a missing one,
  // gives a negative number and so a random choice.
  int p = at(int64_t{position} + 2) - '0';  // negative: a random choice
  const Screen& screen = engine.screen;
  LogoControls& logo = engine.textScrollers.logo;

  switch (letter) {
    case 'B':
      if (p < 0) p = RandomIn(engine, 1, 10);
      if (p == 0) {
        s.fadeCount = s.amplitude;
      } else {
        s.angle = 0;
        s.fadeCount = 0;
        s.amplitude = 8 * p;
      }
      break;
    case 'P':
      if (p < 0) p = RandomIn(engine, 1, 10);
      // A scroller still beyond the right edge ignores the pause.
      if (s.x < screen.W) s.pause = 50 * p;
      break;
    case 'S':
      s.speed = p < 0 ? RandomIn(engine, 1, 10) : p;
      break;
    case 'X':
      if (p < 0) p = engine.backend.Random(screen.W) / 8;
      // Parameter 5 with a 16-pixel cell gives 40 - 32 = 8. The speed of 0 then holds the text
      // there.
      s.x = 8 * p - 2 * s.cell;
      s.speed = 0;
      break;
    case 'Y':
      if (p < 0) p = engine.backend.Random(screen.H - s.cell) / 8;
      s.y = 8 * p;
      break;
    case 'T':
      if (engine.switches.sineScroller1Enabled) SetSineSpeed(engine, 0, p);
      break;
    case 'Z':
      if (engine.switches.sineScroller2Enabled) SetSineSpeed(engine, 1, p);
      break;
    case 'L':
      if (logo.mode == 0) break;
      if (p < 0) p = RandomOtherThan(engine, 1, 10, logo.mode);
      // The random choice stays within 1..10; 11 to 14 are reached only by characters, '>' being
      // 14. Other values leave the mode alone.
      if (p >= 1 && p <= 14) logo.mode = p;
      break;
    case 'K':
      ShowLogo(engine, p);
      break;
    case 'H':
      logo.driftX = 8 * (p < 0 ? RandomIn(engine, 1, 16) : p);
      break;
    case 'V':
      logo.driftY = 8 * (p < 0 ? RandomIn(engine, 1, 14) : p);
      break;
    case 'W':
      engine.spectrum.mode = p < 0 ? RandomOtherThan(engine, 0, 5, engine.spectrum.mode) : p;
      break;
    case 'R':
      SetLayerVisible(engine.schedule, at(int64_t{position} + 2) - 'A',
                      at(int64_t{position} + 3) - '0');
      break;
    case 'F':
      if (engine.fade.sprite != 0) engine.fade.step = p != 0 ? -kFadeSpeed : kFadeSpeed;
      break;
    case 'Q':
      if (engine.fade.sprite != 0) {
        // With a fade sprite the exit goes through a fade first; without one it goes straight to
        // kEnding.
        engine.fade.step = kFadeSpeed;
        engine.exitState = kFadingOut;
      } else {
        engine.exitState = kEnding;
      }
      break;
    default:
      break;
  }
  // rawPos counts pixels, one cell per character: a 32-pixel cell adds 64, or 96 for 'R' with its
  // extra parameter. Unknown letters are skipped in the same way.
  s.rawPos += (letter == 'R' ? 3 : 2) * s.cell;
}

}  // namespace brontavel
