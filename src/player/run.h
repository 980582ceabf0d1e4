// A whole run of the demo over an engine: start-up, load, frame loop and shutdown, in the
// order every run keeps.
#pragma once

#include "loop/engine.h"
#include "platform/platform.h"

namespace brontavel {

// The phases, each a step of RunPlayer; exposed for tests.
void InitialisePlatform(Engine& engine);
// False when the run ends here: the setup dialog was closed, or full screen failed.
bool StartUp(Engine& engine, SetupDialogFrontEnd& setupDialog);
void Shutdown(Engine& engine);
void ReleasePlatform(Engine& engine);

// Runs the demo in the engine's slots with the command-line parameters already in
// engine.commandLine. Always returns exit code 0.
int RunPlayer(Engine& engine, SetupDialogFrontEnd& setupDialog);

}  // namespace brontavel
