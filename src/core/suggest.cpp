/*
 * Measures a mistyped name against each candidate by edit distance, keeps the nearest within a
 * length-based limit and words it as a message ending.
 */
#include "core/suggest.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace brontavel {
namespace {

bool SameLetter(char a, char b) {
  // The casts matter because tolower is undefined for negative char values other than EOF.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the distance table: the one before the previous is needed for swaps.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = previous[j - 1] + (SameLetter(a[i - 1], b[j - 1]) ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
      // Two crossed neighbours cost one edit: "ab" to "ba" takes before[0] + 1 = 1, not 2.
      if (i > 1 && j > 1 && SameLetter(a[i - 1], b[j - 2]) && SameLetter(a[i - 2], b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Rotates the rows, so the finished one is in previous, which the return reads; current gets a
    // stale row to overwrite.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::string_view ClosestName(std::string_view name, std::span<const std::string_view> candidates) {
  const size_t allowed = std::clamp<size_t>(name.size() / 3, 1, 3);
  std::string_view best;
  // Starting one above the limit lets the strict comparison reject distant names and keep the
  // first of equals.
  size_t bestDistance = allowed + 1;
  for (std::string_view candidate : candidates) {
    const size_t distance = EditDistance(name, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::string DidYouMean(std::string_view name, std::span<const std::string_view> candidates) {
  const std::string_view closest = ClosestName(name, candidates);
  return closest.empty() ? std::string() : "; did you mean '" + std::string(closest) + "'?";
}

}  // namespace brontavel
