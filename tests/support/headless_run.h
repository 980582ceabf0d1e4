// Runs a demo built in memory on the headless backend, the way brontavel-render does, and
// hands every shown frame with the engine's state to the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "loop/engine.h"
#include "platform/headless/headless_backend.h"
#include "support/slot_image.h"

namespace brontavel::test {

struct HeadlessRun {
  HeadlessSettings settings;
  std::vector<std::string> parameters;  // the player's command line
  int64_t frames = 10;
  uint32_t seed = 1;
  int renderThreads = 1;
  // Called after each shown frame, before the keys of that frame are polled.
  std::function<void(const Surface& frame, int frameNumber, Engine& engine)> onFrame;
};

struct HeadlessResult {
  int shownFrames = 0;
  std::vector<Surface> frames;  // every shown frame, when keepFrames
  std::vector<std::string> toldLines;  // what the player told the user
};

HeadlessResult RunHeadless(SlotImage& image, const HeadlessRun& run, bool keepFrames = false);

// A demo that shows nothing but its clear colour: a 640 x 480 window at 100 frames per second.
SlotImage MinimalDemo();

// The slot block a built player carries; throws when it holds none.
SlotImage PlayerSlots(const char* player);

// The default demo as the build packs it with every effect switched on, in a 320 x 240
// window without the setup dialog: a demo whose every reader has data to read. Throws when
// the built player holds no slot block.
SlotImage EveryEffectDemo();

}  // namespace brontavel::test
