// What a data field's asset must be before the editor stores it: a picture that decodes, or
// a library image that maps on this host and exports what the player calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slot_schema.h"

namespace brontavel::pack {

// Empty when the bytes are fit for the field, else what is wrong with them.
std::string AssetProblem(const std::vector<uint8_t>& bytes, DataContent content);

}  // namespace brontavel::pack
