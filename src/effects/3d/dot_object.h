// The dot object layer: its settings from the dot object's slot, the shape it builds at load
// and the swing and draw of every frame. The cloud itself is the effects library's.
#pragma once

#include <cstdint>
#include <string>

#include "fxlib/dot_object.h"

namespace brontavel {

struct EffectContext;

// Payload fields of the dot object's slot.
struct DotObjectSettings {
  std::string shapeName;
  int32_t swingXAmplitude = 0, swingYAmplitude = 0;  // pixels
  int32_t colourMode = 0;                            // 0 white, otherwise grey by depth
  float swingXStep = 0, swingYStep = 0;              // degrees per frame
  float spinX = 0, spinY = 0, spinZ = 0;             // degrees per frame
};

struct DotObject {
  DotObjectSettings settings;
  DotSwing swing;
  bool loaded = false;
};

void LoadDotObject(DotObject& dots, EffectContext& context);

// One frame at layer type 5; draws nothing before the load.
void DrawDotObject(DotObject& dots, EffectContext& context);

}  // namespace brontavel
