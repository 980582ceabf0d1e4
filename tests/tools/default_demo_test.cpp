// The default demo as the build packs it into src/brontavel: the blank template with the
// demo's slots, the settings the demo is made of, its assets, and texts that its fonts can show.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/slot_file.h"
#include "core/slots.h"
#include "effects/text/animated_pages.h"
#include "loop/effect_table.h"
#include "platform/fields.h"
#include "platform/picture.h"
#include "support/headless_run.h"
#include "support/programs.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

using test::kBlankPlayer;
using test::kDemoFolder;
using test::kPlayer;

// The built player is read once for all tests; they only read it.
class DefaultDemo : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the first test of the fixture. It only gathers data: if no
  // slot block is found, block_ stays empty and SetUp reports that for each test.
  static void SetUpTestSuite() {
    player_ = test::ReadFileBytes(kPlayer);
    const std::optional<size_t> start = FindSlotBlock(player_.data(), player_.size());
    // The copy starts at the offset found and has a fixed length, so block_ ends up either empty
    // or exactly kSlotBlockSize bytes long.
    if (start) block_.assign(player_.begin() + *start, player_.begin() + *start + kSlotBlockSize);
  }
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can index
  // into the block without checking its size again.
  void SetUp() override { ASSERT_EQ(block_.size(), kSlotBlockSize) << kPlayer << " holds no slot block"; }
  // Each call builds a new Slots on the shared bytes. The tests keep payload pointers after that
  // temporary is gone, so those pointers have to lead into block_, not into storage owned by the
  // Slots object.
  Slots slots() { return Slots(block_.data()); }
  const uint8_t* payload(SlotId id) { return slots().payload(id); }

  // Static because GoogleTest makes a new fixture object for each test; as ordinary members these
  // would be empty again every time.
  static inline std::vector<uint8_t> player_;
  static inline std::vector<uint8_t> block_;
};

// Packing writes only the slot block: everything else is the blank template's, whose slots
// hold nothing but their tags.
TEST_F(DefaultDemo, IsTheBlankPlayerWithTheDemoInItsSlots) {
  // Not const: the demo's block is copied into this buffer further down.
  std::vector<uint8_t> blank = test::ReadFileBytes(kBlankPlayer);
  ASSERT_EQ(blank.size(), player_.size());
  const std::optional<size_t> start = FindSlotBlock(blank.data(), blank.size());
  ASSERT_TRUE(start);
  // This has to come before the memcpy below, which overwrites these same slots with the demo's.
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    // Start of the block, plus the slot's place in it, plus its tag: the tag is left out because
    // it is not zero in a blank slot.
    const uint8_t* slot = blank.data() + *start + slotOffset(id) + kSlotTagSize;
    EXPECT_EQ(std::vector<uint8_t>(slot, slot + payloadCapacity(id)),
              std::vector<uint8_t>(payloadCapacity(id), 0))
        << "blank slot " << kSlotTable[i].kind;
  }
  // With the demo's block laid over it, the blank template must equal the player byte for byte.
  // That also proves the block sits at the same offset in both: a block shifted by even a few
  // bytes would fail the comparison.
  std::memcpy(blank.data() + *start, block_.data(), block_.size());
  EXPECT_TRUE(blank == player_) << "bytes outside the slot block differ";
}

