// The demo editor end to end: TOML in, slots out, --dump back to TOML, and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/slot_fields.h"
#include "core/slots.h"
#include "core/unpack.h"
#include "music/library_loader.h"
#include "platform/fields.h"
#include "platform/picture.h"
#include "support/pe_image_parts.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/slot_image.h"
#include "support/unsafe_sid.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

using test::kBlankPlayer;
using test::kPackProgram;
using test::kPlayerLibrary;
using test::kSpectrumLibrary;
// The folder and the file name are joined as plain strings, so kDemoFolder has to end in a
// separator.
const std::string kModule = std::string(test::kDemoFolder) + "music.mod";

using RunResult = test::ProgramResult;

// A library edited in a test gets the CheckSum of its new bytes, as its linker would give it.
void Reseal(std::vector<uint8_t>& library) {
  // The field is cleared before the sum is filled in, so no sum of the bytes before the edit can
  // stay behind in the edited library.
  writeInt32(library.data() + test::CheckSumOffset(library), 0);
  // A fatal assertion in a helper returns from the helper only. The calling test is marked failed
  // but runs on.
  ASSERT_TRUE(FillLibraryImageChecksum(library.data(), library.size()));
}

RunResult runPack(const std::vector<std::string>& args) {
  return test::RunProgram(kPackProgram, args);
}

// Binary mode keeps line ends and zero bytes as given. The stream closes when the function
// returns, so the file is complete before a program started afterwards reads it.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Characters become bytes one for one, with no encoding step, so a lone 0xC9 or a CR LF pair
// reaches the file unchanged.
void writeText(const fs::path& path, const std::string& text) {
  writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The fixed seed gives the same bytes on every run. Noise hardly compresses, which the cases need
// that expect a file to be too large even when packed.
std::vector<uint8_t> randomBytes(size_t size) {
  std::mt19937 generator(7);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

// At 16 x 8 pixels the file is small enough for the picture fields it is packed into. With pixel 0
// its tail is all zero bytes, with another value it is not.
std::vector<uint8_t> smallBmp(uint32_t pixel) {
  Surface picture(16, 8);
  for (uint32_t& p : picture.pixels) p = pixel;
  return EncodeBmp(picture);
}

// A music pack whose one track, track 0, is track.
std::vector<uint8_t> musicPackOf(const std::vector<uint8_t>& track) {
  // The header is 88 bytes, zero except for the tag and the first track's offset and length. The
  // offset is 88 because the track is appended right behind the header: a track of 100 bytes gives
  // a pack of 188 bytes with 88 at byte 8 and 100 at byte 12.
  std::vector<uint8_t> pack(88, 0);
  std::memcpy(pack.data(), "MPAK", 4);
  writeInt32(pack.data() + 8, 88);
  writeInt32(pack.data() + 12, static_cast<int32_t>(track.size()));
  pack.insert(pack.end(), track.begin(), track.end());
  return pack;
}

// The slot block inside a player file, found as an outside editor finds it; nullptr if none.
uint8_t* slotBlockOf(std::vector<uint8_t>& file) {
  // The block is taken to begin at the first occurrence of the DAT slot's tag, and callers add
  // slotOffset(id) to the result. The pointer leads into the vector's own storage, so tests can
  // edit a player through it, but it dies with the vector or when the vector reallocates.
  const std::string first = slotTag(SlotId::DAT);
  return static_cast<uint8_t*>(memmem(file.data(), file.size(), first.data(), first.size()));
}

// Each test gets a fresh folder. Inputs and dumps go directly into root_, while packed players go
// into its out folder, so an empty out folder shows that a refused run left neither a player nor a
// temporary file there.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_ / "out");
  }

  // Packs into a copy of the blank player unless the caller names another template.
  RunResult pack(const fs::path& toml, const fs::path& output,
                 const std::string& player = kBlankPlayer) {
    return runPack({toml.string(), "-o", output.string(), "--player", player});
  }

  // Members are initialised in the order of their declaration, so scratch_ has to stay above
  // root_, which takes its path from it.
  test::TemporaryFolder scratch_{"pack-test"};
  const fs::path root_ = scratch_.path();
};

// Covers the accepted forms side by side: switches as true or as a number, colours as "#RRGGBB" or
// as an integer, text inline or from a file, assets plain or packed, and keys in both camelCase
// and snake_case. The second velq3db.record is empty on purpose, so that the third must land two
// strides in and not directly after the first. Length keys are left out so that the packer has to
// fill them in.
constexpr char kFullDemo[] = R"(
[velqdat]
starfieldEnabled = true
musicEnabled = 1
textScrollersEnabled = 7

[velqscr]
screenWidth = 800
screenHeight = 600
clearColour = "#102030"
transparentColour = 16711935
title = "Brontavel"

[velqsta]
speed = 0.1
picture = "star.bmp"

