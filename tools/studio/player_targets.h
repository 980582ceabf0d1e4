// The systems Download player packs a player for, each with the template it packs into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_warnings.h"

namespace brontavel::studio {

struct PlayerTarget {
  const char* name;         // as the page asks for it (?target=)
  const char* label;        // as the page's button says it
  const char* suffix;       // of the template's and the download's file name
  const char* contentType;  // the download is served as
  std::string (*defaultTemplate)();  // where the pack finds one; throws PackError when nowhere
  // What the target does not play of the demo in block, as the pack says it; throws
  // PackError for a demo it cannot play at all. Null: it plays everything.
  void (*check)(const uint8_t* block, const std::string& demo, std::vector<pack::PackWarning>& warnings);
};

// Every target, the Linux player first.
const std::vector<PlayerTarget>& PlayerTargets();

// The target called so, or nullptr.
const PlayerTarget* FindPlayerTarget(const std::string& name);

// The target a template named on the command line is for, by its file name's suffix.
const PlayerTarget& TargetOfTemplate(const std::string& path);

// The template the target packs into: the one of `named` that is for it, else the default.
// Throws PackError when there is none.
std::string TemplateFor(const PlayerTarget& target, const std::vector<std::string>& named);

// Why a target has no template to pack into: a few words for its button, and the whole
// message (where it was looked for). Both empty when it has one.
struct MissingPlayer {
  std::string brief;
  std::string message;
};
MissingPlayer MissingTemplate(const PlayerTarget& target, const std::vector<std::string>& named);

}  // namespace brontavel::studio
