// brontavel: plays the demo carried in its own slot block.
#include <string>
#include <vector>

#include "player/embedded_slots.h"
#include "player/run.h"
#include "platform/sdl/desktop_setup_dialog.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/terminal.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  using namespace brontavel;
  InstallEndSignalHandlers();
  SdlBackend backend;
  // The one line a person at the terminal gets when the demo cannot be shown.
  if (!backend.videoAvailable()) {
    TellUser(backend.displayProblem() + "; brontavel-render plays the demo without a display");
    return 0;
  }
  DesktopSetupDialog setupDialog(DialogToolkitFromEnvironment());
  Engine engine(EmbeddedSlotBlock(), backend);
  engine.commandLine.parameters.assign(argv + 1, argv + argc);
  const int exitCode = RunPlayer(engine, setupDialog);
  if (!backend.displayProblem().empty()) TellUser(backend.displayProblem());
  return exitCode;
}