TEST_F(DefaultDemo, CarriesTheDemosSettings) {
  // The offset counts bytes from the start of the slot's payload, after the tag; the name serves
  // only as the label of a failure.
  struct IntField {
    SlotId slot;
    size_t offset;
    int32_t value;
    const char* name;
  };
  // Where offsets jump by eight within a slot, as from STA 8 to 16 or COP 20 to 28, the four bytes
  // between hold a float that the second table checks. Colours are written one byte at a time,
  // lowest first: 155 + 155 * 256 + 180 * 65536 is 11836315, and 100 * 256 sets just the second
  // byte.
  const IntField ints[] = {
      {SlotId::DAT, 0, 1, "starfieldEnabled"},        {SlotId::DAT, 4, 1, "sineScroller1Enabled"},
      {SlotId::DAT, 8, 0, "sineScroller2Enabled"},    {SlotId::DAT, 12, 0, "borderBarsEnabled"},
      {SlotId::DAT, 16, 0, "movingBarsEnabled"},      {SlotId::DAT, 20, 0, "copperEnabled"},
      {SlotId::DAT, 24, 1, "musicEnabled"},           {SlotId::DAT, 28, 0, "logoEnabled"},
      {SlotId::DAT, 32, 0, "backgroundEnabled"},      {SlotId::DAT, 36, 1, "textScrollersEnabled"},
      {SlotId::DAT, 40, 0, "bobsEnabled"},            {SlotId::DAT, 44, 1, "textPagesEnabled"},
      {SlotId::DAT, 48, 0, "dotObjectEnabled"},       {SlotId::DAT, 52, 0, "vectorObjectEnabled"},
      {SlotId::DAT, 56, 0, "bouncingSpritesEnabled"}, {SlotId::DAT, 60, 0, "maskEnabled"},
      {SlotId::DAT, 64, 0, "spectrumDisplay"},        {SlotId::DAT, 68, 0, "skinEnabled"},
      {SlotId::DAT, 72, 1, "fadeEnabled"},            {SlotId::DAT, 76, 1, "texturedObjectEnabled"},
      {SlotId::DAT, 80, 0, "functionKeys"},           {SlotId::DAT, 84, 0, "reflectionEnabled"},
      {SlotId::DAT, 88, 0, "lensEnabled"},            {SlotId::DAT, 92, 0, "zoomTextEnabled"},
      {SlotId::DAT, 96, 0, "pictureBandEnabled"},
      {SlotId::SCR, 0, 0, "showSetup"},               {SlotId::SCR, 4, 0, "displayMode"},
      {SlotId::SCR, 8, 640, "screenWidth"},           {SlotId::SCR, 12, 480, "screenHeight"},
      {SlotId::SCR, 16, 0, "windowX"},                {SlotId::SCR, 20, 0, "windowY"},
      {SlotId::SCR, 24, 0, "borderPercent"},          {SlotId::SCR, 28, 1, "quitKey"},
      {SlotId::SCR, 32, 0, "clearColour"},            {SlotId::SCR, 36, 0, "transparentColour"},
      {SlotId::SCR, 40, 0, "nativeSurface"},          {SlotId::SCR, 44, 100, "frameRate"},
      {SlotId::STA, 0, 1825, "star count"},           {SlotId::STA, 4, 7, "star layers"},
      {SlotId::STA, 8, 2, "star mode"},               {SlotId::STA, 16, 1, "rotate X"},
      {SlotId::STA, 20, 1, "rotate Y"},               {SlotId::STA, 24, 1, "rotate Z"},
      {SlotId::STA, 28, 0, "star picture"},
      {SlotId::COP, 0, 1, "bar count"},               {SlotId::COP, 4, 1, "bar speed"},
      {SlotId::COP, 8, 256, "bar height"},            {SlotId::COP, 12, 155 + 155 * 256 + 180 * 65536, "bar colour"},
      {SlotId::COP, 16, 100 * 256, "copper base colour"}, {SlotId::COP, 20, 0, "table layout"},
      {SlotId::COP, 28, 220, "wave height"},          {SlotId::COP, 32, 1, "wave step"},
      {SlotId::COP, 36, 135, "shake width"},          {SlotId::COP, 40, 2, "shake step"},
      {SlotId::RGI, 0, -1, "scheduleLength"},         {SlotId::RGI, 4, 25, "stepUnits"},
      {SlotId::RGI, 8, 0, "infoOverlay"},             {SlotId::RGI, 12, 1, "fadeBetweenRounds"},
      {SlotId::MUS, 0, 1, "song number"},
      {SlotId::PGE, 8, 11, "pageMode"},               {SlotId::PGE, 12, 11, "alignment"},
      {SlotId::PGE, 16, 2, "lastLine"},               {SlotId::PGE, 20, 500, "holdTime"},
      {SlotId::PGE, 24, 2, "fontSize"},               {SlotId::PGE, 28, 1, "lastPage"},
      {SlotId::PGE, 36, 10, "alphaStep"},             {SlotId::PGE, 40, 81952, "startFlags"},
      {SlotId::PGE, 44, 36, "bottom"},
      {SlotId::R3D, 0, 2, "object type"},             {SlotId::R3D, 4, 1, "cull mode"},
      {SlotId::R3D, 8, 0, "texture key"},             {SlotId::R3D, 12, 1, "border viewport"},
      {SlotId::R3D, 16, 0, "fog start"},              {SlotId::R3D, 20, 0, "fog range"},
      {SlotId::SPC, 40, 0, "spectrum watch flag"},
  };
  // EXPECT rather than ASSERT, so one run names every setting that differs.
  for (const IntField& field : ints) {
    EXPECT_EQ(readInt32(payload(field.slot) + field.offset), field.value) << field.name;
  }

  struct FloatField {
    SlotId slot;
    size_t offset;
    float value;
    const char* name;
  };
  const FloatField floats[] = {
      {SlotId::STA, 12, 0.1f, "star speed"},  {SlotId::COP, 24, 0.2f, "copper scroll speed"},
      {SlotId::PGE, 32, 0.5f, "page speed"},
      {SlotId::R3D, 24, 0.0f, "X"},           {SlotId::R3D, 28, 1.5f, "Y"},
      {SlotId::R3D, 32, 8.5f, "Z"},           {SlotId::R3D, 36, 0.01f, "spin X"},
      {SlotId::R3D, 40, 0.015f, "spin Y"},    {SlotId::R3D, 44, 0.02f, "spin Z"},
      {SlotId::R3D, 48, 0.0f, "scroll U"},    {SlotId::R3D, 52, 0.0f, "scroll V"},
      {SlotId::R3D, 56, 0.0f, "texture turn"},
  };
  for (const FloatField& field : floats) {
    // Compared without a tolerance: the expected value is itself a 32-bit float, so 0.1f here is
    // the same rounded number that a packed 0.1 becomes.
    EXPECT_EQ(readFloat(payload(field.slot) + field.offset), field.value) << field.name;
  }

  const std::string title = readText(payload(SlotId::SCR) + 48, 20);
  EXPECT_FALSE(title.empty());
  EXPECT_NE(title.find("Brontavel"), std::string::npos) << "the title credits the makers";
  // regex_match has to cover the whole string, so text before or after the version fails. The
  // length check that follows narrows it to six digits in all: v10.20.30 passes, v1.2.3 does not.
  EXPECT_TRUE(std::regex_match(readText(payload(SlotId::FIN) + 0, 12), std::regex("v[0-9]+\\.[0-9]+\\.[0-9]+")));
  EXPECT_EQ(readText(payload(SlotId::FIN) + 0, 12).size(), 9u);
  EXPECT_EQ(readText(payload(SlotId::COP) + 48, 4), "REF");

  // The entries follow four leading integers, at byte 16, and take 16 bytes each: number, switch
  // and two integers that are zero here. Entry 3 therefore has its number at 64, its switch at 68
  // and the zeros at 72 and 76.
  for (int i = 0; i < 21; ++i) {
    // The second sine scroller (12) is switched off, so its entry is off as well: an entry
    // that draws nothing would only earn a warning.
    const bool on = i == 3 || i == 10 || i == 11 || i == 13 || i == 16;
    EXPECT_EQ(readInt32(payload(SlotId::RGI) + 16 + 16 * i), i) << "entry " << i;
    EXPECT_EQ(readInt32(payload(SlotId::RGI) + 20 + 16 * i), on ? 1 : 0) << "entry " << i;
    EXPECT_EQ(readInt32(payload(SlotId::RGI) + 24 + 16 * i), 0) << "entry " << i;
    EXPECT_EQ(readInt32(payload(SlotId::RGI) + 28 + 16 * i), 0) << "entry " << i;
  }
}

