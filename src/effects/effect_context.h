// What an effect may use of the run: the drawing platform, the effects library, the slots
// and their data fields, fresh object numbers, the screen quantities, the switches, and the
// few values that effects share. The loop makes one context for the whole run; an effect's
// load, draw and free take its own state and this context, never the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/slot_data.h"
#include "core/slots.h"
#include "core/switches.h"
#include "display/screen.h"
#include "fxlib/slot_picture.h"

namespace brontavel {

class Backend;
class Renderer;
struct FXLib;

// Logo values the scroll text's codes steer; the logo's load sets them from its slot and its
// draw reads them every frame.
struct LogoControls {
  int32_t mode = 0;  // 0 plain, 1..14 distortion
  int32_t fades = 0;
  int32_t driftX = 0, driftY = 0;  // amplitudes in pixels
};

// Schedule entries as effects see them: an effect that fades out by itself switches its own
// entry off once it is gone. The loop implements it over the layer schedule.
class LayerEntries {
 public:
  virtual ~LayerEntries() = default;
  // Sets the visible flag of the entry FindLayerEntry gives for layerType, if there is one.
  virtual void setVisible(int layerType, int32_t visible) = 0;
};

// Values one effect sets and another reads.
struct EffectControls {
  // Set by whoever opens a 3D pass while the effects load (the reflection); the textured
  // object then makes no depth buffer.
  bool passOpenedDuringLoad = false;
  LogoControls logo;
  // Runs a scroll text code that reaches beyond its scroller: the letter and the two
  // characters after it (0 past the text's end). Empty where no loop runs the codes.
  std::function<void(int letter, int first, int second)> scrollTextCode;
};

struct EffectContext {
  Renderer& renderer;
  Backend& backend;  // time, random numbers, the desktop snapshot, movies' clock
  FXLib& fx;
  const Slots& slots;
  SlotDataState& slotData;
  MemoryArena& arena;
  ObjectNumberAllocator& objectNumbers;
  const Screen& screen;
  // Read at load; the logo and the bouncing sprites also keep their show state here.
  Switches& switches;
  EffectControls& controls;
  LayerEntries& layers;
};

// A number for a new sprite, 3D sprite or image; kNoObjectNumber when all are taken.
int NextFreeObjectNumber(EffectContext& context);

// The usable bytes of a data field (see GetSlotData in core/slot_data.h); the last data size
// is in context.slotData.
const uint8_t* GetSlotData(EffectContext& context, DataField field, int32_t size,
                           uint32_t record = 0);

// A picture held in a data field, record k of an array.
PictureBytes SlotPicture(EffectContext& context, DataField field, uint32_t record = 0);

}  // namespace brontavel
