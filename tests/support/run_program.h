// Runs one of the built programs as a child process and collects how it ended.
#pragma once

#include <string>
#include <vector>

namespace brontavel::test {

struct ProgramRun {
  std::vector<std::string> arguments;
  std::string workingDirectory;           // empty: the test's own
  std::vector<std::string> environment;   // NAME=value entries that replace the test's own
};

struct ProgramResult {
  int exitCode = -1;  // -1 when it could not start or did not exit by itself
  std::string output, errors;
};

ProgramResult RunProgram(const std::string& program, const ProgramRun& run);
// In the test's folder and environment.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  return RunProgram(program, ProgramRun{arguments, {}, {}});
}

// How many lines of a program's output start with prefix, such as its "name: " messages.
int LinesStartingWith(const std::string& output, const std::string& prefix);

}  // namespace brontavel::test
