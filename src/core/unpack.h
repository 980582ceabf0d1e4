// The packed-block stream format (BriefLZ) and the packed block that wraps it in a data field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brontavel {

// Called with the count produced before a match, each time the match counter (4 per match)
// passes 0x100000.
using UnpackProgress = void (*)(uint32_t producedBeforeMatch, void* context);

// Unpacks a stream into destination until expectedLength bytes are produced. Never reads
// more than sourceSize bytes nor writes more than destinationCapacity bytes: a malformed
// stream (truncated, a match reaching before the destination start, a number too large for
// 32 bits) stops with the count produced so far. A last match is copied whole (as far as the
// destination holds it), so the count may exceed expectedLength.
uint32_t UnpackBlock(const uint8_t* source, size_t sourceSize, uint8_t* destination,
                     size_t destinationCapacity, uint32_t expectedLength,
                     UnpackProgress progress = nullptr, void* progressContext = nullptr);

}  // namespace brontavel