[velqcop]
base_colour = -1
scroll_speed = -0.25
sub_block_tag = "REF"

[[velqtxt.block]]
kind = 1
text = "HELLO ^S5 WORLD"

[[velqtxt.block]]
kind = 2
text = { file = "scroll.txt" }

[velqrgi]
scheduleLength = -1
stepUnits = 25

[[velqrgi.entry]]
layer_type = 0

[[velqrgi.entry]]
layer_type = 1
on = true

[[velqrgi.entry]]
layer_type = 2
on = true
start_step = 12
end_step = 40

[velqmus]
song_number = 1
data = "music.mod"

[velqlg0]
x = -1
data = { file = "logo.bmp", packed = true }

[velqpge]
speed = 0.5
text = { file = "pages.txt" }

[[velq3db.record]]
picture = "star.bmp"

[[velq3db.record]]

[[velq3db.record]]
picture = { file = "logo.bmp", packed = true }

[velqvec]
description_text = "foreign.velq"

[velq3do]
description_text = { file = "bobs.txt", packed = true }

[velqspc]
library = "spectrum.dll"

[velqmdl]
image = "player.dll"

[velqfin]
version = "v0.1.0"
)";

// Bytes a field must hold after packing kFullDemo: slot, payload offset, 32-bit value.
struct StoredInt {
  SlotId slot;
  // Counted from the first byte after the slot's tag, which is where payload() points.
  size_t offset;
  int32_t value;
};

