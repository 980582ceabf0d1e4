// The CheckSum of the carried libraries as the loader computes it, against the one their
// linker wrote; and every single-bit flip in their code refused before any of it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/library_loader.h"
#include "music/system_libraries.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "support/pe_image_parts.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

const char* const kCarried[] = {test::kPlayerLibrary, test::kSpectrumLibrary};

// With its symbol table left after the sections, which the sum covers.
constexpr char kUnstripped[] = BRONTAVEL_FIXTURES_DIR "/libraries/analyser-unstripped.dll";

TEST(LibraryChecksum, OfTheCarriedLibrariesIsTheLinkers) {
  for (const char* path : {test::kPlayerLibrary, test::kSpectrumLibrary, kUnstripped}) {
    SCOPED_TRACE(path);
    const std::vector<uint8_t> built = test::ReadFileBytes(path);
    const int64_t linked = test::CheckSumByObjdump(path);
    ASSERT_GT(linked, 0);
    std::vector<uint8_t> inSlot = built;
    inSlot.resize(built.size() + 4096, 0);  // a slot's zeros after it are not the image's
    std::vector<uint8_t> unsealed = built;
    writeInt32(unsealed.data() + test::CheckSumOffset(built), 0);
    const struct {
      const char* name;
      const std::vector<uint8_t>& image;
    } cases[] = {{"as built", built}, {"in a slot", inSlot}, {"without its CheckSum", unsealed}};
    for (const auto& c : cases)
      EXPECT_EQ(LibraryImageChecksum(c.image.data(), c.image.size()), linked) << c.name;

    EXPECT_FALSE(FillLibraryImageChecksum(inSlot.data(), inSlot.size())) << "one is there";
    EXPECT_TRUE(FillLibraryImageChecksum(unsealed.data(), unsealed.size()));
    EXPECT_EQ(unsealed, built);
  }
}

TEST(LibraryChecksum, EveryBitFlippedInTheCodeIsRefusedBeforeItRuns) {
  AudioStream audio;
  BuiltInSystemLibraries system(audio);
  for (const char* path : kCarried) {
    SCOPED_TRACE(path);
    const std::vector<uint8_t> built = test::ReadFileBytes(path);
    const test::RawData text = test::SectionRawData(built, ".text");
    ASSERT_GT(text.size, 0u);
    MappedLibrary* intact = MapLibraryImage(built.data(), built.size(), system);
    ASSERT_NE(intact, nullptr);
    UnmapLibraryImage(intact);

    int refused = 0;
    std::vector<uint8_t> damaged = built;
    for (size_t at = text.offset; at < text.offset + text.size; ++at) {
      for (int bit = 0; bit < 8; ++bit) {
        damaged[at] ^= static_cast<uint8_t>(1 << bit);
        MappedLibrary* library = MapLibraryImage(damaged.data(), damaged.size(), system);
        refused += library == nullptr;
        UnmapLibraryImage(library);
        damaged[at] = built[at];
      }
    }
    EXPECT_EQ(refused, static_cast<int>(text.size * 8));
    EXPECT_EQ(system.liveObjectCount(), 0u);

    damaged[text.offset + text.size / 2] ^= 0x10;
    const std::string why = CheckLibraryImage(damaged.data(), damaged.size(), system);
    EXPECT_EQ(why.rfind("is damaged: its CheckSum is 0x", 0), 0u) << why;
    // Without a CheckSum, as images of older players carry, the damage cannot be told.
    writeInt32(damaged.data() + test::CheckSumOffset(built), 0);
    MappedLibrary* unchecked = MapLibraryImage(damaged.data(), damaged.size(), system, false);
    EXPECT_NE(unchecked, nullptr);
    UnmapLibraryImage(unchecked);
  }
}

}  // namespace
}  // namespace brontavel
