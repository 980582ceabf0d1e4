// The slot layout as JSON for the page's form: every table, key, kind, range and meaning,
// with the texts the pack's dump and the format document give them.
#pragma once

#include <nlohmann/json.hpp>

namespace brontavel::studio {

nlohmann::json SlotSchema();

}  // namespace brontavel::studio
