/*
 * Splits the wide command line by the shell's rules and converts the arguments to UTF-8; a failed
 * split gives an empty list.
 */
#include "platform/arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text.h"

namespace brontavel {

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace brontavel
