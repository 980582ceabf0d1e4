// The build installed into a fresh folder, as a user or the package does it: the programs,
// demos, documents, manual pages and completions land where Linux tools keep them, the
// installed pack packs the installed demo with the template beside it, each manual page
// renders, and the bash completions load and complete options and slot tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/slot_file.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

const char* const kPrograms[] = {"brontavel", "brontavel-blank", "brontavel-pack", "brontavel-render",
                                 "brontavel-studio"};

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TemporaryFolder("install");
    prefix_ = folder_->path() / "usr";
    const test::ProgramResult installed = test::RunProgram(
        "/usr/bin/env", {"cmake", "--install", BRONTAVEL_BINARY_DIR, "--prefix", prefix_.string()});
    installExitCode_ = installed.exitCode;
    installErrors_ = installed.errors;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(installExitCode_, 0) << installErrors_; }

  static std::string At(const std::string& path) { return (prefix_ / path).string(); }

  // bash with the installed completion of program loaded, running script.
  static test::ProgramResult Bash(const std::string& program, const std::string& script) {
    return test::RunProgram(
        "/bin/bash", {"-c", "source '" + At("share/bash-completion/completions/" + program) + "'\n" + script});
  }

  static inline test::TemporaryFolder* folder_ = nullptr;
  static inline fs::path prefix_;
  static inline int installExitCode_ = -1;
  static inline std::string installErrors_;
};

TEST_F(Installed, EverythingLandsInItsPlace) {
  for (const char* program : {"bin/brontavel", "bin/brontavel-blank", "bin/brontavel-pack", "bin/brontavel-render",
                              "bin/brontavel-studio"})
    EXPECT_EQ(access(At(program).c_str(), X_OK), 0) << program;
  for (const char* file :
       {"share/brontavel/demos/default/demo.toml", "share/brontavel/demos/default/music.mod",
        "share/brontavel/demos/default/player.dll", "share/brontavel/demos/showcase/demo.toml",
        "share/brontavel/demos/showcase/music.xm", "share/doc/brontavel/README.md",
        "share/doc/brontavel/docs/demo-format.md", "share/doc/brontavel/copyright",
        "share/doc/brontavel/changelog.gz", "share/lintian/overrides/brontavel"})
    EXPECT_TRUE(fs::is_regular_file(At(file))) << file;
  for (const std::string program : kPrograms) {
    for (const std::string& file : {"share/man/man1/" + program + ".1.gz", "share/bash-completion/completions/" + program,
                                   "share/zsh/vendor-completions/_" + program})
      EXPECT_TRUE(fs::is_regular_file(At(file))) << file;
  }
  // The installed README and tutorial name the installed programs and demos, not the build tree's.
  for (const char* document : {"share/doc/brontavel/README.md", "share/doc/brontavel/docs/first-demo.md"}) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(At(document));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("build/release/tools/brontavel-"), std::string::npos) << document;
    EXPECT_EQ(text.find("build/release/demo/default"), std::string::npos) << document;
    EXPECT_NE(text.find(At("share/brontavel/demos/default")), std::string::npos) << document;
    EXPECT_NE(text.find("This is the installed copy"), std::string::npos) << document;
  }
  // Only what was asked for: no build helper among the programs.
  EXPECT_FALSE(fs::exists(At("bin/brontavel-docgen")));
}

// Without --player the pack takes the blank template installed beside it; the result carries
// the same demo as the player the build packed, and the installed renderer plays it.
TEST_F(Installed, TheInstalledPackPacksTheInstalledDemo) {
  const std::string player = folder_->file("packed-player");
  const test::ProgramResult packed =
      test::RunProgram(At("bin/brontavel-pack"), {At("share/brontavel/demos/default/demo.toml"), "-o", player});
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  std::string error;
  const std::vector<uint8_t> slots = ReadSlotBlockFromFile(player, error);
  ASSERT_FALSE(slots.empty()) << error;
  EXPECT_EQ(slots, ReadSlotBlockFromFile(test::kPlayer, error)) << error;
  const test::ProgramResult rendered = test::RunProgram(
      At("bin/brontavel-render"), {player, "--frames", "2", "--out", folder_->file("frames"), "--quiet"});
  EXPECT_EQ(rendered.exitCode, 0) << rendered.errors;
  EXPECT_TRUE(fs::is_regular_file(folder_->file("frames/frame-000001.png")));
}

