#include "core/unpack.h"

#include <cstring>

namespace brontavel {
namespace {

constexpr uint32_t kProgressStep = 4;
constexpr uint32_t kProgressLimit = 0x100000;

// Control words are taken from the stream only when a bit is needed and the last word is
// used up, so they sit between the data bytes exactly where the packer put them.
struct StreamReader {
  const uint8_t* source;
  size_t sourceSize;
  size_t position = 0;
  uint32_t word = 0;
  int bitsLeft = 0;
  bool failed = false;

  bool readBit() {
    if (bitsLeft == 0) {
      if (sourceSize - position < 2) {
        failed = true;
        return false;
      }
      word = source[position] | (static_cast<uint32_t>(source[position + 1]) << 8);
      position += 2;
      bitsLeft = 16;
    }
    --bitsLeft;
    return (word >> bitsLeft) & 1;
  }

  uint8_t readByte() {
    if (position >= sourceSize) {
      failed = true;
      return 0;
    }
    return source[position++];
  }

  // A value that would not fit 32 bits can only come from a malformed stream.
  uint32_t readGamma() {
    uint32_t value = 1;
    do {
      if (value & 0x80000000u) {
        failed = true;
        return 0;
      }
      value = 2 * value + readBit();
    } while (readBit() && !failed);
    return value;
  }
};

}  // namespace

uint32_t UnpackBlock(const uint8_t* source, size_t sourceSize, uint8_t* destination,
                     size_t destinationCapacity, uint32_t expectedLength,
                     UnpackProgress progress, void* progressContext) {
  if (expectedLength == 0 || sourceSize == 0 || destinationCapacity == 0) return 0;
  StreamReader reader{source, sourceSize};
  destination[0] = reader.readByte();
  size_t produced = 1;
  uint32_t matchCounter = 0;

  while (produced < expectedLength) {
    const bool isMatch = reader.readBit();
    if (reader.failed) break;
    if (!isMatch) {
      const uint8_t literal = reader.readByte();
      if (reader.failed || produced >= destinationCapacity) break;
      destination[produced++] = literal;
      continue;
    }
    const uint64_t length = static_cast<uint64_t>(reader.readGamma()) + 2;
    const uint64_t high = static_cast<uint64_t>(reader.readGamma()) - 2;
    const uint8_t low = reader.readByte();
    if (reader.failed) break;
    const uint64_t offset = high * 256 + low + 1;
    if (offset > produced) break;

    matchCounter += kProgressStep;
    if (matchCounter > kProgressLimit) {
      matchCounter = 0;
      if (progress) progress(static_cast<uint32_t>(produced), progressContext);
    }

    const size_t room = destinationCapacity - produced;
    const size_t count = length < room ? static_cast<size_t>(length) : room;
    uint8_t* to = destination + produced;
    const uint8_t* from = to - offset;
    if (offset >= count) {
      std::memcpy(to, from, count);
    } else {
      // Overlapping: each copied byte becomes a source byte again, which repeats the run.
      for (size_t i = 0; i < count; ++i) to[i] = from[i];
    }
    produced += count;
    if (count < length) break;
  }
  return static_cast<uint32_t>(produced);
}

}  // namespace brontavel
