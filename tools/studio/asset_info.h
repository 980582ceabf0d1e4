// What the page shows of an asset beside its field: its size and kind, a picture's size, a
// module's title and length.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace brontavel::studio {

nlohmann::json AssetInfo(const std::vector<uint8_t>& bytes);

}  // namespace brontavel::studio