// The assets in the slots are the files the build made, and the pictures have the demo's sizes.
TEST_F(DefaultDemo, CarriesTheBuiltAssets) {
  // The offset skips the settings that stand before the file in the same slot, such as the song
  // number and length in the first eight bytes of MUS.
  struct Asset {
    SlotId slot;
    size_t offset;
    const char* file;
    int width, height;  // 0 for files that are not pictures
  };
  const Asset assets[] = {
      {SlotId::F08, 0, "font08.png", 320, 16},     {SlotId::F16, 0, "font16.png", 320, 48},
      {SlotId::F32, 0, "font32.png", 320, 192},    {SlotId::FXT, 0, "gradient.png", 640, 1},
      {SlotId::R3D, 72, "plane.png", 292, 102},    {SlotId::MUS, 8, "music.mod", 0, 0},
      {SlotId::MDL, 0, "player.dll", 0, 0},        {SlotId::SPC, 44, "spectrum.dll", 0, 0},
  };
  for (const Asset& asset : assets) {
    SCOPED_TRACE(asset.file);
    const std::vector<uint8_t> file = test::ReadFileBytes(std::string(kDemoFolder) + asset.file);
    // Needed because memcmp over zero bytes reports equality, so an empty file would pass
    // unnoticed.
    ASSERT_FALSE(file.empty());
    // Keeps the memcmp below inside the slot's payload.
    ASSERT_LE(asset.offset + file.size(), payloadCapacity(asset.slot));
    const uint8_t* data = payload(asset.slot) + asset.offset;
    EXPECT_EQ(std::memcmp(data, file.data(), file.size()), 0);
    if (asset.width > 0) {
      Surface picture;
      // Decodes the bytes in the slot, not the file's, and stops the test on failure because the
      // size checks need a picture.
      ASSERT_TRUE(DecodePicture(data, file.size(), picture));
      EXPECT_EQ(picture.width, asset.width);
      EXPECT_EQ(picture.height, asset.height);
    }
  }
  // The stored length is what tells the music from the rest of its slot; the next test hands it to
  // libopenmpt.
  EXPECT_EQ(readInt32(payload(SlotId::MUS) + 4),
            static_cast<int32_t>(test::ReadFileBytes(kDemoFolder + std::string("music.mod")).size()));
}

