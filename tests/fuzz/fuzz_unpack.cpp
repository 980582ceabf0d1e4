// Arbitrary bytes as a data field for GetSlotData, and as a raw stream for UnpackBlock into
// a small destination: neither may read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/arena.h"
#include "core/slot_data.h"
#include "core/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brontavel::SlotDataState state;
  brontavel::MemoryArena arena;
  brontavel::GetSlotData(state, arena, data, 0, size);

  if (size > 0) {
    const uint32_t expectedLength = data[0];
    std::vector<uint8_t> destination(expectedLength + 4);
    brontavel::UnpackBlock(data + 1, size - 1, destination.data(), destination.size(),
                           expectedLength);
  }
  return 0;
}
