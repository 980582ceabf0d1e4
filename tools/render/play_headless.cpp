/*
 * Plays a demo's slots through the engine on a headless backend and hands each shown frame to the
 * caller. PlayHeadless fills the settings, builds backend and engine and installs a frame sink;
 * RunPlayer then drives the run. The sink reports start-overs, passes the frame on and steers the
 * engine between frames by writing frameLimit and firstDrawnFrame. Two queries read the slots
 * without playing them: the frame rate and the check of the carried libraries.
 */
#include "play_headless.h"

#include <algorithm>

#include "core/slot_fields.h"
#include "core/slots.h"
#include "music/library_loader.h"
#include "music/system_libraries.h"
#include "platform/audio.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "player/run.h"

namespace brontavel {
namespace {

// Why a run that was to show frames showed none.
std::string WhyNoFrame(const Engine& engine, const HeadlessSettings& settings) {
  // The tests go from the latest stage reached back to the earliest: a renderer rules out the
  // display causes, and a display that is not full screen rules out the mode list.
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

std::vector<std::string> RefusedCarriedLibraries(uint8_t* block) {
  const Slots slots(block);
  const struct {
    const char* key;
    DataField field;
    bool used;
    const char* what;
    const char* without;
  } libraries[] = {
      {"velqmdl.image", MDLFields::image, slots.int32(DATFields::musicEnabled) != 0, "player library",
       "music"},
      // The analyser maps its library when it is shown or its watch flag is set.
      {"velqspc.library", SPCFields::library,
       int64_t{slots.int32(DATFields::spectrumDisplay)} + slots.int32(SPCFields::watchFlag) != 0,
       "spectrum library", "the analyser's bars"},
  };
  // Declared before the libraries built on it, so that it is destroyed after them.
  AudioStream audio;
  BuiltInSystemLibraries system(audio);
  std::vector<std::string> lines;
  for (const auto& library : libraries) {
    const uint8_t* image = slots.data(library.field);
    // An image of nothing but zero bytes counts as not carried and gets no line.
    if (!library.used || std::all_of(image, image + library.field.width, [](uint8_t b) { return b == 0; }))
      continue;
    const std::string why = CheckLibraryImage(image, library.field.width, system);
    if (why.empty()) continue;
    lines.push_back(std::string(library.key) + ": the carried " + library.what + " " + why +
                    "; the player refuses it and plays the demo without " + library.without);
  }
  return lines;
}

// A rate of 0 or less falls back to the default refresh rate, which PlayHeadless leaves unchanged
// in its own settings.
int DemoFrameRate(uint8_t* slots) {
  const int rate = Slots(slots).int32(SCRFields::frameRate);
  return rate > 0 ? rate : HeadlessSettings{}.desktop.refreshRate;
}

HeadlessRun PlayHeadless(Demo& demo, const RenderOptions& options, int64_t frameLimit,
                         const FrameHandler& onFrame, const std::function<bool()>& stop,
                         const FirstDrawnFrame& firstDrawn,
                         const StartOverHandler& startedOver) {
  HeadlessSettings settings;
  settings.desktop.width = options.desktopWidth;
  settings.desktop.height = options.desktopHeight;
  settings.keys = options.presses;
  settings.desktopPicture = demo.desktopPicture;
  HeadlessBackend backend(settings);
  // hasSeed decides, not the value, because 0 is a seed like the others.
  if (options.hasSeed) backend.seedRandom(options.seed);

  Engine engine(demo.slots.data(), backend);
  engine.commandLine.parameters = options.playerOptions;
  engine.openRunTarget = false;  // a render never starts other programs
  engine.renderThreads = options.jobs;  // 0: by the frame's size and the machine's cores
  engine.frameLimit = frameLimit;
  if (firstDrawn) engine.firstDrawnFrame = firstDrawn();
  bool notExact = false;
  int32_t startOvers = 0;
  // The sink holds this function's locals by reference, so it may only be called while
  // PlayHeadless is running.
  backend.setFrameSink([&](const Surface& frame, int frameNumber) {
    // The schedule starts over in the step before the frame's layers are drawn.
    if (engine.schedule.startOvers != startOvers) {
      // Remembering the count reports each change once, before onFrame gets the frame.
      startOvers = engine.schedule.startOvers;
      if (startedOver) startedOver(frameNumber);
    }
    onFrame(frame, frameNumber, backend);
    notExact = engine.renderer->screenReadWhileSkipped();
    // The loop ends after this frame.
    if (stop() || notExact) engine.frameLimit = frameNumber + 1;
    if (firstDrawn) engine.firstDrawnFrame = firstDrawn();
  });
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  RunPlayer(engine, dialog);
  HeadlessRun run;
  run.frames = backend.shownFrames();
  run.notExact = notExact;
  // With a limit of 0, showing no frame is no failure and gets no reason.
  if (run.frames == 0 && frameLimit > 0) run.whyNoFrame = WhyNoFrame(engine, settings);
  return run;
}

}  // namespace brontavel
