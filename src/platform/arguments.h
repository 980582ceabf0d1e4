// A program's command line in UTF-8, like every other path inside the program.
#pragma once

#include <string>
#include <vector>

namespace brontavel {

// The arguments after the program's name. On Windows they are read from the wide command
// line, since argv holds them in the system's narrow code page, which cannot name every file.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace brontavel
