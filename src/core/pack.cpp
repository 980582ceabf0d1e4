#include "core/pack.h"

#include <cstring>

#include "core/slots.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

constexpr size_t kMinMatch = 4;
constexpr int kHashBits = 17;
constexpr int kChainDepth = 48;
// A match this long is kept without looking further down the chain.
constexpr size_t kGoodEnoughLength = 512;
constexpr int32_t kNoPosition = -1;
constexpr size_t kLiteralBits = 9;

// Bits are written into a control word reserved at the output end when the previous one is
// full, which is exactly where the unpacker looks for it.
struct StreamWriter {
  std::vector<uint8_t> out;
  size_t wordPosition = 0;
  int bitsLeft = 0;

  void putBit(unsigned bit) {
    if (bitsLeft == 0) {
      wordPosition = out.size();
      out.push_back(0);
      out.push_back(0);
      bitsLeft = 16;
    }
    --bitsLeft;
    if (bit) out[wordPosition + bitsLeft / 8] |= static_cast<uint8_t>(1u << (bitsLeft % 8));
  }

  // value >= 2: the bits below the leading 1, each followed by "more follows".
  void putGamma(uint64_t value) {
    int top = 63;
    while (!((value >> top) & 1)) --top;
    for (int bit = top - 1; bit >= 0; --bit) {
      putBit((value >> bit) & 1);
      putBit(bit > 0);
    }
  }
};

size_t gammaBits(uint64_t value) {
  size_t bits = 0;
  while (value > 1) {
    value >>= 1;
    bits += 2;
  }
  return bits;
}

size_t matchBits(size_t length, size_t offset) {
  return 1 + gammaBits(length - 2) + gammaBits(((offset - 1) >> 8) + 2) + 8;
}

// Bits saved against sending the same bytes as literals; 0 when the match does not pay.
size_t matchSaving(size_t length, size_t offset) {
  if (length < kMinMatch) return 0;
  const size_t cost = matchBits(length, offset);
  const size_t literals = length * kLiteralBits;
  return literals > cost ? literals - cost : 0;
}

uint32_t hashAt(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

struct Match {
  size_t length = 0;
  size_t offset = 0;
};

struct MatchFinder {
  const uint8_t* data;
  size_t size;
  std::vector<int32_t> head;
  std::vector<int32_t> previous;
  size_t inserted = 0;  // every position below this is in the chains

  MatchFinder(const uint8_t* bytes, size_t count)
      : data(bytes), size(count), head(size_t{1} << kHashBits, kNoPosition), previous(count) {}

  void insertUpTo(size_t end) {
    const size_t last = size >= kMinMatch ? size - kMinMatch + 1 : 0;
    for (; inserted < end && inserted < last; ++inserted) {
      const uint32_t h = hashAt(data + inserted);
      previous[inserted] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
  }

  // The most saving match at position, among the candidates the chain depth allows.
  Match best(size_t position) {
    insertUpTo(position);
    Match found;
    size_t foundSaving = 0;
    if (size - position < kMinMatch) return found;
    const size_t limit = size - position;
    const uint8_t* here = data + position;
    int32_t candidate = head[hashAt(here)];
    for (int depth = 0; depth < kChainDepth && candidate != kNoPosition; ++depth) {
      if (found.length >= limit) break;
      const uint8_t* there = data + candidate;
      // A candidate that differs at the current best length cannot be longer.
      if (there[found.length] == here[found.length]) {
        size_t length = 0;
        while (length < limit && there[length] == here[length]) ++length;
        if (length >= kMinMatch) {
          const size_t offset = position - static_cast<size_t>(candidate);
          const size_t saving = matchSaving(length, offset);
          if (saving > foundSaving) {
            found = {length, offset};
            foundSaving = saving;
            if (length >= kGoodEnoughLength) break;
          }
        }
      }
      candidate = previous[candidate];
    }
    return found;
  }
};

}  // namespace

std::vector<uint8_t> PackStream(const uint8_t* data, size_t size) {
  StreamWriter writer;
  if (size == 0) return writer.out;
  writer.out.reserve(size / 2 + 16);
  writer.out.push_back(data[0]);
  MatchFinder finder(data, size);
  size_t position = 1;
  Match pending = finder.best(position);
  while (position < size) {
    Match current = pending;
    pending = position + 1 < size ? finder.best(position + 1) : Match{};
    // One step of lazy evaluation: a literal now pays when the next match saves more.
    if (current.length == 0 ||
        matchSaving(pending.length, pending.offset) > matchSaving(current.length, current.offset)) {
      writer.putBit(0);
      writer.out.push_back(data[position]);
      ++position;
      continue;
    }
    writer.putBit(1);
    writer.putGamma(current.length - 2);
    writer.putGamma(((current.offset - 1) >> 8) + 2);
    writer.out.push_back(static_cast<uint8_t>((current.offset - 1) & 0xFF));
    position += current.length;
    pending = position < size ? finder.best(position) : Match{};
  }
  return writer.out;
}

std::vector<uint8_t> MakePackedBlock(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(8);
  std::memcpy(block.data(), kProductPrefix, 4);
  writeInt32(block.data() + 4, static_cast<int32_t>(size));
  const std::vector<uint8_t> stream = PackStream(data, size);
  block.insert(block.end(), stream.begin(), stream.end());
  return block;
}

}  // namespace brontavel
