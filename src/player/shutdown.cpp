// The end of a run: the effects and the music freed, the temporary file deleted, the display
// closed and the slot's program or document opened.
#include "core/paths.h"
#include "core/temporary_file.h"
#include "loop/frame_loop.h"
#include "music/analyser.h"
#include "music/playback.h"
#include "player/run.h"

namespace brontavel {
namespace {

constexpr size_t kRunTarget = 0;
constexpr size_t kRunTargetWidth = 260;

}  // namespace

void Shutdown(Engine& engine) {
  FreeEffects(engine);
  DeleteTemporaryFile(engine.temporaryFilePath);
  FreePlayer(engine.music, MusicContextOf(engine));
  FreeSpectrumLibrary(engine.spectrum, engine.switches);
  engine.arena.freeAll();
  engine.backend.closeDisplay();
  if (engine.openRunTarget && engine.slots.int32(SlotId::RUN, kRunTarget) != 0) {
    OpenWithDesktop(engine.slots.text(SlotId::RUN, kRunTarget, kRunTargetWidth), ProgramFolder());
  }
  PlatformSleep(engine, 250);
}

void ReleasePlatform(Engine& engine) {
  engine.context.reset();
  engine.renderer.reset();
}

}  // namespace brontavel
