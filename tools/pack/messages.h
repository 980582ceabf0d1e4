// What brontavel-pack says on stderr besides its errors, as --quiet and --verbose ask.
#pragma once

#include <string>

#include "core/option_table.h"

namespace brontavel::pack {

void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();

// "brontavel-pack: warning: TEXT", unless quiet.
void Warn(const std::string& text);
// "brontavel-pack: TEXT", unless quiet.
void Note(const std::string& text);
// "brontavel-pack: TEXT", only when verbose.
void Detail(const std::string& text);

}  // namespace brontavel::pack
