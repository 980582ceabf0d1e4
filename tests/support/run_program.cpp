/*
 * Runs a program to its end and returns its exit code and what it wrote. Both streams go to files
 * in a temporary folder, which are read back after the wait and before the folder is removed.
 * Files, unlike pipes, let the child write any amount while nobody reads. The wait has no time
 * limit, so a program that hangs holds up the test.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/scratch.h"
#include "support/slot_image.h"

extern char** environ;

namespace brontavel::test {
namespace {

// The test's environment with the run's entries put in place of those of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& replacements) {
  std::vector<std::string> environment = replacements;
  for (char** variable = environ; *variable; ++variable) {
    const char* equals = std::strchr(*variable, '=');
    // The length includes the '=', so that PATH does not match PATHEXT: "PATH=/bin" gives 5. A
    // variable without '=' gets 0, which matches no entry and keeps it.
    const size_t nameLength = equals ? static_cast<size_t>(equals - *variable) + 1 : 0;
    bool replaced = false;
    for (const std::string& entry : replacements) {
      replaced = replaced || (nameLength && entry.compare(0, nameLength, *variable, nameLength) == 0);
    }
    if (!replaced) environment.emplace_back(*variable);
  }
  return environment;
}

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const ProgramRun& run) {
  const TemporaryFolder capture("run");
  const std::string outputFile = capture.path() / "stdout", errorsFile = capture.path() / "stderr";

  // Both vectors are complete before pointers into their strings are taken; adding to them later
  // could leave the pointers dangling.
  std::vector<std::string> arguments = run.arguments, environment = Environment(run.environment);
  std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  for (std::string& variable : environment) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Actions run in the order added and before the program is executed, so a relative program path
  // is looked up from this folder.
  if (!run.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ProgramResult result;
  pid_t pid = 0;
  // If the start fails, the result keeps its exit code of -1 and empty texts.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = FileText(outputFile);
    result.errors = FileText(errorsFile);
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

int LinesStartingWith(const std::string& output, const std::string& prefix) {
  std::istringstream lines(output);
  int count = 0;
  // Searching backwards from position 0 can match only at the start of the line. A last line
  // without a newline counts too, and an empty prefix matches every line.
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
  return count;
}

}  // namespace brontavel::test
