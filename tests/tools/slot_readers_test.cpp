// The player reads its slots only through the slot layout: no source file under src/ reads a
// bare payload offset, and every field a reader names is one entry of the table and one key
// of the blank player's dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/slot_layout.h"
#include "support/demo_keys.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// Searches the text of the sources with regular expressions rather than running the code that
// reads the slots. Both tests start from sourceLines(), which turns the tree into lines with file
// and number. One leaves out the layout's own files and matches each line against the patterns of
// bareReads(). The other lets fieldsTheReadersName() resolve the names in use to a slot and key,
// then checks each against the layout found by layoutNamed() and against the blank dump. Both
// first demand a minimum number of finds, since an empty search would otherwise pass.
struct SourceLine {
  std::string file;  // relative to src/
  int number;
  std::string text;
};

const fs::path kSources = BRONTAVEL_SOURCE_DIR "/src";

// The table itself, its named places and the slot view may spell offsets out.
bool definesTheLayout(const std::string& file) {
  // Whole paths relative to src/ are compared, so a file of the same name in another folder is
  // still searched.
  return file == "core/slot_layout.h" || file == "core/slot_layout.cpp" ||
         file == "core/slot_fields.h" || file == "core/slots.h";
}

// Files come in the unspecified order of the directory walk, but the lines of one file stay
// together and in order, which fieldsTheReadersName() relies on.
std::vector<SourceLine> sourceLines(bool withLayout) {
  std::vector<SourceLine> lines;
  for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string file = fs::relative(entry.path(), kSources).string();
    if (!withLayout && definesTheLayout(file)) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) lines.push_back({file, number, text});
  }
  return lines;
}

// The ways a reader can reach a field without the table, each with a line that does.
struct BareRead {
  const char* what;
  std::regex pattern;
  const char* example;
};

// Static, because the scan calls this again for each source line and compiling the patterns every
// time would be slow.
const std::vector<BareRead>& bareReads() {
  static const std::vector<BareRead> reads = {
      {"an accessor given a slot and offset",
       std::regex(R"(\b(int32|float32|colour|text|setInt32|data|textBytes)\(\s*SlotId::)"),
       "s.x = slots.int32(SlotId::VEC, 0);"},
      {"arithmetic on a payload", std::regex(R"(payload\(\s*SlotId::\w+\s*\)\s*(\+|\[))"),
       "const uint8_t* p = slots.payload(SlotId::LG0) + 52;"},
      {"an offset namespace", std::regex(R"(namespace \w+Field\s*\{)"),
       "namespace ScreenField {"},
      {"an offset constant", std::regex(R"(constexpr\s+size_t\s+k\w*(Offset|Field)\w*\s*=)"),
       "constexpr size_t kPictureOffset = 72;"},
      {"slot data found by slot and offset",
       std::regex(R"(\b(GetSlotData|SlotPicture|SlotDescription)\([^;]*SlotId::)"),
       "SlotPicture(context, SlotId::STA, 32, 10240);"},
      {"bytes counted from an offset", std::regex(R"(\bbytesFrom\()"),
       "slots.bytesFrom(SlotId::PGE, 48)"},
  };
  return reads;
}

TEST(SlotReaders, NoSourceReadsABarePayloadOffset) {
  // Reads through a named field contain no SlotId::, so the patterns must let them pass even where
  // the call itself is the same.
  const char* namedReads[] = {
      "s.x = slots.int32(VECFields::xPosition);",
      "SlotPicture(context, Bobs3DBFields::picture, k);",
      "MapLibraryImage(slots.data(SPCFields::library), SPCFields::library.width, libraries);",
  };
  // The patterns are tested before the sources: one that no longer matched its own example could
  // let the scan pass without finding anything.
  for (const BareRead& read : bareReads()) {
    EXPECT_TRUE(std::regex_search(read.example, read.pattern)) << read.what;
    for (const char* named : namedReads) EXPECT_FALSE(std::regex_search(named, read.pattern));
  }

  const std::vector<SourceLine> lines = sourceLines(false);
  ASSERT_GT(lines.size(), 1000u) << "no sources found under " << kSources;
  for (const SourceLine& line : lines) {
    for (const BareRead& read : bareReads()) {
      EXPECT_FALSE(std::regex_search(line.text, read.pattern))
          << "src/" << line.file << ":" << line.number << ": " << read.what << ": " << line.text;
    }
  }
}

