// A demo whose carried library was damaged in its code, through the whole player: the library
// is refused before it runs and the demo plays on without it, silent when it was the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/slot_fields.h"
#include "loop/engine.h"
#include "support/headless_run.h"
#include "support/pe_image_parts.h"
#include "support/programs.h"

namespace brontavel {
namespace {

TEST(DamagedLibrary, IsLeftOutAndTheDemoPlaysOn) {
  constexpr int kFrames = 40;
  struct Case {
    const char* name;
    SlotId slot;
    size_t offset;
    const char* path;
    bool player;  // else the spectrum library
  };
  const Case cases[] = {
      {"player", SlotId::MDL, MDLFields::image.offset, test::kPlayerLibrary, true},
      {"spectrum", SlotId::SPC, SPCFields::library.offset, test::kSpectrumLibrary, false},
  };
  for (const Case& c : cases) {
    for (const bool damaged : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (damaged ? ", damaged" : ", intact"));
      std::vector<uint8_t> library = test::ReadFileBytes(c.path);
      const test::RawData text = test::SectionRawData(library, ".text");
      ASSERT_GT(text.size, 0u);
      if (damaged) library[text.offset + text.size / 3] ^= 0x04;
      test::SlotImage image = test::EveryEffectDemo();
      image.setBytes(c.slot, c.offset, library);

      bool mapped = false;
      size_t queuedMusic = 0;
      test::HeadlessRun run;
      run.frames = kFrames;
      run.onFrame = [&](const Surface&, int, Engine& engine) {
        mapped = (c.player ? engine.music.playerLibrary : engine.spectrum.library) != nullptr;
        queuedMusic = std::max(queuedMusic, engine.backend.audio().queuedFrames());
      };
      EXPECT_EQ(test::RunHeadless(image, run).shownFrames, kFrames);
      EXPECT_EQ(mapped, !damaged);
      EXPECT_EQ(queuedMusic > 0, !(damaged && c.player)) << "music heard";
    }
  }
}

}  // namespace
}  // namespace brontavel