// Packs the full demo, checks the stored bytes at fixed offsets, dumps the result, packs the dump
// and compares the slots of both players. The fixed offsets matter because a round trip alone
// would also pass if packing and dumping shared the same misplacement.
TEST_F(PackTest, FieldsLandAtTheirPayloadOffsetsAndDumpPacksBackByteIdentical) {
  // A black picture ends in zero bytes that belong to it.
  const std::vector<uint8_t> star = smallBmp(0), logo = smallBmp(0x804020);
  // 0xC9 followed by a space is not valid UTF-8. The slot must later hold the very same byte, so a
  // text file is taken as single bytes, unlike a string inside the TOML.
  const std::string scroll = "CAF\xC9 ^P1\r\nEND";
  // The CR LF pairs and the closing control byte must come through unchanged as well.
  const std::string pages = "PAGE ONE\r\n@ALT\r\n\x01";
  // A single repeated letter packs far below 3000 bytes, so the length field checked below can
  // tell the unpacked size from the stored one.
  const std::string bobs(3000, 'B');
  writeFile(root_ / "star.bmp", star);
  writeFile(root_ / "logo.bmp", logo);
  writeText(root_ / "scroll.txt", scroll);
  writeText(root_ / "pages.txt", pages);
  writeText(root_ / "bobs.txt", bobs);
  // A packed block of another packer: stored as it is, and dumped raw.
  fs::copy_file(BRONTAVEL_FIXTURES_DIR "/brieflz/text-l5.velq", root_ / "foreign.velq");
  fs::copy_file(kSpectrumLibrary, root_ / "spectrum.dll");
  fs::copy_file(kPlayerLibrary, root_ / "player.dll");
  fs::copy_file(kModule, root_ / "music.mod");
  writeText(root_ / "demo.toml", kFullDemo);

  const RunResult first = pack(root_ / "demo.toml", root_ / "out" / "first");
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  // The output has to be a program its owner can start, not merely a file with the right bytes.
  EXPECT_NE(fs::status(root_ / "out" / "first").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  std::vector<uint8_t> built = test::ReadFileBytes((root_ / "out" / "first").string());
  const uint8_t* block = slotBlockOf(built);
  ASSERT_NE(block, nullptr);
  // Skips the slot's tag. The pointers lead into built, which therefore must not be resized while
  // they are in use.
  auto payload = [&](SlotId id) { return block + slotOffset(id) + kSlotTagSize; };

  // Entries of an array lie at base + index * stride: start_step of the third velqrgi entry is at
  // 16 + 16 * 2 + 8 = 56, and the second text block starts at 5120. "#102030" is stored with red
  // in the lowest byte, giving 0x302010. The lengths of assets packed here are their unpacked
  // sizes, 3000 for bobs.txt, while foreign.velq, already packed and stored as it is, counts with
  // its file size.
  const StoredInt expected[] = {
      {SlotId::DAT, 0, 1},
      {SlotId::DAT, 24, 1},
      {SlotId::DAT, 36, 7},
      {SlotId::SCR, 8, 800},
      {SlotId::SCR, 12, 600},
      {SlotId::SCR, 32, 0x10 + 0x20 * 256 + 0x30 * 65536},
      {SlotId::SCR, 36, 0xFF00FF},
      {SlotId::COP, 16, -1},
      {SlotId::TXT, 0, 1},
      {SlotId::TXT, 5120, 2},
      {SlotId::RGI, 0, -1},
      {SlotId::RGI, 4, 25},
      {SlotId::RGI, 16 + 16 * 1, 1},
      {SlotId::RGI, 16 + 16 * 1 + 4, 1},
      {SlotId::RGI, 16 + 16 * 2 + 8, 12},
      {SlotId::RGI, 16 + 16 * 2 + 12, 40},
      {SlotId::LG0, 8, -1},
      {SlotId::MUS, 0, 1},
      // Length fields follow their assets when the TOML leaves them out.
      {SlotId::MUS, 4, static_cast<int32_t>(fs::file_size(root_ / "music.mod"))},
      {SlotId::LG0, 44, static_cast<int32_t>(logo.size())},
      {SlotId::VEC, 44, static_cast<int32_t>(fs::file_size(root_ / "foreign.velq"))},
      {SlotId::Bobs3DO, 36, static_cast<int32_t>(bobs.size())},
  };
  // Non-fatal checks let one run report every field that is off, each with its slot and offset.
  for (const StoredInt& field : expected) {
    EXPECT_EQ(readInt32(payload(field.slot) + field.offset), field.value)
        << kSlotTable[static_cast<int>(field.slot)].kind << " +" << field.offset;
  }
  // Exact comparison is intended: 0.1 from the TOML must be rounded to the same single-precision
  // value as 0.1f, and -0.25 has an exact binary form.
  EXPECT_EQ(readFloat(payload(SlotId::STA) + 12), 0.1f);
  EXPECT_EQ(readFloat(payload(SlotId::COP) + 24), -0.25f);
  EXPECT_EQ(readText(payload(SlotId::SCR) + 48, 20), "Brontavel");
  // A block is 5120 bytes with its text from byte 16 on, which leaves 5120 - 16 = 5104 bytes for
  // the text.
  EXPECT_EQ(readText(payload(SlotId::TXT) + 16, 5104), "HELLO ^S5 WORLD");
  EXPECT_EQ(readText(payload(SlotId::TXT) + 5120 + 16, 5104), scroll);
  EXPECT_EQ(readText(payload(SlotId::PGE) + 48, 10240), pages);
  // The comparison covers the full file size, so a picture whose trailing zeros were dropped and
  // replaced by other bytes would show up.
  EXPECT_EQ(std::memcmp(payload(SlotId::STA) + 32, star.data(), star.size()), 0);
  EXPECT_EQ(std::memcmp(payload(SlotId::Bobs3DB) + 0, star.data(), star.size()), 0);
  // Packed data unpacks to the asset.
  const uint8_t* packedLogo = payload(SlotId::Bobs3DB) + 2 * 10240;
  // A packed field starts with a four-byte prefix, then the unpacked size at byte 4, then the
  // packed stream at byte 8. Prefix and size are fatal checks because the unpacking below relies
  // on both.
  ASSERT_EQ(std::memcmp(packedLogo, kProductPrefix, 4), 0);
  ASSERT_EQ(readInt32(packedLogo + 4), static_cast<int32_t>(logo.size()));
  // The buffer has four bytes more than the picture needs, and the result is only required to
  // reach the picture's size. The resize below cuts the spare bytes off before the comparison.
  std::vector<uint8_t> unpacked(logo.size() + 4);
  EXPECT_GE(UnpackBlock(packedLogo + 8, 10240 - 8, unpacked.data(), unpacked.size(),
                        static_cast<uint32_t>(logo.size())),
            logo.size());
  unpacked.resize(logo.size());
  EXPECT_EQ(unpacked, logo);

  const RunResult dump = runPack({"--dump", (root_ / "out" / "first").string(),
                                  (root_ / "dump").string()});
  ASSERT_EQ(dump.exitCode, 0) << dump.errors;
  const std::vector<uint8_t> dumpedToml = test::ReadFileBytes((root_ / "dump" / "demo.toml").string());
  const std::string toml(dumpedToml.begin(), dumpedToml.end());
  // The dump has to remember which assets were packed; otherwise packing it again would store them
  // plain and the slots would differ.
  EXPECT_NE(toml.find("packed = true"), std::string::npos);
  EXPECT_EQ(toml.find("payload_file"), std::string::npos) << "every slot dumps field by field";

  const RunResult second = pack(root_ / "dump" / "demo.toml", root_ / "out" / "second");
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  std::vector<uint8_t> rebuilt = test::ReadFileBytes((root_ / "out" / "second").string());
  const uint8_t* rebuiltBlock = slotBlockOf(rebuilt);
  ASSERT_NE(rebuiltBlock, nullptr);
  // All slots are compared, tags included, also those the demo never mentions. Going slot by slot
  // lets a failure name the slot. Equal bytes here also require that packing the same asset twice
  // gives the same stream.
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    EXPECT_EQ(std::memcmp(block + slotOffset(id), rebuiltBlock + slotOffset(id), slotSize(id)), 0)
        << "slot " << kSlotTable[i].kind << " differs after the round trip";
  }
}

