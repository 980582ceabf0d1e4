/*
 * Packs generated and stored inputs and checks that the streams unpack to the same bytes, stay
 * within size bounds and sit correctly behind a block header. The generators use fixed seeds, so a
 * failing input can be made again exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/pack.h"
#include "core/unpack.h"
#include "platform/fields.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

using Bytes = std::vector<uint8_t>;

// The standard fixes the output sequence of mt19937, so a seed gives the same bytes with every
// library; the cast keeps the low eight bits of each number.
Bytes randomBytes(size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// Whole words are added until count is reached or passed, and the final resize cuts off the
// overshoot, possibly in the middle of a word.
Bytes textBytes(size_t count) {
  const std::string words[] = {"the ", "demo ", "scrolls ", "over ", "copper ", "bars ",
                               "and ", "stars, ", "greetings ", "to ", "all!\n"};
  std::mt19937 generator(7);
  Bytes bytes;
  while (bytes.size() < count) {
    const std::string& word = words[generator() % std::size(words)];
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  bytes.resize(count);
  return bytes;
}

// A music-slot-sized mix: text, noise, runs, a gradient, and a repeat 300 KiB back.
Bytes mixedMegabyte() {
  Bytes bytes = textBytes(200000);
  const Bytes noise = randomBytes(150000, 11);
  bytes.insert(bytes.end(), noise.begin(), noise.end());
  bytes.insert(bytes.end(), 100000, 0);
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<uint8_t>(i / 7 + (i % 320) / 3));
  bytes.insert(bytes.end(), bytes.begin() + 100000, bytes.begin() + 400000);
  // The parts above add up to 950,000 bytes, so this appends 98,576 bytes of 0x55 to reach
  // 1,048,576, one more long run.
  bytes.resize(1 << 20, 0x55);
  return bytes;
}

struct RoundTripCase {
  const char* name;
  Bytes input;
  // True demands a stream smaller than the input. False makes no demand on size, since short or
  // random input may grow; only the round trip is checked.
  bool compressible;
};

TEST(PackStream, RoundTripsThroughTheUnpacker) {
  Bytes repeatedFar = randomBytes(100000, 3);
  repeatedFar.insert(repeatedFar.end(), repeatedFar.begin(), repeatedFar.end());
  const RoundTripCase cases[] = {
      {"empty", {}, false},
      {"one byte", {42}, false},
      {"two bytes", {1, 2}, false},
      {"four equal bytes", {9, 9, 9, 9}, false},
      {"run", Bytes(5000, 'a'), true},
      {"two-byte period", [] {
         Bytes b;
         for (int i = 0; i < 3000; ++i) b.push_back(i % 2 ? 0xAA : 0x55);
         return b;
       }(), true},
      {"random", randomBytes(5000, 1), false},
      {"text", textBytes(20000), true},
      {"repeat beyond 64 KiB", repeatedFar, true},
      {"1 MiB mixed", mixedMegabyte(), true},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = PackStream(c.input.data(), c.input.size());
    // The 0xEE fill exposes bytes the unpacker left unwritten, unless the input has 0xEE there
    // too. The four spare bytes also give the empty case a real buffer, and they are cut off
    // before the comparison.
    Bytes output(c.input.size() + 4, 0xEE);
    const uint32_t produced = UnpackBlock(stream.data(), stream.size(), output.data(),
                                          output.size(), static_cast<uint32_t>(c.input.size()));
    EXPECT_EQ(produced, c.input.size());
    output.resize(c.input.size());
    EXPECT_TRUE(output == c.input);
    if (c.compressible) {
      EXPECT_LT(stream.size(), c.input.size());
    }
  }
}

TEST(PackStream, FarRepeatCostsLittle) {
  // The second copy of 100 KiB of noise must come out as matches, not literals.
  Bytes input = randomBytes(100000, 3);
  input.insert(input.end(), input.begin(), input.end());
  // The bound is 114,500 bytes for 200,000 of input: 112,500 allows the first copy nine bits a
  // byte, which leaves 2,000 bytes for the entire second copy.
  EXPECT_LT(PackStream(input.data(), input.size()).size(), 100000u * 9 / 8 + 2000);
}

TEST(PackStream, AtLeastAsSmallAsTheIndependentFastestLevel) {
  for (const char* name : {"text", "gradient", "longrange"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(BRONTAVEL_FIXTURES_DIR) + "/brieflz/" + name;
    const Bytes input = test::ReadFileBytes(base + ".bin");
    const Bytes reference = test::ReadFileBytes(base + "-l1.velq");
    // PackStream returns a bare stream, so 8 bytes come off the reference file for its prefix and
    // length field.
    EXPECT_LE(PackStream(input.data(), input.size()).size(), reference.size() - 8);
  }
}

TEST(MakePackedBlock, PrefixLengthThenStream) {
  const Bytes input = textBytes(1000);
  const Bytes block = MakePackedBlock(input.data(), input.size());
  const Bytes stream = PackStream(input.data(), input.size());
  ASSERT_EQ(block.size(), 8 + stream.size());
  EXPECT_EQ(std::memcmp(block.data(), "VELQ", 4), 0);
  // The length field holds the unpacked size, not the size of the stream behind it.
  EXPECT_EQ(readInt32(block.data() + 4), 1000);
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), block.begin() + 8));

  // Empty input may come with a null pointer and gives the header alone, with length 0 and no
  // stream.
  const Bytes empty = MakePackedBlock(nullptr, 0);
  EXPECT_EQ(empty, (Bytes{'V', 'E', 'L', 'Q', 0, 0, 0, 0}));
}

}  // namespace
}  // namespace brontavel
