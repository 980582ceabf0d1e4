/*
 * Runs the player on a headless backend and builds slot images for such runs. RunHeadless joins a
 * seeded backend, an engine over the caller's image and a scripted dialog, then gathers what the
 * backend recorded. The images come either from a few fields set on a new SlotImage or from the
 * slot block inside a player file.
 */
#include "support/headless_run.h"

#include <cstring>
#include <optional>
#include <stdexcept>

#include "core/slot_fields.h"
#include "core/slot_file.h"
#include "display/screen.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "player/run.h"
#include "support/programs.h"

namespace brontavel::test {

HeadlessResult RunHeadless(SlotImage& image, const HeadlessRun& run, bool keepFrames) {
  HeadlessBackend backend(run.settings);
  backend.seedRandom(run.seed);
  Engine engine(image.data(), backend);
  engine.commandLine.parameters = run.parameters;
  engine.frameLimit = run.frames;
  engine.openRunTarget = false;
  engine.renderThreads = run.renderThreads;
  HeadlessResult result;
  // Set before RunPlayer, since frames reach the sink only during the run. With keepFrames false,
  // onFrame can still inspect each frame without result.frames growing.
  backend.setFrameSink([&](const Surface& frame, int frameNumber) {
    if (keepFrames) result.frames.push_back(frame);
    if (run.onFrame) run.onFrame(frame, frameNumber, engine);
  });
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  RunPlayer(engine, dialog);
  result.shownFrames = backend.shownFrames();
  result.toldLines = backend.toldLines();
  return result;
}

SlotImage MinimalDemo() {
  SlotImage image;
  image.setInt32(SlotId::SCR, SCRFields::screenWidth.offset, 640)
      .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, 480)
      .setInt32(SlotId::SCR, SCRFields::quitKey.offset, 1)
      .setInt32(SlotId::SCR, SCRFields::frameRate.offset, 100);
  return image;
}

SlotImage PlayerSlots(const char* path) {
  const std::vector<uint8_t> player = ReadFileBytes(path);
  const std::optional<size_t> start = FindSlotBlock(player.data(), player.size());
  // Tests for a missing block, not for offset 0: a block at the very start of the file is
  // accepted.
  if (!start) throw std::runtime_error(std::string(path) + " holds no slot block");
  SlotImage image;
  std::memcpy(image.data(), player.data() + *start, kSlotBlockSize);
  return image;
}

SlotImage EveryEffectDemo() {
  SlotImage image = PlayerSlots(kPlayer);
  // Writes 1 to every field the DAT layout lists, replacing the player's own values there; the
  // other slots keep theirs until the SCR changes below.
  for (const SlotField& field : LayoutOf(SlotId::DAT).fields) {
    image.setInt32(SlotId::DAT, field.offset, 1);
  }
  image.setInt32(SlotId::SCR, SCRFields::showSetup.offset, 0)
      .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, 320)
      .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, 240);
  return image;
}

}  // namespace brontavel::test
