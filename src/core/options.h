// The command-line options: each one patches fields of the loaded slots before start-up
// reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/slots.h"

namespace brontavel {

// The parameters as the process got them, without the program name.
struct CommandLine {
  std::vector<std::string> parameters;
  size_t parameterIndex = 0;     // next parameter to read
  std::string currentParameter;  // upper-cased
};

// Decimal integer with optional sign after leading spaces; digits end at the first other
// character; no digits gives 0. Values beyond 32 bits saturate.
int32_t ParseDecimal(const std::string& text);

// Reads the options in order until an empty parameter (or the end) and applies them.
void ReadCommandLine(CommandLine& commandLine, const Slots& slots);

}  // namespace brontavel
