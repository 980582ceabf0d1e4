// One effect on its own: a headless backend, a 640 x 480 renderer, a started effects library
// and the context an effect's load, draw and free take, over a slot image the test fills in.
#pragma once

#include <map>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/slot_data.h"
#include "core/switches.h"
#include "display/screen.h"
#include "effects/effect_context.h"
#include "fxlib/fxlib.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"
#include "support/slot_image.h"

namespace brontavel::test {

// Remembers what effects asked of their schedule entries.
class RecordedLayerEntries : public LayerEntries {
 public:
  void setVisible(int layerType, int32_t visible) override { visible_[layerType] = visible; }
  // -2 when no effect set the flag of layerType.
  int32_t visible(int layerType) const {
    const auto found = visible_.find(layerType);
    return found == visible_.end() ? -2 : found->second;
  }

 private:
  std::map<int, int32_t> visible_;
};

// Backend settings whose desktop (the display size effects lay out on in a window) is
// width x height.
inline HeadlessSettings DesktopSettings(int width, int height) {
  HeadlessSettings settings;
  settings.desktop = {width, height, 60};
  return settings;
}

struct EffectFixture {
  // A W x H surface with border B; the backend's clock and random numbers start from seed.
  explicit EffectFixture(int width = 640, int height = 480, int border = 48, uint32_t seed = 1,
                         HeadlessSettings settings = {});

  SlotImage image;
  Slots slots;
  HeadlessBackend backend;
  Renderer renderer;
  FXLib fx;
  SlotDataState slotData;
  MemoryArena arena;
  ObjectNumberAllocator objectNumbers;
  Screen screen;
  Switches switches{};
  EffectControls controls;
  RecordedLayerEntries layers;
  EffectContext context;

  // Draws one frame the way the frame loop does: the clear, the 3D pass around draw, then the
  // back buffer is shown to the backend (which advances its clock by one frame).
  template <typename Draw>
  const Surface& frame(Draw&& draw, uint32_t clearColour = 0) {
    renderer.clear(clearColour);
    renderer.begin3D(kBackBuffer);
    draw();
    renderer.end3D();
    backend.present(renderer.backBuffer());
    return renderer.backBuffer();
  }
};

}  // namespace brontavel::test
