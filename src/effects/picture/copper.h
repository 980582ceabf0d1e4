// The copper background: the effects library's colour bands over the playfield, or over
// the whole screen when the textured object renders into the playfield band alone.
#pragma once

#include <cstdint>

namespace brontavel {

struct EffectContext;

// Payload fields of the copper slot from offset 16 (the first 16 bytes are the moving bars').
struct CopperSettings {
  int32_t baseColour = 0;  // slot encoding; -1 = random channels
  int32_t tableLayout = 0;
  float scrollSpeed = 0;  // table entries per frame
  int32_t waveHeight = 0, waveStep = 0;
  int32_t shakeWidth = 0, shakeStep = 0;
};

struct CopperArea {
  int32_t y = 0, height = 0;  // the area always spans the screen's width
};

struct Copper {
  CopperSettings settings;
  bool loaded = false;
};

// The whole screen when the textured object is on and its border-viewport field is
// non-zero, else the band between the borders.
CopperArea CopperAreaOf(const EffectContext& context);

void LoadCopper(Copper& copper, EffectContext& context);

// One frame at layer type 0.
void DrawCopper(Copper& copper, EffectContext& context);

}  // namespace brontavel