// The other systems' templates are data in share/brontavel/, where the installed pack finds
// them by the output's name. Each is there only where its preset was built.
TEST_F(Installed, TheInstalledPackWritesTheOtherSystemsPlayersFromShare) {
  const std::pair<const char*, const char*> targets[] = {{"brontavel-blank.exe", "demo.exe"},
                                                         {"brontavel-blank.html", "demo.html"}};
  int found = 0;
  for (const auto& [templateName, output] : targets) {
    SCOPED_TRACE(output);
    if (!fs::is_regular_file(At(std::string("share/brontavel/") + templateName))) continue;
    ++found;
    EXPECT_FALSE(fs::exists(At(std::string("bin/") + templateName)));
    const std::string player = folder_->file(output);
    const test::ProgramResult packed = test::RunProgram(
        At("bin/brontavel-pack"), {At("share/brontavel/demos/default/demo.toml"), "-o", player});
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;
    std::string error;
    EXPECT_EQ(ReadSlotBlockFromFile(player, error), ReadSlotBlockFromFile(test::kPlayer, error))
        << error;
  }
  if (found == 0) GTEST_SKIP() << "neither the windows nor the web preset was built";
}

// Each page renders with its name, synopsis and every long option the program's --help names.
TEST_F(Installed, EachManualPageRendersWithTheOptionsOfTheHelp) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    const test::ProgramResult page = test::RunProgram(
        "/usr/bin/env", test::ProgramRun{{"man", "-P", "cat", "-l", At("share/man/man1/" + program + ".1.gz")}, {},
                                         {"MANWIDTH=80", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"}});
    ASSERT_EQ(page.exitCode, 0) << page.errors;
    EXPECT_EQ(page.errors, "");
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "FILES",
                                "SEE ALSO"})
      EXPECT_NE(page.output.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
    // Where the installed demos and the template are, not where a build tree keeps them.
    EXPECT_EQ(page.output.find("build/release"), std::string::npos);
    EXPECT_NE(page.output.find(program == "brontavel-blank" ? "/usr/bin" : "share/brontavel/demos"),
              std::string::npos);
    const test::ProgramResult help = test::RunProgram(At("bin/" + program), {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    for (size_t at = help.output.find("--"); at != std::string::npos; at = help.output.find("--", at + 2)) {
      const std::string option = help.output.substr(at, help.output.find_first_of(" ,)\n'=", at) - at);
      if (option.size() > 2) {
        EXPECT_NE(page.output.find(option), std::string::npos) << option;
      }
    }
  }
}

TEST_F(Installed, BashCompletesOptionsAndSlotTables) {
  for (const std::string program : kPrograms) {
    const test::ProgramResult loaded = Bash(program, "complete -p " + program);
    EXPECT_EQ(loaded.exitCode, 0) << program << loaded.errors;
    EXPECT_NE(loaded.output.find(" " + program + "\n"), std::string::npos) << loaded.output;
  }
  const struct {
    const char* program;
    const char* words;  // the command line so far, the last word being completed
    std::vector<std::string> offered;
  } cases[] = {
      {"brontavel-pack", "brontavel-pack --ou", {"--output"}},
      {"brontavel-pack", "brontavel-pack --format-doc velqs", {"velqscr", "velqsin", "velqskw", "velqspc", "velqsta"}},
      {"brontavel-render", "brontavel-render p --fr", {"--frames"}},
      {"brontavel-render", "brontavel-render p --v", {"--verbose", "--version", "--video"}},
      {"brontavel-studio", "brontavel-studio --no", {"--no-browser"}},
      {"brontavel", "brontavel --h", {"--help"}},
      // After '=', which bash splits off as a word of its own, and with the word whole.
      {"brontavel-pack", "brontavel-pack --format-doc = velqs", {"velqscr", "velqsin", "velqskw", "velqspc", "velqsta"}},
      {"brontavel-pack", "brontavel-pack --format-doc=velqst", {"--format-doc=velqsta"}},
      {"brontavel-pack", "brontavel-pack --preview = /bi", {"/bin"}},
      {"brontavel-pack", "brontavel-pack --player = /bi", {"/bin"}},
      {"brontavel-pack", "brontavel-pack --player=/bi", {"--player=/bin"}},
      {"brontavel-render", "brontavel-render p --format ''", {"gif", "mkv", "mp4", "webm"}},
      {"brontavel-render", "brontavel-render p --format = m", {"mkv", "mp4"}},
      {"brontavel-render", "brontavel-render p --format=w", {"--format=webm"}},
      {"brontavel-render", "brontavel-render p --seed = ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    std::string function = std::string("_") + c.program;
    for (char& ch : function) if (ch == '-') ch = '_';
    const test::ProgramResult completed =
        Bash(c.program, std::string("COMP_WORDS=(") + c.words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " + function +
                            "; for word in \"${COMPREPLY[@]}\"; do echo \"$word\"; done | sort");
    ASSERT_EQ(completed.exitCode, 0) << completed.errors;
    std::string expected;
    for (const std::string& word : c.offered) expected += word + "\n";
    EXPECT_EQ(completed.output, expected);
  }
}

}  // namespace
}  // namespace brontavel
