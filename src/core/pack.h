// Our packer of the packed-block format: what the editor writes and the unpacker reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brontavel {

// The compressed stream alone. size must not exceed INT32_MAX.
std::vector<uint8_t> PackStream(const uint8_t* data, size_t size);

// A whole packed block: the product prefix, N (signed 32-bit little-endian), the stream.
// size must not exceed INT32_MAX.
std::vector<uint8_t> MakePackedBlock(const uint8_t* data, size_t size);

}  // namespace brontavel
