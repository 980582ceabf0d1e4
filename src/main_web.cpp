// The player in a web page: plays the demo whose slot block the page carries. The page
// calls main with its fragment's test settings: "test" plays on the virtual clock of
// brontavel-render, from "seed" (when given), for "frames" frames.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/web_page.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "platform/web/web_backend.h"
#include "player/run.h"

namespace {

// The text of the page's slot element, copied out of the page.
EM_JS(char*, CopyPageSlotElement, (), {
  const text = document.getElementById('brontavel-slots').textContent;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
EM_JS(void, PageEnded, (const char* why, const uint32_t* checksums, int count), {
  Module.page.ended(UTF8ToString(why), HEAPU32.slice(checksums >> 2, (checksums >> 2) + count));
});

struct PageRun {
  bool test = false;
  bool seeded = false;
  uint32_t seed = 0;
  int frames = -1;
};

// argv: "test", "seed=N", "frames=N", in any order; anything else is ignored.
PageRun ReadRun(int argc, char** argv) {
  PageRun run;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "test") run.test = true;
    if (word.rfind("seed=", 0) == 0) {
      run.seeded = true;
      run.seed = static_cast<uint32_t>(std::strtoul(word.c_str() + 5, nullptr, 10));
    }
    if (word.rfind("frames=", 0) == 0) run.frames = std::atoi(word.c_str() + 7);
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brontavel;
  const PageRun run = ReadRun(argc, argv);
  char* text = CopyPageSlotElement();
  std::vector<uint8_t> slots;
  std::string error;
  const bool read = DecodePageSlots(text, std::strlen(text), slots, error);
  std::free(text);
  if (!read) {
    PageEnded(("this page's demo cannot be read: " + error).c_str(), nullptr, 0);
    return 1;
  }
  WebBackend backend(HeadlessSettings{}, run.test);
  if (run.seeded) backend.seedRandom(run.seed);
  Engine engine(slots.data(), backend);
  engine.openRunTarget = false;  // a page starts no other programs
  if (run.test) engine.frameLimit = run.frames;
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  const int exitCode = RunPlayer(engine, dialog);
  const std::vector<uint32_t>& checksums = backend.frameChecksums();
  PageEnded(exitCode == 0 ? "" : "the demo could not be shown", checksums.data(),
            static_cast<int>(checksums.size()));
  return exitCode;
}