// A player whose slots hold bytes no field form gives back (text after a NUL) still dumps
// and packs back to the same slots.
TEST_F(PackTest, DumpKeepsSlotsThatNoFieldFormReproduces) {
  std::vector<uint8_t> player = test::ReadFileBytes(kBlankPlayer);
  uint8_t* block = slotBlockOf(player);
  ASSERT_NE(block, nullptr);
  // The title sits 48 bytes into the payload of the SCR slot.
  uint8_t* title = block + slotOffset(SlotId::SCR) + kSlotTagSize + 48;
  // The explicit length of 5 carries the copy past the NUL. Read as text the field is just "AB",
  // so a dump by field would lose "CD".
  std::memcpy(title, "AB\0CD", 5);
  writeFile(root_ / "odd", player);

  ASSERT_EQ(runPack({"--dump", (root_ / "odd").string(), (root_ / "dump").string()}).exitCode, 0);
  const RunResult packed = pack(root_ / "dump" / "demo.toml", root_ / "out" / "again");
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  // The whole file can be compared, not just its slots: the dump is packed into the same blank
  // player that the edited copy was made from.
  EXPECT_EQ(test::ReadFileBytes((root_ / "out" / "again").string()), player);
}

// Any value the player can use of an integer, colour or switch field, and any finite float,
// comes back from the dump as a TOML value, not as a whole-payload file.
TEST_F(PackTest, EveryScalarValueDumpsFieldByField) {
  std::vector<uint8_t> player = test::ReadFileBytes(kBlankPlayer);
  uint8_t* block = slotBlockOf(player);
  ASSERT_NE(block, nullptr);
  // A fixed seed makes a failure repeatable.
  std::mt19937 generator(11);
  // Values that printing and parsing tend to lose: the sign of zero, the smallest subnormal, both
  // ends of the finite range, and a fraction without an exact binary form.
  const float special[] = {-0.0f, 1e-45f, 3.4028235e38f, -3.4028235e38f, 0.1f};
  // Counts float fields across all calls of fill, so the special values are handed out once each,
  // in order, before random ones take over.
  size_t floats = 0;
  auto fill = [&](std::span<const SlotField> fields, uint8_t* base) {
    for (const SlotField& field : fields) {
      uint8_t* at = base + field.offset;
      if (field.kind == FieldKind::Float) {
        // Once the special values are used up, NAN serves as the start value that makes the loop
        // below draw at least once.
        float value = floats < std::size(special) ? special[floats] : NAN;
        ++floats;
        // Random bit patterns reach subnormals and extreme exponents that a uniform range would
        // hardly hit. Patterns that are infinite or not a number are drawn again, since the packer
        // refuses them.
        while (!std::isfinite(value))
          value = std::bit_cast<float>(static_cast<uint32_t>(generator()));
        writeFloat(at, value);
      } else if (field.kind != FieldKind::Text && field.kind != FieldKind::Data) {
        // The number of values in an inclusive range: 1..8192 gives 8192, the remainder is
        // 0..8191, and adding the minimum leads back to 1..8192. The count is kept in 64 bits
        // because a full 32-bit range has 2^32 values, which would wrap to zero in 32 bits and
        // make the remainder a division by zero.
        const uint64_t span = static_cast<uint64_t>(field.range.max - field.range.min) + 1;
        writeInt32(at, static_cast<int32_t>(field.range.min + static_cast<int64_t>(
                                                                  generator() % span)));
      }
    }
  };
  for (SlotId id : {SlotId::DAT, SlotId::SCR, SlotId::RGI, SlotId::R3D}) {
    const SlotLayout& layout = LayoutOf(id);
    uint8_t* payload = block + slotOffset(id) + kSlotTagSize;
    fill(layout.fields, payload);
    // Fields inside an array have offsets relative to their own element, so each element gets its
    // own base address.
    for (const SlotArray& array : layout.arrays) {
      for (uint32_t i = 0; i < array.count; ++i) {
        fill(array.fields, payload + array.offset + i * array.stride);
      }
    }
  }
  writeFile(root_ / "random", player);

  ASSERT_EQ(runPack({"--dump", (root_ / "random").string(), (root_ / "dump").string()}).exitCode,
            0);
  const std::vector<uint8_t> dumped = test::ReadFileBytes((root_ / "dump" / "demo.toml").string());
  EXPECT_EQ(std::string(dumped.begin(), dumped.end()).find("payload_file"), std::string::npos);
  const RunResult packed = pack(root_ / "dump" / "demo.toml", root_ / "out" / "again");
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  // Comparing bytes and not values also catches a lost minus sign on zero, since -0.0f == 0.0f.
  EXPECT_EQ(test::ReadFileBytes((root_ / "out" / "again").string()), player);
}

