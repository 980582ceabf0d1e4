// One frame of the demo's starfield: 1825 stars turned, moved, projected and drawn.
#include <benchmark/benchmark.h>

#include "fxlib/fxlib.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"

namespace brontavel {
namespace {

void BM_Starfield3D(benchmark::State& state) {
  HeadlessSettings settings;
  settings.desktop = {640, 480, 60};
  HeadlessBackend backend(settings);
  // The seed is fixed before CreateStars3D is handed the backend, so whatever it draws from that
  // random source is the same in every run.
  backend.seedRandom(1);
  Renderer renderer(640, 480);
  FXLib fx;
  StartFXLib(fx, backend);
  CreateStars3D(fx, backend, 1825, 70.0f, 0, 45, 640, 440);
  SetStars3DStepY(fx, 0.1f);
  // Setup stays outside the loop and nothing clears the frame inside it, so the time is that of
  // the star call alone.
  for (auto _ : state) {
    DrawStars3DPixels(fx, renderer);
    benchmark::DoNotOptimize(renderer.backBuffer().pixels.data());
  }
  // Items are stars, so the count here has to match the one given to CreateStars3D or the reported
  // rate is wrong.
  state.SetItemsProcessed(state.iterations() * 1825);
}
BENCHMARK(BM_Starfield3D);

void BM_Starfield2D(benchmark::State& state) {
  HeadlessSettings settings;
  settings.desktop = {640, 480, 60};
  HeadlessBackend backend(settings);
  backend.seedRandom(1);
  Renderer renderer(640, 480);
  FXLib fx;
  StartFXLib(fx, backend);
  CreateStars2D(fx, backend, 1825, 7, 0.5f, 0, 40, 640, 400);
  SetStars2DDirection(fx, 30);
  for (auto _ : state) {
    DrawStars2DPixels(fx, renderer, backend);
    benchmark::DoNotOptimize(renderer.backBuffer().pixels.data());
  }
  // As above, 1825 must equal the count passed to CreateStars2D.
  state.SetItemsProcessed(state.iterations() * 1825);
}
BENCHMARK(BM_Starfield2D);

}  // namespace
}  // namespace brontavel

BENCHMARK_MAIN();
