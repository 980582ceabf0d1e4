// What a packed demo would not show: the pack names it in one warning line per fault and
// still writes the player, or with --strict writes nothing and exits with 2. Also the
// "did you mean" of unknown tables and keys, and the ranges of every field with one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/slot_fields.h"
#include "core/slot_file.h"
#include "core/slot_layout.h"
#include "core/slots.h"
#include "core/unpack.h"
#include "platform/fields.h"
#include "platform/picture.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// The default demo's assets the cases name.
const char* const kAssets[] = {"font08.png", "font16.png", "font32.png", "plane.png",
                               "music.mod", "player.dll"};

// Googletest builds a new fixture object for each test, so every test starts with its own folder.
// Within one test, repeated pack() calls share that folder: each rewrites demo.toml and names the
// same output path, so a player left by an earlier call is still there after a later one is
// refused. Tests that check whether the player exists have to allow for this.
class PackWarnings : public ::testing::Test {
 protected:
  // The descriptions name their pictures, music and library by bare file name, so copies are laid
  // beside demo.toml. These copy_file overloads throw when a source is missing or the target
  // exists, so a broken setup fails here rather than as a puzzling pack error.
  void SetUp() override {
    for (const char* asset : kAssets) {
      fs::copy_file(std::string(test::kDemoFolder) + asset, folder_.path() / asset);
    }
    // These three are the pictures with transparent pixels that the alpha cases use: one RGBA, one
    // palette PNG and one GIF.
    for (const char* picture : {"ellipse-rgba.png", "window-palette.png", "window-index.gif"})
      fs::copy_file(std::string(BRONTAVEL_FIXTURES_DIR "/alpha/") + picture, folder_.path() / picture);
  }

  // Packs the description; the warnings as "table.key" of each warning line.
  test::ProgramResult pack(const std::string& toml, std::vector<std::string> extra = {}) {
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before the program is started. Binary mode keeps each "\n" a single byte on Windows
    // as well.
    std::ofstream(folder_.file("demo.toml"), std::ios::binary) << toml;
    std::vector<std::string> arguments = {folder_.file("demo.toml"), "-o", output(), "--player",
                                          test::kBlankPlayer};
    // Extra switches such as --strict go after the fixed arguments; an empty list leaves the plain
    // run, in which warnings do not change the exit code.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return test::RunProgram(test::kPackProgram, arguments);
  }

  // The path is the same for every call in a test, so a case that expects a fresh player, or none,
  // removes the old one first.
  std::string output() const { return folder_.file("player"); }

  // Returns the keys in the order they were printed, with repeats kept, so comparing with an
  // expected list also catches a reordered, doubled or extra warning. Lines marked "error:" and
  // notes without "warning:" do not match. For example, "brontavel-pack: warning:
  // velqrgi.entry[0].on: ..." yields "velqrgi.entry[0].on": the key's character class has no
  // colon, so it stops there.
  static std::vector<std::string> warnedKeys(const std::string& errors) {
    std::vector<std::string> keys;
    const std::regex line(R"(brontavel-pack: warning: ([a-z0-9_.\[\]]+): .+)");
    // The iterator keeps a pointer to the regex and its matches point into the text, so both must
    // outlive the loop; that is why the regex is a named variable. Each push_back copies the key
    // out, so the result depends on neither.
    for (std::sregex_iterator it(errors.begin(), errors.end(), line), end; it != end; ++it) {
      keys.push_back((*it)[1]);
    }
    return keys;
  }

  test::TemporaryFolder folder_{"pack-warnings"};
};

// A schedule with one entry on for each layer type given.
std::string scheduled(std::initializer_list<int> layerTypes) {
  // The text opens the table [velqrgi], so any bare key appended after it would land in that
  // table. Callers therefore put it last or follow it with another table header. scheduled({9, 0})
  // gives entry = [{ layer_type = 9, on = true },{ layer_type = 0, on = true },]; TOML allows the
  // trailing comma.
  std::string toml = "[velqrgi]\nentry = [";
  for (int type : layerTypes) toml += "{ layer_type = " + std::to_string(type) + ", on = true },";
  return toml + "]\n";
}

