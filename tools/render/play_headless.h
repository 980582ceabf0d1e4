// The one place that drives the engine headless: a demo's slots played on the headless
// backend's virtual clock with a render's keys, desktop, seed and player options, each shown
// frame handed to the caller. brontavel-render and the studio's preview both play through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/surface.h"
#include "render_options.h"

namespace brontavel {

// What the run needs from the demo before it starts.
struct Demo {
  std::vector<uint8_t> slots;
  int framesPerSecond = 0;
  Surface desktopPicture;
};

// The demo's frame rate: its screen slot's, else the headless desktop's refresh rate.
int DemoFrameRate(uint8_t* slots);

// The frames and music of the run, handed out as the demo plays.
using FrameHandler = std::function<void(const Surface& frame, int frameNumber, HeadlessBackend&)>;

// One line for each carried library the demo uses that the player's loader refuses
// ("velqmdl.image: the carried player library is damaged: ..."), which the player itself
// plays on without and does not mention.
std::vector<std::string> RefusedCarriedLibraries(uint8_t* slots);

// How a headless play ended: the frames shown and, when there were none, why.
struct HeadlessRun {
  int frames = 0;
  std::string whyNoFrame;
  // An effect read the screen in a frame that was not drawn, so what followed may differ
  // from a run that draws every frame; the run ended after that frame.
  bool notExact = false;
};

// Which frames a run draws: those from the number firstDrawn returns on, asked before the
// first frame and after every frame. The frames before are still played and handed to
// onFrame, undrawn, so that the music and everything else moves on as in a drawn run.
using FirstDrawnFrame = std::function<int64_t()>;

// Told the number of the first frame of each round of the schedule after the first one.
using StartOverHandler = std::function<void(int frameNumber)>;

// Plays until the frame limit, the demo's end or stop() (asked after every frame).
HeadlessRun PlayHeadless(Demo& demo, const RenderOptions& options, int64_t frameLimit,
                         const FrameHandler& onFrame, const std::function<bool()>& stop,
                         const FirstDrawnFrame& firstDrawn = {},
                         const StartOverHandler& startedOver = {});

}  // namespace brontavel
