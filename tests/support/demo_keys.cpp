/*
 * Collects table names and the keys under them from text, line by line, and applies that reader to
 * a dump the pack program writes into a temporary folder.
 */
#include "support/demo_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace brontavel::test {

TableKeys KeysIn(const std::string& text, const std::regex& heading, const std::regex& keyLine) {
  TableKeys tables;
  std::istringstream lines(text);
  std::string line, table;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, heading)) {
      table = match[1];
      EXPECT_EQ(tables.count(table), 0u) << "table " << table << " twice";
      // Indexing creates the entry, so a table without keys is still listed; the count above has
      // to come first, or it would find this entry.
      tables[table];
    } else if (std::regex_match(line, match, keyLine)) {
      EXPECT_FALSE(table.empty()) << line;
      tables[table].push_back(match[1]);
    }
  }
  return tables;
}

TableKeys BlankDumpKeys() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/brontavel-dump-keys-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  const fs::path folder = pattern;
  const ProgramResult result =
      RunProgram(kPackProgram, {"--dump", kBlankPlayer, (folder / "dump").string()});
  // A failed expectation does not return, so the temporary folder is still removed below.
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const std::vector<uint8_t> dump = ReadFileBytes((folder / "dump" / "demo.toml").string());
  fs::remove_all(folder);
  return KeysIn(std::string(dump.begin(), dump.end()),
                std::regex(R"((?:# )?\[+([a-z0-9.]+)\]+  # .+)"),
                std::regex(R"((?:# )?([a-z0-9_]+) = .*  # .+)"));
}

}  // namespace brontavel::test