// A player holding values the player cannot use dumps them as they are; packing the dump
// names each of them.
TEST_F(PackTest, DumpShowsValuesOutOfRangeAndPackingRefusesThem) {
  std::vector<uint8_t> player = test::ReadFileBytes(kBlankPlayer);
  uint8_t* block = slotBlockOf(player);
  ASSERT_NE(block, nullptr);
  // Slots works on the block in place, so the new width is in player when the file is written
  // below.
  Slots slots(block);
  slots.setInt32(SCRFields::screenWidth, 99999);
  writeFile(root_ / "wide", player);

  ASSERT_EQ(runPack({"--dump", (root_ / "wide").string(), (root_ / "dump").string()}).exitCode, 0);
  const std::vector<uint8_t> dumped = test::ReadFileBytes((root_ / "dump" / "demo.toml").string());
  // The leading newline ties the match to the start of a line, and the trailing "  #" requires a
  // remark after the value. The key comes out in snake_case.
  EXPECT_NE(std::string(dumped.begin(), dumped.end()).find("\nscreen_width = 99999  #"),
            std::string::npos);
  const RunResult packed = pack(root_ / "dump" / "demo.toml", root_ / "out" / "again");
  // Dumping succeeded with the same value: the range is enforced on the way in, not on the way
  // out.
  EXPECT_EQ(packed.exitCode, 2);
  EXPECT_NE(packed.errors.find("velqscr.screen_width: 99999 is outside 1..8192"), std::string::npos)
      << packed.errors;
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

struct BadInput {
  const char* name;
  const char* toml;
  // A std::string and not a plain pointer, because one message is put together at run time from
  // the size of the player library.
  std::string message;  // part of what stderr must say
};

// The asset files are written once and shared by all cases; only demo.toml is rewritten for each.
TEST_F(PackTest, BadInputIsRefusedWithAClearMessageAndNoOutput) {
  writeFile(root_ / "good.bmp", smallBmp(0xFF0000));
  writeFile(root_ / "noise.bin", randomBytes(20000));
  // Used twice: as a picture that does not decode and as a library without an MZ header.
  writeText(root_ / "bad.png", "not a picture at all");
  // Font pictures of the wrong size: too narrow (as a newcomer drew one), and 320 wide but
  // with a partial row of cells.
  writeFile(root_ / "font292.png", EncodePng(Surface(292, 102)));
  // 50 is no whole number of rows for any cell size tried: 32 + 18, 3 * 16 + 2 and 6 * 8 + 2.
  writeFile(root_ / "font320x50.png", EncodePng(Surface(320, 50)));
  // Headers claiming 5000 x 5000 pixels, over the decoders' cap.
  std::vector<uint8_t> huge = smallBmp(0xFF0000);
  // In a BMP the width is at byte 18 and the height at byte 22. Only the header grows, the pixels
  // stay those of a 16 x 8 picture, and 5000 * 5000 = 25000000 is above the cap of 16777216.
  writeInt32(huge.data() + 18, 5000);
  writeInt32(huge.data() + 22, 5000);
  writeFile(root_ / "huge.bmp", huge);
  // The bytes 88 13 are 0x1388 = 5000 in little-endian order. The length 14 is given because the
  // string contains NULs, at which it would otherwise end.
  writeText(root_ / "huge.gif", std::string("GIF89a\x88\x13\x88\x13\0\0\0;", 14));
  fs::copy_file(kSpectrumLibrary, root_ / "spectrum.dll");
  fs::copy_file(kPlayerLibrary, root_ / "player.dll");
  // The spectrum library with one imported name changed: a function nobody provides.
  std::vector<uint8_t> renamed = test::ReadFileBytes(kSpectrumLibrary);
  const std::string import = "GetLatestSamples";
  void* at = memmem(renamed.data(), renamed.size(), import.data(), import.size());
  ASSERT_NE(at, nullptr);
  // Replacing one letter keeps the name's length, so nothing else in the image moves. The name
  // becomes GetLatestSampleZ.
  static_cast<char*>(at)[import.size() - 1] = 'Z';
  // Without a fresh CheckSum the library could be refused as damaged before its imports are looked
  // at.
  Reseal(renamed);
  writeFile(root_ / "renamed.dll", renamed);
  // The player library with its headers intact and zeros after them: its entry point would
  // run over zeros.
  std::vector<uint8_t> cut = test::ReadFileBytes(kPlayerLibrary);
  // The CheckSum is left as linked, yet the expected message is "cut short", so that finding has
  // to be reported ahead of a CheckSum mismatch.
  std::fill(cut.begin() + 1024, cut.end(), 0);
  writeFile(root_ / "cut.dll", cut);
  // The player library with one bit of its code flipped, its CheckSum as linked.
  std::vector<uint8_t> damaged = test::ReadFileBytes(kPlayerLibrary);
  // The section's raw offset is a position in the file, so this changes a code byte on disk.
  // Reseal must not be called here, as the stale CheckSum is what gives the damage away.
  damaged[test::SectionRawData(damaged, ".text").offset + 100] ^= 0x20;
  writeFile(root_ / "damaged.dll", damaged);
  writeFile(root_ / "pack.mpak", musicPackOf(smallBmp(0xFF0000)));

  const BadInput cases[] = {
      {"unknown table", "[velqscr]\n[velqxyz]\n", "demo.toml:2: unknown table [velqxyz]"},
      {"unknown key", "[velqscr]\nscreenWidth = 640\nscreenDepth = 32\n",
       "demo.toml:3: unknown key 'screenDepth' in velqscr"},
      {"unknown key in a block", "[[velqtxt.block]]\nkind = 1\nfont = 2\n",
       "demo.toml:3: unknown key 'font' in velqtxt.block[0]"},
      {"unknown key in a data table", "[velqbak]\npicture = { file = \"good.bmp\", zip = true }\n",
       "demo.toml:2: unknown key 'zip' in velqbak.picture"},
      {"syntax error", "[velqscr]\nscreenWidth = = 1\n", "demo.toml:2:"},
      {"integer given a string", "[velqscr]\nscreenWidth = \"wide\"\n",
       "velqscr.screenWidth: must be an integer, not a string"},
      {"float given a boolean", "[velqsta]\nspeed = true\n",
       "velqsta.speed: must be a float, not a boolean"},
      {"switch given a float", "[velqdat]\nfadeEnabled = 0.5\n",
       "velqdat.fadeEnabled: must be a switch"},
      {"slot not a table", "velqdat = 1\n", "velqdat: must be a table, not an integer"},
      {"block not an array of tables", "[velqtxt]\nblock = 3\n",
       "velqtxt.block: must be an array of tables"},
      {"integer outside 32 bits", "[velqscr]\nscreenWidth = 3000000000\n",
       "velqscr.screenWidth: 3000000000 is outside its 32-bit field"},
      {"float outside single precision", "[velqsta]\nspeed = 1e39\n",
       "outside its single-precision field"},
      {"colour not #RRGGBB", "[velqscr]\nclearColour = \"#12345\"\n",
       "\"#12345\" is not a colour of the form \"#RRGGBB\""},
      {"too many blocks",
       "[[velqsin.block]]\n[[velqsin.block]]\n[[velqsin.block]]\n",
       "velqsin.block: 3 entries, the slot holds 2"},
      {"text too long", "[velqscr]\ntitle = \"abcdefghijklmnopqrst\"\n",
       "velqscr.title: text too long: 20 bytes, its field holds 19 and a NUL"},
      {"text beyond single bytes", "[velqscr]\ntitle = \"\xE2\x82\xAC\"\n",
       "velqscr.title: '\xE2\x82\xAC' (U+20AC) at line 1, column 1 of the text is outside the single-byte set"},
      {"text beyond single bytes after others",
       "[[velqtxt.block]]\ntext = \"\"\"\nA \xC3\xA9t\xC3\xA9\n10 \xE2\x82\xAC\"\"\"\n",
       "demo.toml:2: velqtxt.block[0].text: '\xE2\x82\xAC' (U+20AC) at line 2, column 4 of the text"},
      {"text beyond the basic plane", "[velqscr]\ntitle = \"ok \xF0\x9F\x98\x80\"\n",
       "'\xF0\x9F\x98\x80' (U+1F600) at line 1, column 4 of the text"},
      {"missing asset", "[velqbak]\npicture = \"missing.png\"\n",
       "velqbak.picture: asset "},
      {"missing text file", "[velqpge]\ntext = { file = \"missing.txt\" }\n",
       "missing.txt: no such file"},
      {"asset too large unpacked", "[velqvec]\ndescription_text = \"noise.bin\"\n",
       "'noise.bin' is 20000 bytes, the field holds 10240 and even packed it is "},
      {"asset too large packed",
       "[velqvec]\ndescription_text = { file = \"noise.bin\", packed = true }\n",
       "'noise.bin' does not fit even packed: "},
      {"library too large for its field", "[velqspc]\nlibrary = \"player.dll\"\n",
       "velqspc.library: 'player.dll' is " + std::to_string(fs::file_size(kPlayerLibrary)) +
           " bytes, the field holds 3072"},
      {"library given packed",
       "[velqmdl]\nimage = { file = \"player.dll\", packed = true }\n",
       "velqmdl.image: the player maps this library where it lies and never unpacks it"},
      {"picture that does not decode", "[velqf08]\npicture = \"bad.png\"\n",
       "velqf08.picture: 'bad.png' is not a picture that decodes"},
      {"font picture too narrow", "[velqf16]\npicture = \"font292.png\"\n",
       "velqf16.picture: 'font292.png' is 292 x 102 pixels; a font of 16-pixel cells is 320 wide (20 cells a "
       "row) and a whole number of 16-pixel rows high: 320 x 80 holds characters 32 to 127"},
      {"font picture with a partial row", "[velqf32]\npicture = \"font320x50.png\"\n",
       "velqf32.picture: 'font320x50.png' is 320 x 50 pixels; a font of 32-pixel cells is 320 wide (10 cells "
       "a row) and a whole number of 32-pixel rows high: 320 x 320 holds characters 32 to 127"},
      {"8-pixel font of the 16-pixel size", "[velqf08]\npicture = \"font320x50.png\"\n",
       "velqf08.picture: 'font320x50.png' is 320 x 50 pixels; a font of 8-pixel cells is 320 wide (40 cells a "
       "row) and a whole number of 8-pixel rows high: 320 x 24 holds"},
      {"BMP over the pixel cap", "[velqf08]\npicture = \"huge.bmp\"\n",
       "velqf08.picture: 'huge.bmp' is 5000 x 5000 pixels, more than a picture may have (16777216 pixels"},
      {"GIF over the pixel cap", "[velqf08]\npicture = \"huge.gif\"\n",
       "velqf08.picture: 'huge.gif' is 5000 x 5000 pixels, more than a picture may have"},
      {"library in a whole payload", "[velqmdl]\npayload_file = \"spectrum.dll\"\n",
       "velqmdl.payload_file: 'spectrum.dll' holds a library that lacks the export VELQ_Play"},
      {"library that does not map", "[velqmdl]\nimage = \"bad.png\"\n",
       "velqmdl.image: 'bad.png' is not a DLL image (no MZ header)"},
      {"library cut short after its headers", "[velqmdl]\nimage = \"cut.dll\"\n",
       "velqmdl.image: 'cut.dll' is cut short"},
      {"library damaged in its code", "[velqmdl]\nimage = \"damaged.dll\"\n",
       "velqmdl.image: 'damaged.dll' is damaged: its CheckSum is 0x"},
      {"damaged library in a whole payload", "[velqmdl]\npayload_file = \"damaged.dll\"\n",
       "velqmdl.payload_file: 'damaged.dll' holds a library that is damaged: its CheckSum is 0x"},
      {"player library without its exports", "[velqmdl]\nimage = \"spectrum.dll\"\n",
       "'spectrum.dll' lacks the export VELQ_Play"},
      {"spectrum library without its export", "[velqspc]\nlibrary = \"renamed.dll\"\n",
       "imports GetLatestSampleZ of VELQAUD.dll, which the system libraries lack"},
      {"size above what the player opens", "[velqscr]\nscreen_width = 99999\n",
       "demo.toml:2: velqscr.screen_width: 99999 is outside 1..8192"},
      {"size below one, in the earlier spelling", "[velqscr]\nscreenHeight = -5\n",
       "velqscr.screenHeight: -5 is outside 1..8192"},
      {"layer type beyond the last", "[[velqrgi.entry]]\nlayer_type = 33\n",
       "velqrgi.entry[0].layer_type: 33 is outside 0..20"},
      {"colour outside 24 bits", "[velqscr]\nclear_colour = -5\n",
       "velqscr.clear_colour: -5 is outside #000000..#FFFFFF"},
      {"colour below its one negative value", "[velqcop]\nbase_colour = -2\n",
       "velqcop.base_colour: -2 is outside -1 or #000000..#FFFFFF"},
      {"float not a number", "[velqr3d]\nspin_x = nan\n",
       "velqr3d.spin_x: must be a finite number"},
      {"float infinite", "[velqsta]\nspeed = -inf\n", "velqsta.speed: must be a finite number"},
      {"key in both spellings", "[velqscr]\nscreenWidth = 640\nscreen_width = 640\n",
       "velqscr.screen_width: is given twice (as 'screen_width' and its earlier spelling "
       "'screenWidth')"},
      {"picture as the music", "[velqmus]\ndata = \"good.bmp\"\n",
       "velqmus.data: 'good.bmp' is no music the player reads"},
      {"music pack with a track that is no module", "[velqmus]\ndata = \"pack.mpak\"\n",
       "'pack.mpak' is a music pack whose track 0 is no module the player reads"},
  };
  for (const BadInput& bad : cases) {
    // Adds the case's name to any failure in this round, which the shared lines below could not
    // tell apart.
    SCOPED_TRACE(bad.name);
    writeText(root_ / "demo.toml", bad.toml);
    const RunResult result = pack(root_ / "demo.toml", root_ / "out" / "demo");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find(bad.message), std::string::npos) << result.errors;
    // The out folder is not cleared between cases, so a file left by one case makes the later ones
    // fail here too; the first failure is the one to look at.
    EXPECT_TRUE(fs::is_empty(root_ / "out")) << "output or temporary file left behind";
  }
}

