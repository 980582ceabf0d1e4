// brontavel: plays the demo carried in its own slot block.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/options.h"

#include "player/embedded_slots.h"
#include "player/run.h"
#include "platform/arguments.h"
#include "platform/sdl/desktop_setup_dialog.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/terminal.h"
#include "platform/signals.h"

namespace {

// BRONTAVEL_THREADS=N draws each frame on N threads, 1 on one; unset or not a count of 1 to
// 64, one thread for every 640 x 480 of the frame, at most the machine's cores and 8.
int RenderThreadsFromEnvironment() {
  const char* value = std::getenv("BRONTAVEL_THREADS");
  if (value == nullptr) return 0;
  char* end = nullptr;
  const long threads = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && threads >= 1 && threads <= 64 ? static_cast<int>(threads) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brontavel;
  // Only as the one parameter: the player ignores parameters it does not know.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(HelpText(kPlayerProgram).c_str(), stdout);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("brontavel %s\n", BRONTAVEL_VERSION);
    return 0;
  }
  InstallEndSignalHandlers();
  SdlBackend backend;
  // The one line a person at the terminal gets when the demo cannot be shown.
  if (!backend.videoAvailable()) {
    TellUser(backend.displayProblem() + "; brontavel-render plays the demo without a display");
    return kExitCannotShow;
  }
  DesktopSetupDialog setupDialog(DialogToolkitFromEnvironment());
  Engine engine(EmbeddedSlotBlock(), backend);
  engine.commandLine.parameters = CommandLineArguments(argc, argv);
  engine.renderThreads = RenderThreadsFromEnvironment();
  const int exitCode = RunPlayer(engine, setupDialog);
  if (!backend.displayProblem().empty()) TellUser(backend.displayProblem());
  return exitCode;
}
