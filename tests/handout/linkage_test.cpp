// The players as they are handed out: each needs from the receiving machine only glibc (no
// newer than 2.34) and the compiler's unwinder, and no C++ library at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/programs.h"
#include "support/run_program.h"

namespace brontavel {
namespace {

constexpr char kReadelf[] = "/usr/bin/readelf";

// glibc's parts and the compiler's unwinder; every desktop library (X11, Wayland, sound, GL,
// GTK) is opened at run time, where it is there.
const std::set<std::string> kDesktopLibraries = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2",
                                                 "libgcc_s.so.1"};

// What readelf names on each line that holds marker: the text in brackets where there is
// one ("(NEEDED)  Shared library: [libc.so.6]"), else the first word ("Name: GLIBC_2.34").
std::vector<std::string> Entries(const std::string& report, const std::string& marker) {
  std::vector<std::string> found;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const std::string rest = line.substr(at + marker.size());
    const size_t open = rest.find('['), close = rest.find(']');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      found.push_back(rest.substr(open + 1, close - open - 1));
    } else {
      std::istringstream words(rest);
      std::string word;
      words >> word;
      found.push_back(word);
    }
  }
  return found;
}

// GLIBC_2.34 as {2, 34}.
std::vector<int> VersionNumbers(const std::string& version) {
  std::vector<int> numbers;
  std::istringstream parts(version.substr(version.find('_') + 1));
  for (std::string part; std::getline(parts, part, '.');) numbers.push_back(std::stoi(part));
  return numbers;
}

TEST(HandOutLinkage, PlayersNeedOnlyDesktopLibrariesAndGlibcUpTo234) {
  ASSERT_EQ(access(kReadelf, X_OK), 0) << "readelf is missing: install binutils";
  for (const char* player : {test::kBlankPlayer, test::kPlayer, test::kShowcasePlayer}) {
    SCOPED_TRACE(player);
    const test::ProgramResult dynamic = test::RunProgram(kReadelf, {"-dW", player});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.errors;
    const std::vector<std::string> needed = Entries(dynamic.output, "(NEEDED)");
    EXPECT_FALSE(needed.empty()) << "no dynamic section: " << dynamic.output;
    for (const std::string& library : needed)
      EXPECT_TRUE(kDesktopLibraries.count(library)) << library << " is not on every desktop";

    const test::ProgramResult versions = test::RunProgram(kReadelf, {"-VW", player});
    ASSERT_EQ(versions.exitCode, 0) << versions.errors;
    const std::vector<std::string> required = Entries(versions.output, "Name: ");
    EXPECT_FALSE(required.empty()) << "no version needs: " << versions.output;
    for (const std::string& version : required) {
      EXPECT_EQ(version.rfind("GLIBCXX_", 0), std::string::npos) << version;
      EXPECT_EQ(version.rfind("CXXABI_", 0), std::string::npos) << version;
      if (version.rfind("GLIBC_", 0) == 0 && version != "GLIBC_PRIVATE")
        EXPECT_LE(VersionNumbers(version), (std::vector<int>{2, 34})) << version;
    }
  }
}

}  // namespace
}  // namespace brontavel
