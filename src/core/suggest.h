// "Did you mean": the known name closest to a mistyped one, so that a message about an
// unknown key, table or option can offer the right spelling.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace brontavel {

// Edits (insert, delete, replace one character, or swap two neighbours) that turn a into b,
// ignoring case.
size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to name, or empty when none is near enough to be a slip of the
// keyboard (one edit in three characters, at least one and at most three); the first of equals
// wins.
std::string_view ClosestName(std::string_view name, std::span<const std::string_view> candidates);

// "; did you mean 'star_count'?" to end a message about name, or empty when nothing is close.
std::string DidYouMean(std::string_view name, std::span<const std::string_view> candidates);

}  // namespace brontavel
