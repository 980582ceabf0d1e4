// Frame pacing of the SDL backend: 500 frames shown at 100 frames per second take 5.0 s, and
// by the backend's own present timestamps at least 95 % of the periods between them lie
// within 10 ms +- 5 %: even_share is the median over the runs of 500 frames, worst_even_share
// the lowest, goal_met 1 when the median reaches the goal. At frame rate 0 the frames follow
// the display's refresh rate. Needs an X display (run under
// xvfb-run when there is none); pin it to a quiet core with taskset for a clean figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_backend.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFrames = 500;
constexpr double kEvenShareGoal = 0.95;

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
  const int rate = static_cast<int>(state.range(0));
  backend.setFrameRate(rate);
  const int shownRate = rate > 0 ? rate : backend.currentDisplay().refreshRate;
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / shownRate);
  state.counters["refresh_rate"] = backend.currentDisplay().refreshRate;
  brontavel::Surface frame(640, 480);
  backend.present(frame);  // the first frame starts the count
  std::vector<double> shares;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      frame.pixels[static_cast<size_t>(i) * 613 % frame.pixels.size()] ^= 0xFFFFFF;
      backend.present(frame);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    state.counters["seconds_per_500_frames"] = elapsed.count();
    std::vector<brontavel::PacingClock::time_point> times = backend.presentTimes();
    times.erase(times.begin(), times.end() - (kFrames + 1));
    shares.push_back(brontavel::ShareOfEvenPeriods(times, period, period / 20));
  }
  std::sort(shares.begin(), shares.end());
  const double median = shares[shares.size() / 2];
  state.counters["even_share"] = median;
  state.counters["worst_even_share"] = shares.front();
  state.counters["goal_met"] = median >= kEvenShareGoal ? 1 : 0;
}

}  // namespace

BENCHMARK(PresentPaced)->Arg(100)->Arg(0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
