// Save keeps the author's file: on the default demo, the showcase and a demo written by hand
// in a layout of its own, a few edits and a save change exactly the edited values, in place,
// and nothing else (comments, order, blank lines, asset names, the folder's files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "studio_demo.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readText(const fs::path& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path.string());
  return std::string(bytes.begin(), bytes.end());
}

std::set<std::string> filesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Tabs, indented keys and headers, a quoted key, a literal string, a hex number, an inline
// array, a key without spaces round '=' and no newline at the end.
constexpr char kHandWritten[] = "# A demo written by hand, in a layout of its own.\n"
                                "\n"
                                "\t[velqdat]   # the switches\n"
                                "  starfield_enabled   =   true     # spaced out\n"
                                "\tmusic_enabled = true\n"
                                "text_scrollers_enabled = false\n"
                                "\n"
                                "[velqsta]\n"
                                "star_count = 0x200   # hex\n"
                                "\"speed\" = 0.25\n"
                                "mode = 2\n"
                                "[velqmus]\n"
                                "data = 'music.mod'\n"
                                "song_number = 1\n"
                                "[velqmdl]\n"
                                "image=\"player.dll\"\n"
                                "\n"
                                "[velqrgi]\n"
                                "schedule_length = -1\n"
                                "step_units = 25\n"
                                "entry = [ { layer_type = 3, on = true, start_step = 0, end_step = 0 } ]\n"
                                "\n"
                                "[velqscr]\n"
                                "screen_width = 640\n"
                                "screen_height = 480";

struct SaveCase {
  const char* name;
  const char* folder;
  const char* text;  // the demo.toml written over the folder's; null: the folder's own
  std::vector<studio::KeyEdit> edits;
  // What the saved file holds: the original with each of these pieces (found once) replaced.
  std::vector<std::pair<std::string, std::string>> replaced;
};

const std::vector<SaveCase> kCases = {
    {"default demo", test::kDemoFolder, nullptr,
     {{"velqsta", "speed", 0.35},
      {"velqscr", "border_percent", 5},
      {"velqrgi", "entry[3].start_step", 4},
      {"velqtxt", "block[1].text", "  TWO LINES\nOF \"TEXT\""}},  // wrapped before
     {{"speed = 0.1\n", "speed = 0.35\n"},
      {"border_percent = 0\n", "border_percent = 5\n"},
      {"{ layer_type = 3, on = true, start_step = 0,", "{ layer_type = 3, on = true, start_step = 4,"},
      {"\"\"\"\\\n          ^S1BRONTAVEL CREW 2026  ^P2*  A STARFIELD OF 1825 STARS IN SEVEN LAYERS  *  \\\n"
       "A PLANE SPINNING ABOUT ALL THREE AXES  *  SCROLLERS, SINE WAVES AND ZOOMING PAGES  *  \\\n"
       "A TRACKER TUNE OF BASS, CHORDS, LEAD AND DRUMS  *  ALL OF IT CARRIED INSIDE ONE PROGRAM  *  \\\n"
       "^S2LEFT MOUSE BUTTON: QUIT  *  BACKSPACE: SCREENSHOT  ^S1        \"\"\"",
       "\"\"\"\n  TWO LINES\nOF \"TEXT\\\"\"\"\""}}},
    {"showcase", test::kShowcaseFolder, nullptr,
     {{"velqscr", "border_percent", 12},
      {"velqsin", "block[0].text", "A NEW TEXT FOR THE SINE SCROLLER ... "},
      {"velqrgi", "entry[3].start_step", 42}},
     {{"border_percent = 10\n", "border_percent = 12\n"},
      {"STARS BOUNCE, A LENS LOOKS CLOSER AND A FRAME HOLDS IT ALL ... \\\n"
       "GREETINGS TO EVERY DEMO LOVER OUT THERE ... \"\"\"",
       "A NEW TEXT FOR THE SINE SCROLLER ... \"\"\""},
      {"{ layer_type = 3, on = true, start_step = 40,", "{ layer_type = 3, on = true, start_step = 42,"}}},
    {"hand-written demo", test::kDemoFolder, kHandWritten,
     {{"velqsta", "star_count", 768},
      {"velqsta", "speed", 0.5},
      {"velqsta", "rotate_x", true},
      {"velqdat", "starfield_enabled", false},
      {"velqrgi", "entry[0].on", false},
      {"velqrgi", "entry[1].layer_type", 4},
      {"velqf08", "picture", "font08.png"},
      {"velqdat", "text_scrollers_enabled", nullptr}},
     {{"star_count = 0x200 ", "star_count = 0x300 "},
      {"\"speed\" = 0.25\nmode = 2\n", "\"speed\" = 0.5\nmode = 2\nrotate_x = true\n"},
      {"starfield_enabled   =   true ", "starfield_enabled   =   false "},
      {"text_scrollers_enabled = false\n", ""},
      {"{ layer_type = 3, on = true, start_step = 0, end_step = 0 } ]",
       "{ layer_type = 3, on = false, start_step = 0, end_step = 0 }, { layer_type = 4 } ]"},
      {"screen_height = 480", "screen_height = 480\n\n[velqf08]\npicture = \"font08.png\"\n"}}},
};

