// What a data field's asset must be before the editor stores it: a picture that decodes, or
// a library image that maps on this host and exports what the player calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/slot_layout.h"

namespace brontavel::pack {

// Empty when the asset is fit for the field, else what is wrong with it. A packed block is
// judged by what it unpacks to, as the player sees it.
std::string AssetProblem(const std::vector<uint8_t>& asset, DataContent content);

}  // namespace brontavel::pack
