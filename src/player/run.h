// A whole run of the demo over an engine: start-up, load, frame loop and shutdown, in the
// order every run keeps.
#pragma once

#include "loop/engine.h"
#include "platform/platform.h"

namespace brontavel {

// The phases, each a step of RunPlayer; exposed for tests.
void InitialisePlatform(Engine& engine);
// The exit code of a run that could not show the demo: a script or launcher must be able to
// tell that from an ordinary end.
constexpr int kExitCannotShow = 1;

enum class StartOutcome { Started, DialogClosed, DisplayFailed };
StartOutcome StartUp(Engine& engine, SetupDialogFrontEnd& setupDialog);
void Shutdown(Engine& engine);
void ReleasePlatform(Engine& engine);

// Runs the demo in the engine's slots with the command-line parameters already in
// engine.commandLine. Returns the exit code: 0 after a normal end, a stop signal or the setup
// dialog's close box, kExitCannotShow when the display could not be opened.
int RunPlayer(Engine& engine, SetupDialogFrontEnd& setupDialog);

}  // namespace brontavel