TEST_F(DefaultDemo, MusicIsAModuleOfAtLeastAMinute) {
  const int32_t length = readInt32(payload(SlotId::MUS) + 4);
  // Checked before the cast to size_t, which would turn a negative length into a huge one.
  ASSERT_GT(length, 0);
  openmpt_module* module = openmpt_module_create_from_memory2(
      payload(SlotId::MUS) + 8, static_cast<size_t>(length), nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr);
  ASSERT_NE(module, nullptr);
  // EXPECT, not ASSERT, from here on: an early return would skip the destroy call and leak the
  // module.
  EXPECT_GE(openmpt_module_get_duration_seconds(module), 60.0);
  EXPECT_EQ(openmpt_module_get_num_subsongs(module), 1);
  openmpt_module_destroy(module);
}

// Every character a text shows has a drawn glyph in the font it is shown in.
class FontCells {
 public:
  // The picture is decoded once here and kept, so that each character lookup only reads pixels.
  FontCells(const uint8_t* data, size_t size, int cell) : cell_(cell) {
    DecodePicture(data, size, picture_);
  }
  // The character's cell (after upper-casing) holds some non-black pixel.
  bool drawn(unsigned char c) const {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    // Cells run row by row across a 320-pixel sheet, starting with the space, code 32. For 'A',
    // code 65, in the 16-pixel font: index 33, 20 cells a row, so left is 208 and top is 16.
    const int index = c - 32, perRow = 320 / cell_;
    const int left = index % perRow * cell_, top = index / perRow * cell_;
    // Codes below 32 give a negative index, and codes past the last row would read below the
    // picture. A 320 by 192 sheet of 32-pixel cells holds 60 characters, codes 32 to 91.
    if (index < 0 || top + cell_ > picture_.height) return false;
    for (int y = top; y < top + cell_; ++y)
      for (int x = left; x < left + cell_; ++x)
        if (picture_.row(y)[x] != 0) return true;
    return false;
  }
  // The first character of text whose glyph is missing, or 0.
  char firstMissing(const std::string& text) const {
    // Spaces are let through because their cell may be blank, which drawn() would report as
    // missing. The cast keeps bytes above 127 from turning negative where char is signed.
    for (char c : text)
      if (c != ' ' && !drawn(static_cast<unsigned char>(c))) return c;
    return 0;
  }

 private:
  int cell_;
  Surface picture_;
};

// A scroll text without its control codes: "^R" and three more characters, "^" and two.
std::string ShownScrollText(const std::string& raw) {
  std::string shown;
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] == '^') {
      // The jump counts the caret itself, so "A^12B" comes out as "AB". The bounds test comes
      // first so that a caret at the very end reads nothing past the text; the jump then passes
      // the end and the loop stops.
      i += i + 1 < raw.size() && std::toupper(static_cast<unsigned char>(raw[i + 1])) == 'R' ? 4 : 3;
    } else {
      shown.push_back(raw[i++]);
    }
  }
  return shown;
}

