// The README's "Make your own demo" steps, run as a new user would type them: each command
// of the block as it stands, from a folder where build/release is this build tree.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch.h"
#include "support/slot_image.h"
#include "support/xvfb_session.h"

extern char** environ;

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// The commands of the first sh block after the heading, continuation lines joined.
std::vector<std::string> commandsUnder(const std::string& markdown, const std::string& heading) {
  std::istringstream lines(markdown.substr(markdown.find(heading)));
  std::vector<std::string> commands;
  std::string line, pending;
  bool inBlock = false;
  while (std::getline(lines, line)) {
    if (!inBlock) {
      inBlock = line == "```sh";
      continue;
    }
    if (line == "```") break;
    pending += line;
    if (!pending.empty() && pending.back() == '\\') {
      pending.pop_back();
      continue;
    }
    commands.push_back(pending);
    pending.clear();
  }
  return commands;
}

// The command run by bash in folder; it is ended after playSeconds if still running then
// (0: waited for to its end). The exit code, or -1 when it was ended.
int runCommand(const std::string& command, const fs::path& folder, double playSeconds) {
  const std::string line = "cd '" + folder.string() + "' && exec " + command;
  const char* argv[] = {"/bin/bash", "-c", line.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return -2;
  }
  int status = 0;
  if (playSeconds > 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(playSeconds);
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(ReadmeSteps, MakeYourOwnDemoRunsAsWritten) {
  const std::vector<uint8_t> readme = test::ReadFileBytes(BRONTAVEL_SOURCE_DIR "/README.md");
  const std::vector<std::string> commands =
      commandsUnder(std::string(readme.begin(), readme.end()), "## Make your own demo");
  ASSERT_GE(commands.size(), 4u);

  test::TemporaryFolder folder("readme");
  fs::create_directory(folder.path() / "build");
  fs::create_directory_symlink(BRONTAVEL_BINARY_DIR, folder.path() / "build" / "release");
  test::ScopedEnvironment editor("EDITOR", "true");  // the edit is the user's
  const bool display = test::SharedXvfbSession().available();

  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    ASSERT_EQ(command.find("--player"), std::string::npos) << "the template is found by itself";
    // The one command that plays the demo runs until it is quit: it must still be playing
    // after two seconds.
    const bool plays = command.starts_with("mydemo/player");
    if (plays && !display) continue;
    const int code = runCommand(command, folder.path(), plays ? 2 : 0);
    EXPECT_EQ(code, plays ? -1 : 0);
  }
  const fs::path demo = folder.path() / "mydemo";
  EXPECT_TRUE(fs::exists(demo / "player"));
  EXPECT_EQ(test::ReadFileBytes((demo / "player").string()),
            test::ReadFileBytes(BRONTAVEL_BINARY_DIR "/src/brontavel"))
      << "the unedited demo packs into the default player";
  EXPECT_TRUE(fs::exists(demo / "frames" / "frame-000000.png"));
  EXPECT_GT(fs::file_size(demo / "music.wav"), 44u);
}

}  // namespace
}  // namespace brontavel