// Each case is a whole description paired with the exact list of keys expected, empty when nothing
// should be warned of. Many come in pairs, one with the fault and one with it mended, so a check
// that always warns fails as surely as one that never does.
TEST_F(PackWarnings, EachFaultIsOneWarningNamingItsTableAndKey) {
  struct Case {
    const char* name;
    std::string toml;
    std::vector<std::string> warned;
  };
  const std::string music = "[velqmus]\ndata = \"music.mod\"\n";
  const std::string library = "[velqmdl]\nimage = \"player.dll\"\n";
  // Some expectations rest on order or on counting once. scheduled({9, 0, 0}) has three entries
  // but two warnings: type 9 at entry[0] and type 0 at entry[1], with its repeat at entry[2]
  // silent. The scrollers expect velqf32 before velqf08, so the order is not by font size, and
  // velqf16 is absent because that case supplies it. A bar colour of -1 counts as set, unlike a
  // missing one.
  const Case cases[] = {
      {"an empty demo", "", {}},
      {"a switch and its entry", "[velqdat]\nstarfield_enabled = true\n" + scheduled({3}), {}},
      {"a switch without an entry", "[velqdat]\nstarfield_enabled = true\n",
       {"velqdat.starfield_enabled"}},
      {"a switch whose entry is not on",
       "[velqdat]\nstarfield_enabled = true\n[velqrgi]\nentry = [{ layer_type = 3 }]\n",
       {"velqdat.starfield_enabled"}},
      {"an entry whose switch is off, warned at its first entry", scheduled({9, 0, 0}),
       {"velqrgi.entry[0].on", "velqrgi.entry[1].on"}},
      {"border bars without a border",
       "[velqdat]\nborder_bars_enabled = true\n[velqras]\ncolour = \"#3060FF\"\n" + scheduled({4}),
       {"velqscr.border_percent"}},
      {"border bars with a border",
       "[velqdat]\nborder_bars_enabled = true\n[velqscr]\nborder_percent = 10\n"
       "[velqras]\ncolour = \"#3060FF\"\n" + scheduled({4}),
       {}},
      {"border bars without a colour",
       "[velqdat]\nborder_bars_enabled = true\n[velqscr]\nborder_percent = 10\n" + scheduled({4}),
       {"velqras.colour"}},
      {"border bars of the picture's strips",
       "[velqdat]\nborder_bars_enabled = true\n[velqscr]\nborder_percent = 10\n"
       "[velqras]\ncolour = -1\n" + scheduled({4}),
       {}},
      {"moving bars without a colour", "[velqdat]\nmoving_bars_enabled = true\n" + scheduled({2}),
       {"velqcop.colour"}},
      {"moving bars with a colour",
       "[velqdat]\nmoving_bars_enabled = true\n[velqcop]\ncolour = \"#FF8000\"\n" + scheduled({2}),
       {}},
      {"music without the player library", "[velqdat]\nmusic_enabled = true\n" + music,
       {"velqmdl.image"}},
      {"music without music", "[velqdat]\nmusic_enabled = true\n" + library, {"velqmus.data"}},
      {"music with both", "[velqdat]\nmusic_enabled = true\n" + music + library, {}},
      {"scrollers without their fonts, kind 0 builds none",
       "[velqdat]\ntext_scrollers_enabled = true\n" + scheduled({10}) +
           "[[velqtxt.block]]\nkind = 3\n[[velqtxt.block]]\nkind = 0\n"
           "[[velqtxt.block]]\nkind = 7\n[[velqtxt.block]]\nkind = 5\n"
           "[velqf16]\npicture = \"font16.png\"\n",
       {"velqf32.picture", "velqf08.picture"}},
      {"the sine scrollers without theirs",
       "[velqdat]\nsine_scroller1_enabled = true\nsine_scroller2_enabled = true\n" +
           scheduled({11, 12}),
       {"velqf16.picture", "velqf32.picture"}},
      {"text pages without theirs",
       "[velqdat]\ntext_pages_enabled = true\n[velqpge]\nfont_size = 1\n" + scheduled({13}),
       {"velqf16.picture"}},
      {"zoom text with its font",
       "[velqdat]\nzoom_text_enabled = true\n[velqzin]\nfont_size = 2\n"
       "[velqf32]\npicture = \"font32.png\"\n" + scheduled({18}),
       {}},
      {"a logo without its picture", "[velqdat]\nlogo_enabled = true\n" + scheduled({9}),
       {"velqlg0.data"}},
      {"a background and a mask without theirs",
       "[velqdat]\nbackground_enabled = true\nmask_enabled = true\n" + scheduled({1, 14}),
       {"velqbak.picture", "velqmsk.picture"}},
      {"the analyser without its library",
       "[velqdat]\nspectrum_display = true\n" + music + library + scheduled({15}),
       {"velqspc.library"}},
      {"a dot object of a shape that is none",
       "[velqdat]\ndot_object_enabled = true\n[velqt3d]\nshape_name = \"cilinder\"\n" +
           scheduled({5}),
       {"velqt3d.shape_name"}},
      {"a dot object of a shape",
       "[velqdat]\ndot_object_enabled = true\n[velqt3d]\nshape_name = \"3dstars\"\n" +
           scheduled({5}),
       {}},
      {"picture stars without a picture",
       "[velqdat]\nstarfield_enabled = true\n[velqsta]\nuse_picture = true\n" + scheduled({3}),
       {"velqsta.picture"}},
      {"a logo with its picture",
       "[velqdat]\nlogo_enabled = true\n[velqlg0]\ndata = \"plane.png\"\n" + scheduled({9}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the player written by the case before would satisfy the existence check below
    // even if this run wrote nothing.
    fs::remove(output());
    const test::ProgramResult result = pack(c.toml);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(fs::exists(output()));
    // Compares the whole list, not just membership, and prints the program's own text on a
    // mismatch.
    EXPECT_EQ(warnedKeys(result.errors), c.warned) << result.errors;
  }
}

// Undoes the packed form of a field. The unpacked length is the 32-bit integer at offset 4 and the
// packed data starts at offset 8, so the block must hold at least those 8 bytes and a length that
// is not negative. The first four bytes are not looked at.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& block) {
  const int32_t length = readInt32(block.data() + 4);
  // The buffer is four bytes larger than the data, and UnpackBlock is told both that capacity and
  // the true length; the extra bytes are cut off again before returning.
  std::vector<uint8_t> bytes(static_cast<size_t>(length) + 4);
  UnpackBlock(block.data() + 8, block.size() - 8, bytes.data(), bytes.size(), static_cast<uint32_t>(length));
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

// The player draws pictures without their alpha. Where the slot keys a colour, the pack gives
// the transparent pixels that colour (the slot's, or black, the sprite's own); where it keys
// none, it warns. Opaque pixels keep theirs, and a picture without alpha is stored as given.
TEST_F(PackWarnings, TransparentPixelsTakeTheSlotsTransparentColourOrAreWarnedOf) {
  // Yellow is the ellipse's opaque centre. White is what its transparent pixels hold when the slot
  // keys no colour and they are stored unchanged.
  const uint32_t kYellow = 0xFFDC00, kWhite = 0xFFFFFF;
  // A case expects either a note, when the pixels are recoloured, or a warning, when they are not.
  // The last number is a pixel as 0xRRGGBB. A colour given as an integer has red in its lowest
  // byte, so transparent_colour = 1 is expected as 0x010000, while "#FF00FF" reads the same either
  // way round.
  const struct {
    const char* name;
    std::string toml;
    DataField field;
    const char* note;      // part of the note, or empty for none
    std::vector<std::string> warned;
    uint32_t transparent;  // what the transparent pixels hold in the player
  } cases[] = {
      {"a logo with its own colour",
       "[velqlg0]\ndata = \"ellipse-rgba.png\"\ntransparent_colour = \"#FF00FF\"\n", LG0Fields::data,
       "velqlg0.data: its 772 transparent pixels are given the transparent colour #FF00FF (velqlg0.transparent_colour)",
       {}, 0xFF00FF},
      {"a logo packed, keyed black", "[velqlg0]\ndata = { file = \"ellipse-rgba.png\", packed = true }\n",
       LG0Fields::data, "the transparent colour #000000 (velqlg0.transparent_colour is 0: black)", {}, 0},
      {"a mask keyed by the screen's colour",
       "[velqmsk]\npicture = \"window-palette.png\"\n[velqscr]\ntransparent_colour = \"#00FF00\"\n",
       MSKFields::picture, "velqmsk.picture: its 40 transparent pixels are given the transparent colour #00FF00", {},
       0x00FF00},
      {"a GIF background keyed by the screen's colour",
       "[velqbak]\npicture = \"window-index.gif\"\n[velqscr]\ntransparent_colour = \"#00FF00\"\n",
       BAKFields::picture, "velqbak.picture: its 40 transparent pixels are given the transparent colour #00FF00", {},
       0x00FF00},
      {"a texture whose slot keys none", "[velqr3d]\ntexture_picture = \"ellipse-rgba.png\"\n",
       R3DFields::texturePicture, "", {"velqr3d.texture_picture"}, kWhite},
      {"a texture keyed", "[velqr3d]\ntexture_picture = \"ellipse-rgba.png\"\ntransparent_colour = 1\n",
       R3DFields::texturePicture, "velqr3d.texture_picture: its 772", {}, 0x010000},
      {"a band picture in a slot without a colour", "[velqc64]\npicture = \"ellipse-rgba.png\"\n",
       C64Fields::picture, "", {"velqc64.picture"}, kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ProgramResult result = pack(c.toml);
    // Stops at a failed run, because the player file read below would then be the one left by the
    // previous case.
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(warnedKeys(result.errors), c.warned) << result.errors;
    // Notes start with the table name straight after the program's name, while warnings have
    // "warning:" in between, so this counts notes alone: one where the case names a note, none
    // where its text is empty.
    EXPECT_EQ(test::LinesStartingWith(result.errors, "brontavel-pack: velq"), *c.note ? 1 : 0) << result.errors;
    // For a case without a note this searches for the empty string, which is found at position 0
    // and passes; the count above is what proves that no note was printed.
    EXPECT_NE(result.errors.find(c.note), std::string::npos) << result.errors;
    std::string error;
    std::vector<uint8_t> block = ReadSlotBlockFromFile(output(), error);
    ASSERT_FALSE(block.empty()) << error;
    // The pointer leads into block, which must stay alive and unchanged while it is used.
    const uint8_t* field = Slots(block.data()).data(c.field);
    // Copies the field at its full width, so whatever follows the picture in the field goes to the
    // decoder too.
    std::vector<uint8_t> stored(field, field + c.field.width);
    // The description's own text decides whether to unpack: only the case with packed = true
    // contains the word.
    if (std::string(c.toml).find("packed") != std::string::npos) stored = Unpacked(stored);
    Surface picture;
    ASSERT_TRUE(DecodePicture(stored.data(), stored.size(), picture));
    // The ellipse is opaque in the middle, the mask's window transparent; their corners the other.
    const bool window = c.toml.find("window") != std::string::npos;
    // Pixel 0 is the top left corner. In the window pictures it is opaque blue and must stay so;
    // in the ellipse it is transparent and must hold the expected colour.
    EXPECT_EQ(picture.pixels[0], window ? 0x0000FF : c.transparent);
    // The middle pixel, with rows stored one after another: half the height in full rows, then
    // half a row. It checks the opposite kind of pixel from the corner, so a recolouring that
    // touched everything or nothing would fail one of the two.
    EXPECT_EQ(picture.pixels[picture.width * (picture.height / 2) + picture.width / 2],
              window ? c.transparent : kYellow);
  }
  // Opaque pictures are stored byte for byte.
  pack("[velqlg0]\ndata = \"plane.png\"\n");
  std::string error;
  std::vector<uint8_t> block = ReadSlotBlockFromFile(output(), error);
  const std::vector<uint8_t> plane = test::ReadFileBytes(folder_.file("plane.png"));
  const uint8_t* logo = Slots(block.data()).data(LG0Fields::data);
  // Compares as many bytes as the file has and ignores the rest of the field, which may be wider
  // than the picture.
  EXPECT_TRUE(std::equal(plane.begin(), plane.end(), logo));
}

// The first demo of a newcomer, written from the format page alone: every fault that kept
// its frames in one colour is named, and --strict refuses it.
TEST_F(PackWarnings, FirstTryGetsTheWarningsItDeserves) {
  std::ifstream file(BRONTAVEL_FIXTURES_DIR "/first_try/demo.toml", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. If the fixture could not be opened the text would be empty, which packs without
  // warnings, so the key list below would fail rather than pass unnoticed.
  const std::string toml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const test::ProgramResult result = pack(toml);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // Seven keys, the same seven that the strict run below counts in its closing message.
  EXPECT_EQ(warnedKeys(result.errors),
            (std::vector<std::string>{"velqdat.starfield_enabled", "velqdat.border_bars_enabled",
                                      "velqdat.logo_enabled", "velqdat.text_scrollers_enabled",
                                      "velqscr.border_percent", "velqmdl.image",
                                      "velqf16.picture"}))
      << result.errors;
  // The advice must carry the layer type to add, 3 for the starfield, so that it can be pasted
  // into the description.
  EXPECT_NE(result.errors.find("velqdat.starfield_enabled: is on, but no schedule entry draws "
                               "it: add { layer_type = 3, on = true } to velqrgi.entry"),
            std::string::npos)
      << result.errors;

  // The run above wrote a player; it has to go before the strict run can be shown to write none.
  fs::remove(output());
  const test::ProgramResult strict = pack(toml, {"--strict"});
  EXPECT_EQ(strict.exitCode, 2);
  // Under --strict the fault is printed as "error:" instead of "warning:", which warnedKeys would
  // skip, so the text is searched directly.
  EXPECT_NE(strict.errors.find("brontavel-pack: error: velqf16.picture: is empty, but "
                               "velqtxt.block[0] (kind 2) draws with the 16-pixel font"),
            std::string::npos)
      << strict.errors;
  EXPECT_NE(strict.errors.find("7 warnings with --strict: nothing written"), std::string::npos)
      << strict.errors;
  EXPECT_FALSE(fs::exists(output()));

  // The other side of --strict: a description with nothing to warn of still packs with exit code
  // 0, and prints nothing to the error output.
  const test::ProgramResult clean = pack("", {"--strict"});
  EXPECT_EQ(clean.exitCode, 0) << clean.errors;
  EXPECT_EQ(clean.errors, "");
}

// Unlike a warning, an unknown name refuses the pack even without --strict, hence exit code 2
// throughout.
TEST_F(PackWarnings, UnknownTablesAndKeysGetTheNearestName) {
  struct Case {
    std::string toml, message;
  };
  // The first four cases are near misses and must get a suggestion; a key inside an array is
  // reported with its record, as in velqtxt.block[0]. "brightness" resembles nothing in its table,
  // and the newline ending its expected message proves that no suggestion follows. An unknown
  // table with no near name gets the list of slot tables instead.
  const Case cases[] = {
      {"[velqsta]\nstar_cont = 5\n",
       "demo.toml:2: unknown key 'star_cont' in velqsta; did you mean 'star_count'?"},
      {"[velqsa]\n", "demo.toml:1: unknown table [velqsa]; did you mean 'velqsta'?"},
      {"[[velqtxt.blok]]\n", "unknown key 'blok' in velqtxt; did you mean 'block'?"},
      {"[[velqtxt.block]]\ncolor_speed = 1\n",
       "unknown key 'color_speed' in velqtxt.block[0]; did you mean 'colour_speed'?"},
      {"[velqscr]\nbrightness = 5\n", "unknown key 'brightness' in velqscr\n"},
      {"[nothing]\n", "unknown table [nothing]: slot tables are named velqdat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    const test::ProgramResult result = pack(c.toml);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
}

// Every field with a range takes both of its bounds and refuses one beyond either, naming
// the file, line, key and range; the first try's runaway values are among them.
TEST_F(PackWarnings, EveryRangedFieldTakesItsBoundsAndRefusesBeyondThem) {
  // A field needs two spellings: the header that opens its table in the description, and the
  // indexed name that messages use. Both are built once here and serve the two loops below.
  struct Ranged {
    std::string table;  // "[velqscr]" or "[[velqtxt.block]]"
    std::string name;   // as messages name it: velqtxt.block[0].kind
    const SlotField* field;
  };
  std::vector<Ranged> fields;
  // Walks the layout tables themselves, so a field added there is tested without touching this
  // file. Fields are gathered table by table, plain ones before those of arrays, and the grouping
  // below relies on fields of one header being adjacent. Array fields are named with [0] because
  // each description built here has a single record.
  for (const SlotLayout& layout : kSlotLayouts) {
    const std::string table = TableName(layout.id);
    for (const SlotField& field : layout.fields) {
      fields.push_back({"[" + table + "]", table + "." + std::string(field.key), &field});
    }
    for (const SlotArray& array : layout.arrays) {
      const std::string records = table + "." + std::string(array.key);
      for (const SlotField& field : array.fields) {
        fields.push_back({"[[" + records + "]]", records + "[0]." + std::string(field.key),
                          &field});
      }
    }
  }
  // A field that accepts every 32-bit value has no bound to step over.
  std::erase_if(fields, [](const Ranged& r) { return r.field->range == kAnyInt32; });
  // Keeps the loops below from passing on an empty or badly shortened list.
  ASSERT_GT(fields.size(), 100u);
  // All fields go into one description per bound, so two runs cover every accepted value. Such a
  // demo may well be warned of, which is why only the exit code is checked.
  for (const bool largest : {false, true}) {
    SCOPED_TRACE(largest ? "every field at its largest" : "every field at its smallest");
    std::string toml, table;
    for (const Ranged& r : fields) {
      // Writes a header only when the table changes, and remembers it in the same expression.
      // Repeating [table] would be a TOML error, and repeating [[table.array]] would start a
      // second record.
      if (r.table != table) toml += (table = r.table) + "\n";
      const ValueRange& range = r.field->range;
      toml += std::string(r.field->key) + " = " + std::to_string(largest ? range.max : range.min) +
              "\n";
    }
    const test::ProgramResult result = pack(toml);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
  }
  for (const Ranged& r : fields) {
    const ValueRange& range = r.field->range;
    // For a range of 0..9 these are -1 and 10. Both are held in 64 bits so that they can be
    // compared with the 32-bit limits.
    for (const int64_t beyond : {range.min - 1, range.max + 1}) {
      // This drops only the side that leaves 32 bits: for a range of 0..2147483647, -1 is still
      // tried and 2147483648 is not.
      if (beyond < INT32_MIN || beyond > INT32_MAX) continue;  // refused as no 32-bit value
      SCOPED_TRACE(r.name + " = " + std::to_string(beyond));
      const test::ProgramResult result =
          pack(r.table + "\n" + std::string(r.field->key) + " = " + std::to_string(beyond) + "\n");
      EXPECT_EQ(result.exitCode, 2);
      // Messages for colour fields give the limit as a colour, not as a pair of numbers, so they
      // are searched for a different text.
      const std::string bounds = r.field->kind == FieldKind::Colour
                                     ? std::string("#FFFFFF")
                                     : std::to_string(range.min) + ".." + std::to_string(range.max);
      EXPECT_NE(result.errors.find("demo.toml:2: " + r.name + ": " + std::to_string(beyond) +
                                   " is outside "),
                std::string::npos)
          << result.errors;
      EXPECT_NE(result.errors.find(bounds), std::string::npos) << result.errors;
    }
  }
}

// The runaway values of a first try, each refused with its range.
TEST_F(PackWarnings, RunawayValuesAreRefused) {
  struct Case {
    std::string toml, message;
  };
  // The ranges are written out here, whereas the test above reads them from the layout tables and
  // would follow a changed bound without complaint. Changing one of these ranges means changing
  // its case too.
  const Case cases[] = {
      {"[[velqtxt.block]]\nkind = 99\n", "velqtxt.block[0].kind: 99 is outside 0..9"},
      {"[velqscr]\nborder_percent = 500\n", "velqscr.border_percent: 500 is outside 0..50"},
      {"[velqscr]\nframe_rate = -5\n", "velqscr.frame_rate: -5 is outside 0..1000"},
      {"[velqscr]\nframe_rate = 2147483647\n",
       "velqscr.frame_rate: 2147483647 is outside 0..1000"},
      {"[velqscr]\nquit_key = 99999\n", "velqscr.quit_key: 99999 is outside 0..255"},
      {"[velqsta]\nstar_count = -5\n", "velqsta.star_count: -5 is outside 0..1000000"},
      {"[velqfgl]\nopacity = 300\n", "velqfgl.opacity: 300 is outside 0..255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    const test::ProgramResult result = pack(c.toml);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("demo.toml:2: " + c.message), std::string::npos)
        << result.errors;
    // No removal is needed first: every run in this test must be refused, so a player found here
    // was written by one of them.
    EXPECT_FALSE(fs::exists(output()));
  }
}

}  // namespace
}  // namespace brontavel