TEST_F(DefaultDemo, TextsShowOnlyGlyphsTheirFontsHave) {
  // The order matters: the texts below pick a font by index, 0 for 8 pixels, 1 for 16 and 2 for
  // 32.
  const FontCells fonts[] = {{payload(SlotId::F08), payloadCapacity(SlotId::F08), 8},
                             {payload(SlotId::F16), payloadCapacity(SlotId::F16), 16},
                             {payload(SlotId::F32), payloadCapacity(SlotId::F32), 32}};
  int scrollers = 0;
  // Eight records of 5120 bytes, each 16 bytes of settings and 5104 of text; kind 0 marks one that
  // is not used.
  for (int k = 0; k < 8; ++k) {
    const uint8_t* block = payload(SlotId::TXT) + 5120 * k;
    const int kind = readInt32(block);
    if (kind == 0) continue;
    ++scrollers;
    // Fatal, because the kind selects the font below and a negative one would index outside the
    // array.
    ASSERT_TRUE(kind >= 1 && kind <= 9) << "scroller " << k;
    const std::string text = readText(block + 16, 5104);
    EXPECT_NE(text.find('^'), std::string::npos) << "scroller " << k << " has no control code";
    // Kinds repeat the three fonts in turn: kind 5 gives (5 - 1) % 3 = 1, the 16-pixel font.
    EXPECT_EQ(fonts[(kind - 1) % 3].firstMissing(ShownScrollText(text)), 0) << "scroller " << k;
  }
  // Without this count, a slot with no scrollers at all would pass the loop unchecked.
  EXPECT_EQ(scrollers, 2);

  const std::string sineText = readText(payload(SlotId::SIN) + 20, 5100);
  EXPECT_FALSE(sineText.empty());
  // No control codes are stripped here. A caret, code 94, lies beyond the 60 cells of the 320 by
  // 48 sheet and would be reported as missing.
  EXPECT_EQ(fonts[1].firstMissing(sineText), 0);

  // Two pages of three lines, each ending in CR LF, then byte 1; every line fits the screen.
  const std::string pages = readText(payload(SlotId::PGE) + 48, 10240);
  // Fatal, since back() on an empty string is undefined.
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back(), '\x01');
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = pages.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(pages.substr(from, end - from));
  }
  // After the loop, from stands just behind the last CR LF, where only the closing byte 1 may
  // remain.
  EXPECT_EQ(from, pages.size() - 1) << "text after the last line";
  // Fatal, because the column check below indexes all six lines.
  ASSERT_EQ(lines.size(), 6u);
  const int left = readInt32(payload(SlotId::PGE) + 0);
  bool alternative = false;
  for (const std::string& line : lines) {
    const size_t at = line.find('@');
    alternative |= at != std::string::npos;
    // An '@' separates a line's text from its alternative, and both must be drawable and fit:
    // "AB@CD" is checked as "AB" and "CD". Without one, substr takes the whole line and the second
    // part is empty, which passes.
    for (const std::string& part : {line.substr(0, at), at == std::string::npos ? "" : line.substr(at + 1)}) {
      EXPECT_EQ(fonts[2].firstMissing(part), 0) << part;
      // Each character takes 32 pixels, trailing spaces included, so from a left edge of 0 a part
      // may have at most 20.
      EXPECT_LE(left + 32 * static_cast<int>(part.size()), 640) << part;
    }
  }
  EXPECT_TRUE(alternative) << "no line carries an alternative";

  // The lines of a page drift into one band, so their letters must not share a column.
  for (size_t page = 0; page < 2; ++page) {
    // Gathers the letters of the page's lines so far, by column: "A  B" and then " C" leave "AC
    // B", and a third line with a letter in the first column would fail.
    std::string columns;
    for (size_t j = 0; j < 3; ++j) {
      // Only the text before the '@' counts; alternatives are not checked for shared columns.
      const std::string shown = lines[3 * page + j].substr(0, lines[3 * page + j].find('@'));
      if (columns.size() < shown.size()) columns.resize(shown.size(), ' ');
      for (size_t x = 0; x < shown.size(); ++x) {
        if (shown[x] == ' ') continue;
        EXPECT_EQ(columns[x], ' ') << "page " << page << " line " << j << " column " << x;
        columns[x] = shown[x];
      }
    }
  }
}

// Played headless, all three lines of the first page come up within its first half second.
TEST_F(DefaultDemo, FirstPageShowsAllItsLines) {
  test::SlotImage image;
  // The run gets its own copy of the slots, so the block shared with the other tests stays as it
  // was read.
  std::memcpy(image.data(), block_.data(), block_.size());
  test::HeadlessRun run;
  // Half a second at the 100 frames a second that the demo's settings ask for.
  run.frames = 50;
  size_t mostShown = 0;
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    const std::vector<PageLine>& lines = EffectState<AnimatedPages>(engine).lines;
    // The minimum keeps the range valid in frames where the effect holds fewer than three lines.
    const size_t shown = std::count_if(lines.begin(), lines.begin() + std::min<size_t>(3, lines.size()),
                                       [](const PageLine& line) { return line.alpha > 0; });
    // Keeps the highest count reached in a single frame. Three lines that showed one after
    // another, each gone before the next, would leave it at 1 and fail.
    mostShown = std::max(mostShown, shown);
  };
  test::RunHeadless(image, run);
  EXPECT_EQ(mostShown, 3u);
}

}  // namespace
}  // namespace brontavel
