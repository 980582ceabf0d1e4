// The demo format as people read it: the committed format document and the commented dump
// of the blank player both list exactly the slot table's slots, keys and arrays.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "core/slot_layout.h"
#include "support/demo_keys.h"
#include "support/run_program.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

const std::string kPackProgram = BRONTAVEL_BINARY_DIR "/tools/brontavel-pack";
const std::string kFormatDocument = BRONTAVEL_SOURCE_DIR "/docs/demo-format.md";

std::string fileText(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Every table the layout has, named as the TOML names it ("velqtxt.block" for an array),
// with the keys it holds.
std::map<std::string, std::vector<std::string>> layoutKeys() {
  std::map<std::string, std::vector<std::string>> tables;
  for (const SlotLayout& layout : kSlotLayouts) {
    std::vector<std::string>& keys = tables[TableName(layout.id)];
    for (const SlotField& field : layout.fields) keys.emplace_back(field.key);
    for (const SlotArray& array : layout.arrays) {
      const std::string arrayTable = TableName(layout.id) + "." + std::string(array.key);
      std::vector<std::string>& records = tables[arrayTable];
      for (const SlotField& field : array.fields) records.emplace_back(field.key);
    }
  }
  return tables;
}

TEST(DemoFormat, CommittedDocumentIsTheOneTheTableGives) {
  const test::ProgramResult result = test::RunProgram(kPackProgram, {"--format-doc"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(result.output == fileText(kFormatDocument))
      << "docs/demo-format.md is out of date: brontavel-pack --format-doc > docs/demo-format.md";
}

TEST(DemoFormat, DocumentListsEverySlotKeyAndArrayOnce) {
  const auto document = test::KeysIn(fileText(kFormatDocument),
                               std::regex(R"(#+ \[+([a-z0-9.]+)\]+: .+)"),
                               std::regex(R"(\| `([a-z0-9_]+)`.*\|)"));
  EXPECT_EQ(document, layoutKeys());
}

// Every key with a comment, active or commented out, in the slot's order: what the pack
// writes is the table and nothing else.
TEST(DemoFormat, BlankDumpListsEverySlotKeyAndArrayOnceWithAComment) {
  EXPECT_EQ(test::BlankDumpKeys(), layoutKeys());
}

}  // namespace
}  // namespace brontavel
