/*
 * Keeps the one table of systems a player can be packed for and answers questions about it by name
 * or by a template's file name. A target's identity is its address in that table, which is built
 * once and not changed afterwards. Choosing a template goes through the suffix match first and
 * falls back to the target's own lookup, and the check for a missing template reuses that same
 * choice.
 */
#include "player_targets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "pack_error.h"
#include "player_file.h"
#include "web_page_file.h"

namespace brontavel::studio {
namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  // The length test above keeps the start of this comparison inside text.
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

const std::vector<PlayerTarget>& PlayerTargets() {
  static const std::vector<PlayerTarget> targets = {
      {"linux", "Linux", "", "application/octet-stream", [] { return pack::DefaultPlayerPath(); },
       nullptr},
      {"windows", "Windows", ".exe", "application/vnd.microsoft.portable-executable",
       [] { return pack::DefaultPlayerPath(true); }, nullptr},
      {"web", "Web page", ".html", "text/html; charset=utf-8", pack::DefaultPagePath,
       pack::CheckForWebPage},
  };
  return targets;
}

const PlayerTarget* FindPlayerTarget(const std::string& name) {
  for (const PlayerTarget& target : PlayerTargets()) {
    if (name == target.name) return &target;
  }
  return nullptr;
}

const PlayerTarget& TargetOfTemplate(const std::string& path) {
  // The target with an empty suffix takes whatever no other suffix claims: "player.EXE" is for
  // Windows, "player" for Linux. The table must keep such an entry, since the last line
  // dereferences it.
  const PlayerTarget* plain = nullptr;
  for (const PlayerTarget& target : PlayerTargets()) {
    if (*target.suffix == '\0') {
      if (!plain) plain = &target;
    } else if (endsWithIgnoringCase(path, target.suffix)) {
      return target;
    }
  }
  return *plain;
}

std::string TemplateFor(const PlayerTarget& target, const std::vector<std::string>& named) {
  for (const std::string& path : named) {
    // The first matching path wins when several are named for one target.
    if (&TargetOfTemplate(path) == &target) return path;
  }
  return target.defaultTemplate();
}

MissingPlayer MissingTemplate(const PlayerTarget& target, const std::vector<std::string>& named) {
  std::string path;
  try {
    path = TemplateFor(target, named);
  } catch (const pack::PackError& missing) {
    return {"not built", missing.what()};
  }
  std::error_code error;
  // The error_code form does not throw, so a path that cannot be examined counts as missing too.
  if (!std::filesystem::is_regular_file(path, error)) {
    return {"its template is missing", path + ": no such template player (named with --player)"};
  }
  return {};
}

}  // namespace brontavel::studio
