// One frame of the textured object at 640 x 480 with 48-pixel borders: the default demo's
// spinning plane and a spinning cube, each drawn in a 3D pass prepared as the frame loop
// prepares it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effects/3d/textured_object.h"
#include "core/slot_fields.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "platform/fields.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture.h"

namespace brontavel {
namespace {

constexpr int kWidth = 640, kHeight = 480, kBorder = 48;
constexpr uint32_t kClear = 0x102030;

// The engine is built over block's bytes and keeps a reference to backend, so both are declared
// before it and destroyed after it.
struct Scene {
  // Zero-filled, so apart from the tags, a field the constructor does not write reads as 0.
  std::vector<uint8_t> block = std::vector<uint8_t>(kSlotBlockSize, 0);
  HeadlessBackend backend;
  std::unique_ptr<Engine> engine;

  Scene(int32_t type, float z, int pictureWidth, int pictureHeight) {
    writeSlotTags(block.data());
    const Slots slots(block.data());
    slots.setInt32(R3DFields::objectType, type);
    slots.setInt32(R3DFields::cullMode, 1);
    slots.setInt32(R3DFields::borderViewport, 1);
    uint8_t* payload = slots.payload(SlotId::R3D);
    // Each pair is a payload offset and its value. Offsets this small are exact in a float, so the
    // cast back to size_t loses nothing.
    const float fields[][2] = {{28, 1.5f}, {32, z}, {36, 0.01f}, {40, 0.015f}, {44, 0.02f}};
    for (const auto& field : fields) writeFloat(payload + static_cast<size_t>(field[0]), field[1]);
    Surface picture(pictureWidth, pictureHeight);
    // Red grows with x and green with y over a fixed blue: in a 256 x 256 picture, x = 128, y = 0
    // gives 128 * 255 / 256 = 127, so 0x7F0060.
    for (int y = 0; y < pictureHeight; ++y)
      for (int x = 0; x < pictureWidth; ++x)
        picture.row(y)[x] =
            uint32_t(x * 255 / pictureWidth) << 16 | uint32_t(y * 255 / pictureHeight) << 8 | 0x60;
    const std::vector<uint8_t> bmp = EncodeBmp(picture);
    std::copy(bmp.begin(), bmp.end(), payload + 72);

    engine = std::make_unique<Engine>(block.data(), backend);
    engine->screen.W = kWidth;
    engine->screen.H = kHeight;
    engine->screen.B = kBorder;
    engine->renderer = std::make_unique<Renderer>(kWidth, kHeight);
    OpenEffectContext(*engine);
    // Loading is done once, here, so the timed loop pays only for frames.
    LoadTexturedObject(EffectState<TexturedObject>(*engine), *engine->context);
  }

  void frame() {
    Renderer& renderer = *engine->renderer;
    renderer.clear(kClear);
    renderer.begin3D(kBackBuffer);
    renderer.setDepthTest(true);
    renderer.setProjectionMatrix(DefaultProjectionMatrix());
    renderer.setBilinearFiltering(true);
    renderer.clearViewport(kClear);
    DrawTexturedObject(EffectState<TexturedObject>(*engine), *engine->context);
    renderer.setDepthTest(false);
    renderer.end3D();
  }
};

void BM_TexturedObject(benchmark::State& state) {
  const bool cube = state.range(0) == 1;
  // Both arms build the Scene in place. A moved Scene would leave the engine's backend reference
  // on the old object.
  Scene scene = cube ? Scene(0, 5.0f, 256, 256) : Scene(2, 8.5f, 292, 102);
  for (auto _ : state) {
    scene.frame();
    // Nothing reads the picture, so its address is handed over to keep the drawing from being
    // optimised away.
    benchmark::DoNotOptimize(scene.engine->renderer->backBuffer().pixels.data());
  }
  state.SetLabel(cube ? "cube" : "default plane");
}
BENCHMARK(BM_TexturedObject)->Arg(0)->Arg(1);

}  // namespace
}  // namespace brontavel

BENCHMARK_MAIN();
