#include "play_headless.h"

#include "core/slot_fields.h"
#include "core/slots.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "player/run.h"

namespace brontavel {
namespace {

// Why a run that was to show frames showed none.
std::string WhyNoFrame(const Engine& engine, const HeadlessSettings& settings) {
  if (engine.renderer) return "the demo ended before its first frame";
  if (engine.screen.displayMode != kFullScreen) return "the demo's display did not open";
  std::string modes;
  for (const DisplayMode& mode : settings.displayModes)
    modes += (modes.empty() ? "" : ", ") + std::to_string(mode.width) + "x" + std::to_string(mode.height);
  return "the demo runs full screen at " + std::to_string(engine.screen.W) + "x" +
         std::to_string(engine.screen.H) + " in " + std::to_string(engine.screen.colourDepth) +
         " bits, not a mode the headless display lists (" + modes + ", in 16 or 32 bits), so it shows no frame";
}

}  // namespace

int DemoFrameRate(uint8_t* slots) {
  const int rate = Slots(slots).int32(SCRFields::frameRate);
  return rate > 0 ? rate : HeadlessSettings{}.desktop.refreshRate;
}

HeadlessRun PlayHeadless(Demo& demo, const RenderOptions& options, int64_t frameLimit,
                         const FrameHandler& onFrame, const std::function<bool()>& stop) {
  HeadlessSettings settings;
  settings.desktop.width = options.desktopWidth;
  settings.desktop.height = options.desktopHeight;
  settings.keys = options.presses;
  settings.desktopPicture = demo.desktopPicture;
  HeadlessBackend backend(settings);
  if (options.hasSeed) backend.seedRandom(options.seed);

  Engine engine(demo.slots.data(), backend);
  engine.commandLine.parameters = options.playerOptions;
  engine.openRunTarget = false;  // a render never starts other programs
  engine.renderThreads = options.jobs;  // 0: by the frame's size and the machine's cores
  engine.frameLimit = frameLimit;
  backend.setFrameSink([&](const Surface& frame, int frameNumber) {
    onFrame(frame, frameNumber, backend);
    if (stop()) engine.frameLimit = frameNumber + 1;  // the loop ends after this frame
  });
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  RunPlayer(engine, dialog);
  HeadlessRun run;
  run.frames = backend.shownFrames();
  if (run.frames == 0 && frameLimit > 0) run.whyNoFrame = WhyNoFrame(engine, settings);
  return run;
}

}  // namespace brontavel
