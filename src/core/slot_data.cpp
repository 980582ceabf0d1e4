#include "core/slot_data.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/paths.h"
#include "core/slots.h"
#include "core/unpack.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

// The path text of a negative-size field, bounded by the field.
std::string pathText(const uint8_t* address, size_t fieldBytes) {
  const void* nul = std::memchr(address, 0, fieldBytes);
  if (!nul) return {};
  return std::string(reinterpret_cast<const char*>(address),
                     static_cast<const uint8_t*>(nul) - address);
}

// Only regular files count: a FIFO or device named by a slot must not stall or flood a run.
bool readWholeFile(SlotDataState& state, MemoryArena& arena, const std::string& path,
                   size_t& length) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return false;
  if (size > INT32_MAX) {
    close(fd);
    return false;
  }
  uint8_t* block = arena.allocate(size);
  if (!block) {
    close(fd);
    return false;
  }
  length = 0;
  while (length < size) {
    const ssize_t got = read(fd, block + length, size - length);
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  state.lastDataAddress = block;
  state.lastDataSize = static_cast<int32_t>(length);
  return true;
}

// The "VELQ" tag is matched as a C string: up to 4 characters, stopping at a NUL.
bool startsWithPackedMagic(const uint8_t* data, size_t bytes) {
  for (size_t i = 0; i < 4; ++i) {
    if (i >= bytes || data[i] == 0 || data[i] != static_cast<uint8_t>(kProductPrefix[i])) return false;
  }
  return true;
}

}  // namespace

const uint8_t* GetSlotData(SlotDataState& state, MemoryArena& arena, const uint8_t* address,
                           int32_t size, size_t fieldBytes) {
  state.lastDataAddress = address;
  state.lastDataSize = size;
  size_t available = fieldBytes;
  if (size < 0) {
    if (!readWholeFile(state, arena, pathText(address, fieldBytes), available)) return address;
  }
  const uint8_t* data = state.lastDataAddress;
  if (!startsWithPackedMagic(data, available)) return data;

  const int32_t length = available >= 8 ? readInt32(data + 4) : -1;
  if (length < 0 || length > kMaxUnpackedLength) {
    // A malformed block: hand out an empty block rather than the packed bytes.
    if (size < 0) arena.release(data);
    state.lastDataAddress = arena.allocate(4);
    state.lastDataSize = 0;
    return state.lastDataAddress;
  }
  uint8_t* block = arena.allocate(static_cast<size_t>(length) + 4);
  if (!block) return state.lastDataAddress;
  const uint32_t produced = UnpackBlock(data + 8, available - 8, block,
                                        static_cast<size_t>(length) + 4,
                                        static_cast<uint32_t>(length));
  if (size < 0) arena.release(data);  // the packed file's bytes are not needed any more
  state.lastDataAddress = block;
  state.lastDataSize = static_cast<int32_t>(produced);
  return block;
}

const uint8_t* GetSlotData(SlotDataState& state, MemoryArena& arena, const Slots& slots,
                           DataField field, int32_t size, uint32_t record) {
  return GetSlotData(state, arena, slots.data(field, record), size, field.width);
}

}  // namespace brontavel
