/*
 * Filters messages by one level shared across the program before printing them to stderr; it
 * starts at Normal, so until SetVerbosity is called warnings and notes appear but details do not.
 */
#include "messages.h"

#include <cstdio>

namespace brontavel::pack {
namespace {

Verbosity current = Verbosity::Normal;

void Say(const char* kind, const std::string& text) {
  std::fprintf(stderr, "brontavel-pack: %s%s\n", kind, text.c_str());
}

}  // namespace

void SetVerbosity(Verbosity verbosity) { current = verbosity; }

Verbosity CurrentVerbosity() { return current; }

void Warn(const std::string& text) {
  if (current != Verbosity::Quiet) Say("warning: ", text);
}

void Note(const std::string& text) {
  if (current != Verbosity::Quiet) Say("", text);
}

void Detail(const std::string& text) {
  if (current == Verbosity::Verbose) Say("", text);
}

}  // namespace brontavel::pack
