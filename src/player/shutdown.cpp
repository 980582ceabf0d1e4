#include <sys/stat.h>
#include <unistd.h>

#include "core/paths.h"
#include "core/slot_fields.h"
#include "loop/frame_loop.h"
#include "music/analyser.h"
#include "music/playback.h"
#include "player/run.h"

namespace brontavel {
namespace {

void DeleteTemporaryFile(const std::string& path) {
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0) return;
  if (S_ISREG(info.st_mode) && info.st_size > 0) unlink(path.c_str());
}

}  // namespace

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
