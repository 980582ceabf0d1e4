/*
 * Hands the copper slot's settings to the effects library, which does the drawing. Loading fills
 * the colour table, creates the area and sets its motion, all kept through context.fx, so drawing
 * only has to check the loaded flag and call the library.
 */
#include "effects/picture/copper.h"

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "fxlib/copper.h"
#include "fxlib/fxlib.h"

namespace brontavel {

namespace {

CopperSettings readSettings(const Slots& slots) {
  CopperSettings s;
  // The cast turns an all-ones slot value into -1, the request for random channels.
  s.baseColour = static_cast<int32_t>(slots.colour(COPFields::baseColour));
  s.tableLayout = slots.int32(COPFields::tableLayout);
  s.scrollSpeed = slots.float32(COPFields::scrollSpeed);
  s.waveHeight = slots.int32(COPFields::waveHeight);
  s.waveStep = slots.int32(COPFields::waveStep);
  s.shakeWidth = slots.int32(COPFields::shakeWidth);
  s.shakeStep = slots.int32(COPFields::shakeStep);
  return s;
}

}  // namespace

CopperArea CopperAreaOf(const EffectContext& context) {
  const Screen& screen = context.screen;
  if (context.switches.texturedObjectEnabled != 0 &&
      context.slots.int32(R3DFields::borderViewport) != 0)
    return {0, screen.H};
  // A screen 480 high with borders of 60 gives y 60 and height 360.
  return {screen.B, screen.H - 2 * screen.B};
}

void LoadCopper(Copper& copper, EffectContext& context) {
  copper.settings = readSettings(context.slots);
  const CopperSettings& s = copper.settings;
  // The backend's generator is seeded from the clock on first use (or by a render's seed),
  // so a random base colour differs from run to run.
  FillCopperTable(context.fx, s.tableLayout, CopperBaseColour(context.backend, s.baseColour));
  // The area is fixed at load; switching the textured object later does not change it.
  const CopperArea area = CopperAreaOf(context);
  CreateCopperArea(context.fx, context.renderer, context.backend, context.objectNumbers, 0,
                   area.y, context.screen.W, area.height);
  SetCopperMotion(context.fx, context.renderer, s.waveHeight, s.waveStep, s.shakeWidth,
                  s.shakeStep, s.scrollSpeed);
  copper.loaded = true;
}

void DrawCopper(Copper& copper, EffectContext& context) {
  if (copper.loaded) DrawCopperArea(context.fx, context.renderer);
}

}  // namespace brontavel