// A SID tune whose header sends the decoder far past its end is refused with one message
// naming the file, the key and the field, as the music and as a music pack's track.
TEST_F(PackTest, SidTuneWhoseDataLiesPastItsEndIsRefusedWithOneMessage) {
  // 0xFFFF is the largest value the 16-bit field can hold. Both offsets lie far behind the end of
  // the tune.
  for (uint16_t offset : {0xF000, 0xFFFF}) {
    const std::vector<uint8_t> tune = test::PsidWithDataOffset(offset);
    writeFile(root_ / "tune.sid", tune);
    writeFile(root_ / "tunes.mpak", musicPackOf(tune));
    const std::string field = std::string("a PSID tune whose data offset is ") +
                              (offset == 0xF000 ? "0xF000" : "0xFFFF") + ", not 0x7C";
    const std::pair<const char*, std::string> cases[] = {
        {"[velqmus]\ndata = \"tune.sid\"\n", "demo.toml:2: velqmus.data: 'tune.sid' is " + field},
        {"[velqmus]\ndata = \"tunes.mpak\"\n",
         "demo.toml:2: velqmus.data: 'tunes.mpak' is a music pack whose track 0 is " + field},
    };
    for (const auto& [toml, message] : cases) {
      SCOPED_TRACE(message);
      writeText(root_ / "demo.toml", toml);
      const RunResult result = pack(root_ / "demo.toml", root_ / "out" / "demo");
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
      // One newline in the error output means one line: the refusal may not be followed by a
      // second complaint about the same tune.
      EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
      EXPECT_TRUE(fs::is_empty(root_ / "out"));
    }
  }
}

