/*
 * Tests the unpacking of packed blocks at two levels. UnpackBlock is given bare streams, from
 * fixtures and built by hand, mostly with guard bytes behind the destination, so that its limits
 * are seen as well as its output. GetSlotData is given whole slot fields and must tell plain data,
 * packed blocks and file paths apart, leaving the address and size it settled on in a
 * SlotDataState. The arena passed with the state stays alive until the returned data has been
 * compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/pack.h"
#include "core/slot_data.h"
#include "core/unpack.h"
#include "platform/fields.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

using Bytes = std::vector<uint8_t>;

// Room behind the expected length: the last match is copied whole and may run past that length,
// but not past the capacity, which is the length plus this.
constexpr size_t kSpare = 4;
// Differs from the zeros the destination is filled with, so a stray zero written into the guards
// shows.
constexpr uint8_t kGuard = 0xEE;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A block is the four letters VELQ, the unpacked length as an int32 and, from byte 8, the stream.
// The length is written as given, even when it is negative or does not fit the stream.
Bytes packedBlock(int32_t length, const Bytes& stream) {
  Bytes block(8);
  std::memcpy(block.data(), "VELQ", 4);
  writeInt32(block.data() + 4, length);
  block.insert(block.end(), stream.begin(), stream.end());
  return block;
}

// Unpacks into a buffer of N + 4 bytes followed by guard bytes that must stay untouched.
struct Unpacked {
  // Can exceed the expected length: the hand-made stream whose last match passes N produces 6
  // bytes for an expected 3.
  uint32_t produced;
  Bytes bytes;
  bool guardsIntact;
};

Unpacked unpackGuarded(const Bytes& stream, uint32_t expectedLength) {
  const size_t capacity = size_t{expectedLength} + kSpare;
  Bytes buffer(capacity + 64, kGuard);
  std::fill(buffer.begin(), buffer.begin() + capacity, 0);
  const uint32_t produced =
      UnpackBlock(stream.data(), stream.size(), buffer.data(), capacity, expectedLength);
  bool guardsIntact = true;
  for (size_t i = capacity; i < buffer.size(); ++i) guardsIntact &= buffer[i] == kGuard;
  // Capped, so that a count above the capacity cannot pull guard bytes into the result.
  buffer.resize(std::min<size_t>(produced, capacity));
  return {produced, buffer, guardsIntact};
}

// Each name is paired with each level, so six plain files check eighteen packed ones.
const char* const kFixtureNames[] = {"text", "random", "zeros", "gradient", "longrange", "tiny"};
const char* const kFixtureLevels[] = {"1", "5", "10"};

std::string fixturePath(const std::string& file) {
  return std::string(BRONTAVEL_FIXTURES_DIR) + "/brieflz/" + file;
}

TEST(UnpackBlock, IndependentPackerFixturesUnpackExactly) {
  for (const char* name : kFixtureNames) {
    const Bytes expected = test::ReadFileBytes(fixturePath(std::string(name) + ".bin"));
    for (const char* level : kFixtureLevels) {
      SCOPED_TRACE(std::string(name) + " level " + level);
      const Bytes block =
          test::ReadFileBytes(fixturePath(std::string(name) + "-l" + level + ".velq"));
      // Stops the test early, since the header reads and the begin() + 8 below need these eight
      // bytes.
      ASSERT_GE(block.size(), 8u);
      ASSERT_EQ(std::memcmp(block.data(), "VELQ", 4), 0);
      const int32_t length = readInt32(block.data() + 4);
      // A negative length fails here too, as it turns into a huge size_t, before it is used as an
      // unsigned one.
      ASSERT_EQ(static_cast<size_t>(length), expected.size());

      const Unpacked direct =
          unpackGuarded(Bytes(block.begin() + 8, block.end()), static_cast<uint32_t>(length));
      EXPECT_EQ(direct.produced, expected.size());
      EXPECT_TRUE(direct.guardsIntact);
      EXPECT_TRUE(direct.bytes == expected);

      SlotDataState state;
      MemoryArena arena;
      // The size argument is 0 and the block is still unpacked: its header decides, and the true
      // length arrives in lastDataSize.
      const uint8_t* data = GetSlotData(state, arena, block.data(), 0, block.size());
      EXPECT_EQ(data, state.lastDataAddress);
      ASSERT_EQ(state.lastDataSize, length);
      EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0);
    }
  }
}

struct StreamCase {
  const char* name;
  Bytes stream;
  uint32_t expectedLength;
  uint32_t produced;
  std::string output;  // the bytes written, up to the destination capacity
};

// Control words are little-endian, read from bit 15 down: bytes 00 80 hold bit 15 alone.
TEST(UnpackBlock, HandMadeStreams) {
  // The first of the fourteen letters is the leading literal, which has no control bit; the other
  // thirteen use up the thirteen 0 bits of the first word.
  const std::string letters = "abcdefghijklmn";
  // Word 0x0005: 13 literals, a match, length data bit 0 and "more"; the next word (length
  // data 0, end; offset gamma 2) is read only after the 13 literal bytes.
  const Bytes acrossWords =
      bytesOf(std::string("a\x05\x00", 3) + letters.substr(1) + std::string(3, '\0'));

  // A 0 bit is a literal, a 1 bit a match. A gamma number starts at 1 and grows by pairs of bits,
  // a data bit and one that says whether more follow; the match length is that number plus 2. So
  // 0x1400 means three literals, a match, the pairs 0 1 and 0 0 for gamma 4 and length 6, then 0 0
  // for offset gamma 2. With byte 03 the offset is 4, and abcd grows by abcdab.
  const StreamCase cases[] = {
      {"first literal only", {'z'}, 1, 1, "z"},
      {"literals only", {'a', 0x00, 0x00, 'b', 'c'}, 3, 3, "abc"},
      {"offset 1 repeats the last byte ten times",
       {'x', 0x00, 0xA8, 0x00}, 11, 11, std::string(11, 'x')},
      {"both gammas 2: length 4, offset byte + 1",
       {'a', 0x00, 0x10, 'b', 'c', 'd', 0x03}, 8, 8, "abcdabcd"},
      {"length gamma 3", {'a', 0x00, 0x18, 'b', 'c', 'd', 0x03}, 9, 9, "abcdabcda"},
      {"length gamma 4", {'a', 0x00, 0x14, 'b', 'c', 'd', 0x03}, 10, 10, "abcdabcdab"},
      {"control word runs out inside a gamma number", acrossWords, 20, 20,
       letters + std::string(6, 'n')},
      {"last match past N is copied whole", {'a', 0x00, 0x40, 'b', 0x00}, 3, 6, "abbbbb"},
      {"truncated literal", {'a', 0x00, 0x00, 'b'}, 3, 2, "ab"},
      {"truncated control word", {'a', 0x00}, 5, 1, "a"},
      {"truncated offset byte", {'a', 0x00, 0x40, 'b'}, 6, 2, "ab"},
      {"offset before the start", {'a', 0x00, 0x80, 0x01}, 5, 1, "a"},
      {"length too large for 32 bits",
       {'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, 5, 1,
       "a"},
      {"huge length stops at the destination end",
       {'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, 5, 9, std::string(9, 'a')},
      {"empty source", {}, 4, 0, ""},
  };
  // A stream that breaks off raises no error but gives a count short of the expected length, as
  // with the truncated literal: 2 bytes of 3.
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Unpacked result = unpackGuarded(c.stream, c.expectedLength);
    EXPECT_EQ(result.produced, c.produced);
    EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), c.output);
    EXPECT_TRUE(result.guardsIntact);
  }
}

TEST(UnpackBlock, ExpectedLengthZeroWritesNothing) {
  const Bytes stream = {'a', 0x00, 0x00, 'b'};
  uint8_t destination[4] = {kGuard, kGuard, kGuard, kGuard};
  // Not even the leading literal is written, though the destination has room for four bytes.
  EXPECT_EQ(UnpackBlock(stream.data(), stream.size(), destination, sizeof destination, 0), 0u);
  EXPECT_EQ(destination[0], kGuard);
}

struct ProgressLog {
  std::vector<uint32_t> calls;
};

TEST(UnpackBlock, ProgressCallbackEveryQuarterMillionMatches) {
  // 262,145 matches of length 4, offset 1, after one literal: the counter passes 0x100000
  // on the last one.
  constexpr uint32_t kMatches = 262145;
  Bytes stream = {0};
  size_t wordAt = 0;
  int bitsLeft = 0;
  for (uint32_t m = 0; m < kMatches; ++m) {
    for (int bit = 0; bit < 5; ++bit) {  // 1, then length gamma 2, then offset gamma 2
      // A word is reserved only when its first bit is needed, because the unpacker fetches words
      // that way. Three matches use 15 bits; the fourth puts its leading 1 in the last bit, and
      // its gamma bits open a new word that must come before its offset byte.
      if (bitsLeft == 0) {
        wordAt = stream.size();
        stream.insert(stream.end(), {0, 0});
        bitsLeft = 16;
      }
      --bitsLeft;
      // After the decrement bitsLeft is the bit's index in the word. The first is 15, which is bit
      // 7 of the second byte, as words are little-endian.
      if (bit == 0) stream[wordAt + bitsLeft / 8] |= 1 << (bitsLeft % 8);
    }
    stream.push_back(0);
  }
  const uint32_t length = 1 + 4 * kMatches;
  Bytes destination(length + kSpare);
  ProgressLog log;
  // Captures nothing, so it converts to a plain function pointer; the log travels through the
  // context argument.
  const auto record = [](uint32_t produced, void* context) {
    static_cast<ProgressLog*>(context)->calls.push_back(produced);
  };
  EXPECT_EQ(UnpackBlock(stream.data(), stream.size(), destination.data(), destination.size(),
                        length, record, &log),
            length);
  // The count is the one before the last match is copied: 1048577 of 1048581.
  EXPECT_EQ(log.calls, std::vector<uint32_t>{length - 4});
}

std::string temporaryFile(const std::string& name, const Bytes& contents) {
  const std::string path = ::testing::TempDir() + "/unpack_test_" + name;
  // Mode "wb" empties a file left under the same fixed name by an earlier run.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
  }
  return path;
}

Bytes pathField(const std::string& path) {
  Bytes field(path.begin(), path.end());
  // The zero bytes end the path inside the field.
  field.resize(field.size() + 16, 0);
  return field;
}

TEST(GetSlotData, FieldKinds) {
  const Bytes plain = bytesOf("PNG? plain bytes");
  const Bytes contents = bytesOf("file contents, read whole");
  const std::string plainFile = temporaryFile("plain.bin", contents);
  const std::string packedFile =
      temporaryFile("packed.velq", MakePackedBlock(contents.data(), contents.size()));
  const std::string missingFile = ::testing::TempDir() + "/unpack_test_no_such_file";
  // A leftover of this name would turn the missing-file case into a file read.
  std::remove(missingFile.c_str());

  struct FieldCase {
    const char* name;
    Bytes field;
    int32_t size;
    // True when the field's own address comes back.
    bool inPlace;
    int32_t lastSize;
    // Left empty to skip the comparison.
    Bytes data;  // what the returned address holds
  };
  // A VELQ header counts for more than the size beside it, a negative size makes the field a path,
  // and a plain field stays in place with its size as given. A packed length that is negative,
  // above kMaxUnpackedLength or cut off yields size 0 and an address other than the field's, with
  // four zero bytes to read.
  const FieldCase cases[] = {
      {"plain field in place", plain, 7, true, 7, plain},
      {"plain field, size 0", plain, 0, true, 0, plain},
      {"NUL inside the prefix is not packed", bytesOf(std::string("VEL\0Q\0\0\0", 8)), 3, true, 3,
       {}},
      {"packed block", MakePackedBlock(plain.data(), plain.size()), 0, false, 16, plain},
      {"packed block whatever the size says", MakePackedBlock(plain.data(), plain.size()), 99,
       false, 16, plain},
      {"N = 0 gives a zero block", packedBlock(0, {}), 0, false, 0, {0, 0, 0, 0}},
      {"file read", pathField(plainFile), -1, false, 25, contents},
      {"packed file unpacked", pathField(packedFile), -1, false, 25, contents},
      {"missing file keeps address and size", pathField(missingFile), -5, true, -5, {}},
      {"negative N gives an empty block", packedBlock(-1, {'a'}), 0, false, 0, {0, 0, 0, 0}},
      {"absurd N gives an empty block", packedBlock(kMaxUnpackedLength + 1, {'a'}), 0, false, 0,
       {0, 0, 0, 0}},
      {"header cut short", bytesOf("VELQ\x05"), 0, false, 0, {0, 0, 0, 0}},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    SlotDataState state;
    MemoryArena arena;
    const uint8_t* data = GetSlotData(state, arena, c.field.data(), c.size, c.field.size());
    EXPECT_EQ(data, state.lastDataAddress);
    EXPECT_EQ(data == c.field.data(), c.inPlace);
    EXPECT_EQ(state.lastDataSize, c.lastSize);
    if (!c.data.empty()) {
      EXPECT_EQ(std::memcmp(data, c.data.data(), c.data.size()), 0);
    }
  }
}

TEST(GetSlotData, PackedFieldInsideASlotImage) {
  const Bytes logo = bytesOf(std::string(3000, 'L') + "end");
  test::SlotImage image;
  image.setBytes(SlotId::LG0, 60, logo, /*packed=*/true);
  const Slots slots = image.slots();
  SlotDataState state;
  MemoryArena arena;
  // The field starts 60 bytes into the payload, so its limit is the capacity less 60. The size
  // comes back as 3,003 although 0 went in.
  const uint8_t* data = GetSlotData(state, arena, slots.payload(SlotId::LG0) + 60, 0,
                                    payloadCapacity(SlotId::LG0) - 60);
  ASSERT_EQ(state.lastDataSize, static_cast<int32_t>(logo.size()));
  EXPECT_EQ(std::memcmp(data, logo.data(), logo.size()), 0);
  EXPECT_EQ(data[logo.size()], 0);  // the spare bytes are zero
}

}  // namespace
}  // namespace brontavel

namespace brontavel {
namespace {

// A field naming something that is not a regular file reads as a file that did not open.
TEST(GetSlotDataFiles, OnlyRegularFilesAreRead) {
  // mkfifo fails on an existing path, so the process id keeps concurrent runs apart.
  const std::string fifo = "/tmp/brontavel-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Reading these like files would go wrong in different ways: opening a FIFO that has no writer
  // blocks, /dev/zero has no end, and /tmp is a directory.
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/tmp")}) {
    std::vector<uint8_t> field(path.begin(), path.end());
    field.push_back(0);
    MemoryArena arena;
    SlotDataState state;
    const uint8_t* data = GetSlotData(state, arena, field.data(), -1, field.size());
    EXPECT_EQ(data, field.data()) << path;
    EXPECT_EQ(state.lastDataSize, -1) << path;
  }
  unlink(fifo.c_str());
}

}  // namespace
}  // namespace brontavel
