// Frame pacing of the SDL backend: 200 frames shown at 100 frames per second should take
// 2.0 s; at frame rate 0 they follow the display's refresh rate. Needs an X display (run
// under xvfb-run when there is none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kFrames = 200;

// state.range(0): the frame rate asked for.
void PresentPaced(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  brontavel::SdlBackend backend;
  brontavel::WindowPlacement placement;
  placement.clientWidth = 640;
  placement.clientHeight = 480;
  if (!backend.videoAvailable() || !backend.openWindow(placement, 640, 480)) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  backend.showDemoWindow();
  backend.setFrameRate(static_cast<int>(state.range(0)));
  state.counters["refresh_rate"] = backend.currentDisplay().refreshRate;
  brontavel::Surface frame(640, 480);
  backend.present(frame);  // the first frame starts the count
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      frame.pixels[static_cast<size_t>(i) % frame.pixels.size()] ^= 0xFFFFFF;
      backend.present(frame);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    state.counters["seconds_per_200_frames"] = elapsed.count();
  }
}

}  // namespace

BENCHMARK(PresentPaced)->Arg(100)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