// A library linked without a CheckSum is stored with the one its linker would have written,
// as a key of its slot and as the slot's whole payload; damage to it is then found.
TEST_F(PackTest, LibraryWithoutACheckSumIsStoredWithOne) {
  const std::vector<uint8_t> linked = test::ReadFileBytes(kPlayerLibrary);
  std::vector<uint8_t> unsealed = linked;
  // A CheckSum of zero counts as none given, in contrast to one that is present but does not
  // match.
  writeInt32(unsealed.data() + test::CheckSumOffset(unsealed), 0);
  writeFile(root_ / "unsealed.dll", unsealed);
  // The two ways into the slot take the library under different keys, and both have to add the
  // CheckSum.
  for (const char* toml : {"[velqmdl]\nimage = \"unsealed.dll\"\n",
                           "[velqmdl]\npayload_file = \"unsealed.dll\"\n"}) {
    SCOPED_TRACE(toml);
    writeText(root_ / "demo.toml", toml);
    const RunResult result = pack(root_ / "demo.toml", root_ / "out" / "demo");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<uint8_t> built = test::ReadFileBytes((root_ / "out" / "demo").string());
    const uint8_t* block = slotBlockOf(built);
    ASSERT_NE(block, nullptr);
    // The same address is read in both rounds, so the image has to start at the same place
    // whichever key stored it.
    const uint8_t* image = block + slotOffset(SlotId::MDL) + kSlotTagSize + MDLFields::image.offset;
    // Equality with the linked file shows two things at once: the computed CheckSum is the one the
    // linker wrote, and no other byte of the library was changed.
    EXPECT_EQ(std::vector<uint8_t>(image, image + linked.size()), linked);
  }
}

