#include "play_headless.h"

#include "core/slot_fields.h"
#include "core/slots.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "player/run.h"

namespace brontavel {

int DemoFrameRate(uint8_t* slots) {
  const int rate = Slots(slots).int32(SCRFields::frameRate);
  return rate > 0 ? rate : HeadlessSettings{}.desktop.refreshRate;
}

int PlayHeadless(Demo& demo, const RenderOptions& options, int64_t frameLimit,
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
  engine.frameLimit = frameLimit;
  backend.setFrameSink([&](const Surface& frame, int frameNumber) {
    onFrame(frame, frameNumber, backend);
    if (stop()) engine.frameLimit = frameNumber + 1;  // the loop ends after this frame
  });
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  RunPlayer(engine, dialog);
  return backend.shownFrames();
}

}  // namespace brontavel