// SlotId::Bobs3DO is the slot of kind "3DO".
const SlotLayout* layoutNamed(const std::string& enumerator) {
  // The last three characters are the kind: "Bobs3DO" has 7, so substr(4) gives "3DO", while "VEC"
  // is taken whole.
  const std::string kind = enumerator.size() > 3 ? enumerator.substr(enumerator.size() - 3)
                                                 : enumerator;
  for (const SlotLayout& layout : kSlotLayouts) {
    if (kSlotTable[static_cast<int>(layout.id)].kind == kind) return &layout;
  }
  return nullptr;
}

struct NamedField {
  std::string slot;  // the SlotId enumerator
  std::string key;
};

// Every field a reader names: a constant of core/slot_fields.h it uses, or a key it gives
// kField itself.
std::map<std::string, NamedField> fieldsTheReadersName() {
  const std::vector<SourceLine> lines = sourceLines(true);
  const std::regex space(R"(^namespace (\w+)Fields \{)");
  const std::regex constant(
      R"re(inline constexpr auto (\w+) = kField<SlotId::(\w+), "(\w+)">;)re");
  const std::regex use(R"(\b(\w+)Fields::(\w+)\b)");
  const std::regex direct(R"re(kField<SlotId::(\w+), "(\w+)">)re");
  // Filled in a pass of its own before any use is looked up, because a reader may come before
  // core/slot_fields.h in the walk.
  std::map<std::string, NamedField> declared;
  std::string currentSpace;
  std::smatch match;
  for (const SourceLine& line : lines) {
    if (line.file != "core/slot_fields.h") continue;
    // The name holds until the next namespace line, so a constant is filed under the latest one
    // seen: xPosition in VECFields becomes "VEC::xPosition".
    if (std::regex_search(line.text, match, space)) currentSpace = match[1];
    if (std::regex_search(line.text, match, constant)) {
      EXPECT_EQ(declared.count(currentSpace + "::" + match[1].str()), 0u) << line.text;
      declared[currentSpace + "::" + match[1].str()] = {match[2], match[3]};
    }
  }
  std::map<std::string, NamedField> named;
  for (const SourceLine& line : lines) {
    if (line.file == "core/slot_fields.h") continue;
    for (auto it = std::sregex_iterator(line.text.begin(), line.text.end(), use);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str() + "::" + (*it)[2].str();
      const auto found = declared.find(name);
      EXPECT_NE(found, declared.end()) << "src/" << line.file << ":" << line.number << ": "
                                       << name << " is not in core/slot_fields.h";
      // An unknown name is reported above and then left out, so the search goes on and the caller
      // gets only resolved fields.
      if (found != declared.end()) named[name] = found->second;
    }
    for (auto it = std::sregex_iterator(line.text.begin(), line.text.end(), direct);
         it != std::sregex_iterator(); ++it) {
      // The single colon keeps these keys apart from the "::" names, so a field reached both ways
      // is checked once for each.
      named[(*it)[1].str() + ":" + (*it)[2].str()] = {(*it)[1], (*it)[2]};
    }
  }
  return named;
}

TEST(SlotReaders, EveryNamedFieldIsOneEntryOfTheTableAndOneKeyOfTheBlankDump) {
  const std::map<std::string, NamedField> named = fieldsTheReadersName();
  ASSERT_GT(named.size(), 150u) << "the readers' field names were not found";
  const test::TableKeys dump = test::BlankDumpKeys();
  ASSERT_FALSE(dump.empty());
  for (const auto& [name, field] : named) {
    SCOPED_TRACE(name);
    const SlotLayout* layout = layoutNamed(field.slot);
    ASSERT_NE(layout, nullptr) << field.slot;
    // The table holding the key in the dump: the slot's, or that of the array holding it.
    int entries = 0;
    std::string table = TableName(layout->id);
    for (const SlotField& entry : layout->fields) entries += entry.key == field.key;
    for (const SlotArray& array : layout->arrays) {
      for (const SlotField& entry : array.fields) {
        if (entry.key != field.key) continue;
        // A match in the layout's own fields keeps the slot's table name; one in an array adds "."
        // and the array's key, the name the dump is searched for.
        ++entries;
        table.append(".").append(array.key);
      }
    }
    // Zero means the layout lacks the key, two or more that it is ambiguous, counting the slot's
    // own fields and its arrays together.
    EXPECT_EQ(entries, 1) << field.key;
    const auto keys = dump.find(table);
    ASSERT_NE(keys, dump.end()) << table;
    EXPECT_EQ(std::count(keys->second.begin(), keys->second.end(), field.key), 1) << field.key;
  }
}

}  // namespace
}  // namespace brontavel
