// Frame pacing of the SDL backend: 500 frames shown at 100 frames per second take 5.0 s, and
// by the backend's own present timestamps at least 95 % of the periods between them lie
// within 10 ms +- 5 %: even_share is the median over the runs of 500 frames, worst_even_share
// the lowest, goal_met 1 when the median reaches the goal. At frame rate 0 the frames follow
// the display's refresh rate. PlayerPaced measures the same of the showcase itself, full
// screen at the size and on the threads of its arguments, drawing every frame. Needs an X
// display (run under xvfb-run when there is none, with a screen of that size for the
// player); pin it to quiet cores with taskset for a clean figure. cpu_ms_per_frame is the
// processor time of all the program's threads per frame: presents alone, or drawing and
// presenting the showcase.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/slot_fields.h"
#include "core/slot_file.h"
#include "display/screen.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "platform/sdl/sdl_backend.h"
#include "player/run.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFrames = 500;
constexpr double kEvenShareGoal = 0.95;

// Processor time of every thread of the program so far, in milliseconds.
double processMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// state.range(0): the frame rate asked for; state.range(1) x state.range(2): the window's size.
void PresentPaced(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  brontavel::SdlBackend backend;
  brontavel::WindowPlacement placement;
  const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  placement.clientWidth = width;
  placement.clientHeight = height;
  if (!backend.videoAvailable() || !backend.openWindow(placement, width, height)) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  backend.showDemoWindow();
  const int rate = static_cast<int>(state.range(0));
  backend.setFrameRate(rate);
  const int shownRate = rate > 0 ? rate : backend.currentDisplay().refreshRate;
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / shownRate);
  state.counters["refresh_rate"] = backend.currentDisplay().refreshRate;
  brontavel::Surface frame(width, height);
  backend.present(frame);  // the first frame starts the count
  std::vector<double> shares;
  double cpuMs = 0;
  for (auto _ : state) {
    const double cpuStart = processMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      frame.pixels[static_cast<size_t>(i) * 613 % frame.pixels.size()] ^= 0xFFFFFF;
      backend.present(frame);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    cpuMs += processMilliseconds() - cpuStart;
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
  state.counters["cpu_ms_per_frame"] = cpuMs / (kFrames * static_cast<double>(shares.size()));
}

// state.range(0) x state.range(1): the full-screen size; state.range(2): the threads.
void PlayerPaced(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  std::vector<uint8_t> slots = brontavel::ReadSlotBlockFromFile(BRONTAVEL_BUILD_DIR "/src/brontavel-showcase", error);
  if (slots.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const brontavel::Slots view(slots.data());
  view.setInt32(brontavel::SCRFields::displayMode, brontavel::kFullScreen);
  view.setInt32(brontavel::SCRFields::screenWidth, static_cast<int32_t>(state.range(0)));
  view.setInt32(brontavel::SCRFields::screenHeight, static_cast<int32_t>(state.range(1)));
  const int rate = view.int32(brontavel::SCRFields::frameRate);
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
  std::vector<double> shares;
  double cpuMs = 0;
  for (auto _ : state) {
    std::vector<uint8_t> run = slots;
    brontavel::SdlBackend backend;
    if (!backend.videoAvailable()) {
      state.SkipWithError("no X display: run under xvfb-run");
      return;
    }
    brontavel::Engine engine(run.data(), backend);
    engine.openRunTarget = false;
    engine.frameLimit = kFrames + 1;
    engine.renderThreads = static_cast<int>(state.range(2));
    brontavel::ScriptedSetupDialog dialog({{brontavel::DialogAction::Start}});
    const double cpuStart = processMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    brontavel::RunPlayer(engine, dialog);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    cpuMs += processMilliseconds() - cpuStart;
    std::vector<brontavel::PacingClock::time_point> times = backend.presentTimes();
    if (times.size() < kFrames + 1) {
      state.SkipWithError("the player showed too few frames (is the screen that size?)");
      return;
    }
    times.erase(times.begin(), times.end() - (kFrames + 1));
    const std::chrono::duration<double> shown = times.back() - times.front();
    state.SetIterationTime(elapsed.count());
    state.counters["seconds_per_500_frames"] = shown.count();
    shares.push_back(brontavel::ShareOfEvenPeriods(times, period, period / 20));
  }
  std::sort(shares.begin(), shares.end());
  state.counters["even_share"] = shares[shares.size() / 2];
  state.counters["worst_even_share"] = shares.front();
  state.counters["goal_met"] = shares[shares.size() / 2] >= kEvenShareGoal ? 1 : 0;
  state.counters["cpu_ms_per_frame"] =
      cpuMs / ((kFrames + 1) * static_cast<double>(shares.size()));
}

}  // namespace

BENCHMARK(PresentPaced)->Args({100, 640, 480})->Args({0, 640, 480})->Args({100, 3840, 2160})->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerPaced)->Args({3840, 2160, 4})->Args({3840, 2160, 1})->UseManualTime()->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
