// One frame of the moving bars and of the copper background at 640 x 480 with the demo's
// shipped settings, drawn the way the frame loop draws them.
#include <benchmark/benchmark.h>

#include "effects/picture/copper.h"
#include "effects/picture/moving_bars.h"
#include "support/effect_fixture.h"

namespace brontavel {
namespace {

constexpr int kWidth = 640, kHeight = 480, kBorder = 48;

// The 3D pass is opened and closed in every round, so its cost is part of the frame time. The draw
// callable is used only during this call, so it may capture the caller's locals by reference.
template <typename Draw>
void runFrames(benchmark::State& state, test::EffectFixture& fixture, Draw&& draw) {
  for (auto _ : state) {
    fixture.renderer.begin3D(kBackBuffer);
    draw();
    fixture.renderer.end3D();
    benchmark::DoNotOptimize(fixture.renderer.backBuffer().pixels.data());
  }
}

void BM_MovingBars(benchmark::State& state) {
  test::EffectFixture fixture(kWidth, kHeight, kBorder, 1, test::DesktopOf(kWidth, kHeight));
  // The settings have to be in the slot image before the load call below is given the context. The
  // numbers after the slot id are byte offsets.
  fixture.image.setInt32(SlotId::COP, 0, 1).setInt32(SlotId::COP, 4, 1);
  fixture.image.setInt32(SlotId::COP, 8, 256).setColour(SlotId::COP, 12, 155, 155, 180);
  MovingBars bars;
  // Loaded once; the same object is then drawn in every round, so loading is not timed.
  LoadMovingBars(bars, fixture.context);
  runFrames(state, fixture, [&] { DrawMovingBars(bars, fixture.context); });
}
BENCHMARK(BM_MovingBars);

void BM_Copper(benchmark::State& state) {
  test::EffectFixture fixture(kWidth, kHeight, kBorder, 1, test::DesktopOf(kWidth, kHeight));
  // The same slot as the bars, but from byte 16 on. Each benchmark builds its own fixture, so
  // neither sees the other's settings.
  fixture.image.setColour(SlotId::COP, 16, 0, 100, 0).setInt32(SlotId::COP, 20, 0);
  fixture.image.setFloat(SlotId::COP, 24, 0.2f).setInt32(SlotId::COP, 28, 220);
  fixture.image.setInt32(SlotId::COP, 32, 1).setInt32(SlotId::COP, 36, 135);
  fixture.image.setInt32(SlotId::COP, 40, 2);
  Copper copper;
  LoadCopper(copper, fixture.context);
  runFrames(state, fixture, [&] { DrawCopper(copper, fixture.context); });
}
BENCHMARK(BM_Copper);

}  // namespace
}  // namespace brontavel