TEST(StudioSave, ChangesOnlyTheEditedValuesInPlace) {
  for (const SaveCase& testCase : kCases) {
    SCOPED_TRACE(testCase.name);
    test::TemporaryFolder scratch{"studio-save"};
    const fs::path folder = scratch.path() / "demo";
    fs::create_directory(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(testCase.folder)) {
      fs::copy(entry.path(), folder / entry.path().filename());
    }
    if (testCase.text) std::ofstream(folder / "demo.toml", std::ios::binary) << testCase.text;
    const std::string original = readText(folder / "demo.toml");
    const std::set<std::string> files = filesOf(folder);

    studio::StudioDemo demo((folder / "demo.toml").string());
    const std::optional<studio::KeyMessage> refused = demo.set(testCase.edits);
    ASSERT_FALSE(refused) << refused->message;
    EXPECT_TRUE(demo.unsaved());
    demo.save();
    EXPECT_FALSE(demo.unsaved());

    std::string expected = original;
    for (const auto& [from, to] : testCase.replaced) {
      const size_t at = expected.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      ASSERT_EQ(expected.find(from, at + 1), std::string::npos) << from;
      expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(readText(folder / "demo.toml"), expected);
    EXPECT_EQ(filesOf(folder), files);
    // Read again, the saved file is the demo the studio had.
    EXPECT_EQ(studio::StudioDemo((folder / "demo.toml").string()).block(), demo.block());
  }
}

// A change made to the file on disk while the studio runs is taken in beside the page's
// edits; where both changed one key the page's value stays and the conflict is reported;
// a save then writes both into the file as it is on disk now.
TEST(StudioSave, TakesInWhatChangedOnDisk) {
  test::TemporaryFolder scratch{"studio-disk"};
  const fs::path folder = scratch.path() / "demo";
  fs::create_directory(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(test::kDemoFolder)) {
    fs::copy(entry.path(), folder / entry.path().filename());
  }
  const fs::path file = folder / "demo.toml";
  const std::string original = readText(file);
  const auto edited = [&](std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [from, to] : changes) text.replace(text.find(from), from.size(), to);
    return text;
  };

  studio::StudioDemo demo(file.string());
  EXPECT_FALSE(demo.followDisk());  // unchanged
  ASSERT_FALSE(demo.set({{"velqscr", "border_percent", 5}, {"velqsta", "layers", 3}}));
  std::ofstream(file, std::ios::binary)
      << edited(original, {{"# Moving bars", "# By hand: moving bars"},
                           {"speed = 0.1\n", "speed = 0.2\n"},
                           {"border_percent = 0\n", "border_percent = 8\n"}});
  EXPECT_TRUE(demo.changedOnDisk());
  const std::optional<studio::DiskChange> change = demo.followDisk();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->error, "");
  ASSERT_EQ(change->conflicts.size(), 1u);
  EXPECT_EQ(change->conflicts[0].table, "velqscr");
  EXPECT_EQ(change->conflicts[0].key, "border_percent");
  EXPECT_EQ(change->conflicts[0].page, 5);
  EXPECT_EQ(change->conflicts[0].disk, 8);
  const json tables = demo.tables();
  EXPECT_EQ(tables["velqsta"]["speed"], 0.2);
  EXPECT_EQ(tables["velqsta"]["layers"], 3);
  EXPECT_EQ(tables["velqscr"]["border_percent"], 5);

  // A file that does not parse is reported and nothing of it is taken.
  std::ofstream(file, std::ios::binary) << "[velqscr\n";
  const std::optional<studio::DiskChange> broken = demo.followDisk();
  ASSERT_TRUE(broken);
  EXPECT_NE(broken->error, "");
  EXPECT_FALSE(demo.changedOnDisk());  // not looked into again while it stays so
  EXPECT_EQ(demo.tables()["velqsta"]["speed"], 0.2);

  // Mended back, the report goes.
  std::ofstream(file, std::ios::binary)
      << edited(original, {{"# Moving bars", "# By hand: moving bars"},
                           {"speed = 0.1\n", "speed = 0.2\n"},
                           {"border_percent = 0\n", "border_percent = 8\n"}});
  EXPECT_TRUE(demo.changedOnDisk());
  const std::optional<studio::DiskChange> mended = demo.followDisk();
  ASSERT_TRUE(mended);
  EXPECT_EQ(mended->error, "");
  EXPECT_FALSE(demo.changedOnDisk());
  demo.save();
  EXPECT_EQ(readText(file), edited(original, {{"# Moving bars", "# By hand: moving bars"},
                                              {"speed = 0.1\n", "speed = 0.2\n"},
                                              {"layers = 7\n", "layers = 3\n"},
                                              {"border_percent = 0\n", "border_percent = 5\n"}}));
  EXPECT_FALSE(demo.unsaved());
}

}  // namespace
}  // namespace brontavel