TEST_F(PackTest, TemplateWithoutItsSlotsIsRefused) {
  // The TOML is valid, so the refusal can only come from the player file.
  writeText(root_ / "demo.toml", "[velqscr]\nscreenWidth = 640\n");
  writeText(root_ / "not-a-player", "just some text");
  std::vector<uint8_t> twice = test::ReadFileBytes(kBlankPlayer);
  // The copy is needed because a vector may not insert a range of its own elements: growing it
  // would invalidate the iterators being read.
  const std::vector<uint8_t> again = twice;
  twice.insert(twice.end(), again.begin(), again.end());
  writeFile(root_ / "twice", twice);

  // The tag has to occur exactly once. With none there is nowhere to write, and with two it is
  // open which block is meant.
  const std::pair<std::string, std::string> players[] = {
      {"not-a-player", "occurs 0 times"},
      {"twice", "occurs 2 times"},
  };
  for (const auto& [player, message] : players) {
    SCOPED_TRACE(player);
    const RunResult result = pack(root_ / "demo.toml", root_ / "out" / "demo", (root_ / player).string());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("not a player file: the slot tag"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
    EXPECT_TRUE(fs::is_empty(root_ / "out"));
    // Dumping applies the same check to its input and must refuse before it creates the target
    // folder.
    const RunResult dump = runPack({"--dump", (root_ / player).string(), (root_ / "out" / "dump").string()});
    EXPECT_EQ(dump.exitCode, 2);
    EXPECT_FALSE(fs::exists(root_ / "out" / "dump"));
  }
}

}  // namespace
}  // namespace brontavel
