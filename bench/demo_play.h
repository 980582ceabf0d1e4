// Plays a packed demo headless for the benchmarks, as brontavel-render plays it (the music
// read in step, for the spectrum analyser), and times its frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/slot_fields.h"
#include "core/slots.h"
#include "display/screen.h"
#include "music_in_step.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "player/run.h"

namespace brontavel {

// Frames played before the timing starts: loading, the first fades.
constexpr int kWarmUpFrames = 50;

// A demo is one more line here; one whose player file is missing is left out.
struct DemoPlayer {
  const char* name;
  const char* path;
};
constexpr DemoPlayer kDemos[] = {
    {"default", BRONTAVEL_BUILD_DIR "/src/brontavel"},
    {"showcase", BRONTAVEL_BUILD_DIR "/src/brontavel-showcase"},
};

// Plays warmUp frames (loading, the first fades) and then timed ones, the frames drawn on
// threads threads; the seconds per timed frame (0 when none was shown) and the frame size.
inline double PlayTimedFrames(std::vector<uint8_t> slots, int threads, int warmUp, int timed,
                              int& width, int& height) {
  using Clock = std::chrono::steady_clock;
  HeadlessBackend backend;
  backend.seedRandom(1);
  Engine engine(slots.data(), backend);
  engine.openRunTarget = false;
  engine.frameLimit = warmUp + timed;
  engine.renderThreads = threads;
  Clock::time_point start, end;
  const int framesPerSecond = Slots(slots.data()).int32(SCRFields::frameRate);
  MusicInStep music(framesPerSecond > 0 ? framesPerSecond : backend.currentDisplay().refreshRate);
  backend.setFrameSink([&](const Surface& frame, int frameNumber) {
    music.pull(backend.audio(), frameNumber);
    if (frameNumber == warmUp - 1) start = Clock::now();
    end = Clock::now();
    width = frame.width;
    height = frame.height;
  });
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  RunPlayer(engine, dialog);
  const int shown = backend.shownFrames() - warmUp;
  return shown > 0 ? std::chrono::duration<double>(end - start).count() / shown : 0.0;
}

// The demo's slots set to play full screen at width x height.
inline std::vector<uint8_t> FullScreenAt(std::vector<uint8_t> slots, int width, int height) {
  const Slots view(slots.data());
  view.setInt32(SCRFields::displayMode, kFullScreen);
  view.setInt32(SCRFields::screenWidth, width);
  view.setInt32(SCRFields::screenHeight, height);
  return slots;
}

}  // namespace brontavel
