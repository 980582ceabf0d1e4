// "Did you mean": the known name closest to a misspelt one, for the messages of the tools.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace brontavel {

// The candidate with the fewest single-letter edits (insert, delete, change, swap of two
// neighbours) from name, ignoring case; empty when even the closest needs more edits than a
// slip of the fingers explains (a third of the name's length, at least one and at most three).
std::string ClosestName(std::string_view name, std::span<const std::string> candidates);

}  // namespace brontavel
