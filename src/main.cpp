// brontavel: plays the demo carried in its own slot block.
#include <string>
#include <vector>

#include "player/embedded_slots.h"
#include "player/run.h"
#include "platform/sdl/gtk_setup_dialog.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  using namespace brontavel;
  SdlBackend backend;
  GtkSetupDialog setupDialog;
  Engine engine(EmbeddedSlotBlock(), backend);
  engine.commandLine.parameters.assign(argv + 1, argv + argc);
  return RunPlayer(engine, setupDialog);
}
