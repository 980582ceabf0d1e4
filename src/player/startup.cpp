/*
 * Carries a run from its settings to its exit code. StartUp ends early when the dialog ends the
 * program or the display does not open; only a full start goes on to the effects, the frame loop
 * and Shutdown. ReleasePlatform follows every outcome.
 */
#include <memory>

#include "display/display.h"
#include "display/screen.h"
#include "display/setup_dialog.h"
#include "loop/frame_loop.h"
#include "music/playback.h"
#include "player/run.h"

namespace brontavel {

void InitialisePlatform(Engine& engine) {
  // The engine's own facilities (arena, slots, backend) exist with the engine itself.
  StartFXLib(engine.fx, engine.backend);
}

StartOutcome StartUp(Engine& engine, SetupDialogFrontEnd& setupDialog) {
  engine.switches = ReadSwitches(engine.slots);
  const SetupDialogResult dialog = RunSetupDialog(engine.slots, engine.backend, setupDialog);
  // Nothing has been loaded yet, so there is nothing to free on this way out.
  if (dialog.endProgram) return StartOutcome::DialogClosed;
  // Needs the dialog's result, whose colour depth goes into the screen settings.
  engine.screen = ReadScreenSettings(engine.slots, dialog.colourDepth,
                                     engine.backend.currentDisplay());
  const MusicContext music = MusicContextOf(engine);
  LoadPlayer(engine.music, music);
  StartMusic(engine.music, music);
  if (!OpenDisplay(engine.screen, engine.switches, engine.backend)) {
    // RunPlayer skips Shutdown after a failed start, so the music loaded above has to be freed
    // here.
    FreePlayer(engine.music, music);
    return StartOutcome::DisplayFailed;
  }
  engine.renderer = std::make_unique<Renderer>(engine.screen.W, engine.screen.H);
  engine.renderer->setThreads(engine.renderThreads);
  OpenEffectContext(engine);
  SetFramePacing(engine.screen, engine.backend);
  ReadEffectSettings(engine);
  return StartOutcome::Started;
}

int RunPlayer(Engine& engine, SetupDialogFrontEnd& setupDialog) {
  InitialisePlatform(engine);
  ReadCommandLine(engine.commandLine, engine.slots);
  const StartOutcome outcome = StartUp(engine, setupDialog);
  if (outcome == StartOutcome::Started) {
    LoadEffects(engine);
    RunFrameLoop(engine);
    Shutdown(engine);
  }
  ReleasePlatform(engine);
  return outcome == StartOutcome::DisplayFailed ? kExitCannotShow : 0;
}

}  // namespace brontavel
