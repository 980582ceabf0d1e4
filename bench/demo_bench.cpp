// The whole frame of each packed demo on one thread, played headless as brontavel-render
// plays it, beside a clear and copy of a frame of the same size measured in the same run.
// The counter "ratio" is the demo's frame time in clear-and-copies: a figure that holds on
// any machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/slot_file.h"
#include "demo_play.h"
#include "platform/render.h"

namespace brontavel {
namespace {

using Clock = std::chrono::steady_clock;

// Frames timed after the warm-up.
constexpr int kTimedFrames = 3000;

// Seconds of one clear of a width x height frame and one copy of it, the best of many.
double clearAndCopySeconds(int width, int height) {
  Renderer renderer(width, height);
  Surface shown(width, height);
  double best = 1e9;
  for (int round = 0; round < 200; ++round) {
    const auto start = Clock::now();
    renderer.clear(0);
    const Surface& frame = renderer.backBuffer();
    std::copy(frame.pixels.begin(), frame.pixels.end(), shown.pixels.begin());
    benchmark::DoNotOptimize(shown.pixels.data());
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void BM_DemoFrame(benchmark::State& state, const DemoPlayer& demo) {
  std::string error;
  const std::vector<uint8_t> slots = ReadSlotBlockFromFile(demo.path, error);
  if (slots.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  double frameSeconds = 0, ratio = 0;
  for (auto _ : state) {
    int width = 0, height = 0;
    const double perFrame = PlayTimedFrames(slots, 1, kWarmUpFrames, kTimedFrames, width, height);
    if (perFrame <= 0 || width <= 0) {
      state.SkipWithError("the demo showed no timed frames");
      return;
    }
    state.SetIterationTime(perFrame);
    frameSeconds += perFrame;
    ratio += perFrame / clearAndCopySeconds(width, height);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = runs / frameSeconds;
  state.counters["ratio"] = ratio / runs;
}

}  // namespace
}  // namespace brontavel

int main(int argc, char** argv) {
  for (const brontavel::DemoPlayer& demo : brontavel::kDemos) {
    if (!std::filesystem::exists(demo.path)) {
      std::fprintf(stderr, "demo_bench: %s: no player file, left out\n", demo.path);
      continue;
    }
    benchmark::RegisterBenchmark(("BM_DemoFrame/" + std::string(demo.name)).c_str(),
                                 brontavel::BM_DemoFrame, demo)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
