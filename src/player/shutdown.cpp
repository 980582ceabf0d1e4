// The end of a run: the effects and the music freed, the temporary file deleted, the display
// closed and the slot's program or document opened.
#include "core/paths.h"
#include "core/temporary_file.h"
#include "core/slot_fields.h"
#include "loop/frame_loop.h"
#include "music/analyser.h"
#include "music/playback.h"
#include "player/run.h"

namespace brontavel {

void Shutdown(Engine& engine) {
  FreeEffects(engine);
  DeleteTemporaryFile(engine.temporaryFilePath);
  FreePlayer(engine.music, MusicContextOf(engine));
  FreeSpectrumLibrary(engine.spectrum, engine.switches);
  engine.arena.freeAll();
  engine.backend.closeDisplay();
  const std::string runTarget = engine.slots.text(RUNFields::target);
  if (engine.openRunTarget && !runTarget.empty()) OpenWithDesktop(runTarget, ProgramFolder());
  PlatformSleep(engine, 250);
}

void ReleasePlatform(Engine& engine) {
  engine.context.reset();
  engine.renderer.reset();
}

}  // namespace brontavel
