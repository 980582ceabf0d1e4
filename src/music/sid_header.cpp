#include "music/sid_header.h"

#include <cstdio>
#include <cstring>

namespace brontavel {
namespace {

// Header fields; every number in the header is big-endian.
constexpr size_t kVersion = 4, kDataOffset = 6, kLoadAddress = 8, kInitAddress = 10,
                 kPlayAddress = 12, kSongCount = 14, kStartSong = 16, kSpeed = 18, kFlags = 0x76;
constexpr size_t kVersion1HeaderSize = 0x76, kHeaderSize = 0x7C;
constexpr size_t kC64Memory = 0x10000, kFewestC64Bytes = 2;
constexpr uint32_t kMostSongs = 256;
// The lowest address a real C64 loads a program to; RSID tunes may not start below it.
constexpr uint32_t kLowestRealLoadAddress = 0x07E8;
constexpr uint32_t kBasicFlag = 1 << 1;

uint32_t big16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t big32(const uint8_t* p) { return big16(p) << 16 | big16(p + 2); }

std::string hex(uint32_t value, int digits = 4) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// BASIC ROM, I/O and kernal ROM: banked in when an RSID tune's init runs.
bool underRomOrIo(uint32_t address) {
  return (address >= 0xA000 && address < 0xC000) || address >= 0xD000;
}

}  // namespace

bool IsSidTune(const uint8_t* data, size_t size) {
  return data && size >= 4 && (std::memcmp(data, "PSID", 4) == 0 || std::memcmp(data, "RSID", 4) == 0);
}

std::string SidHeaderProblem(const uint8_t* data, size_t size) {
  if (!IsSidTune(data, size)) return "is no SID tune (it starts with neither PSID nor RSID)";
  const bool realMachine = data[0] == 'R';
  const std::string tune = realMachine ? "is an RSID tune " : "is a PSID tune ";
  const std::string cutShort =
      tune + "cut short inside its header (" + std::to_string(size) + " bytes)";
  if (size < kVersion1HeaderSize) return cutShort;
  const uint32_t version = big16(data + kVersion);
  const uint32_t firstVersion = realMachine ? 2 : 1;
  if (version < firstVersion || version > 4) {
    return tune + "of version " + std::to_string(version) + ", which does not exist (versions " +
           std::to_string(firstVersion) + " to 4 do)";
  }
  const size_t headerSize = version == 1 ? kVersion1HeaderSize : kHeaderSize;
  if (size < headerSize) return cutShort;
  const uint32_t dataOffset = big16(data + kDataOffset);
  if (dataOffset != headerSize) {
    return tune + "whose data offset is " + hex(dataOffset) + ", not " + hex(headerSize, 2) +
           ": the data of version " + std::to_string(version) + " follows its header";
  }
  if (size == headerSize) return tune + "with no data after its header";

  // A load address of 0 means the first two data bytes hold it, low byte first.
  const uint32_t loadField = big16(data + kLoadAddress);
  uint32_t load = loadField;
  size_t c64Start = headerSize;
  if (loadField == 0) {
    if (size - headerSize < 2) return tune + "whose data is too short to hold its load address";
    load = static_cast<uint32_t>(data[headerSize] | data[headerSize + 1] << 8);
    c64Start += 2;
  }
  const size_t c64Length = size - c64Start;
  // The format allows a single byte, but the decoder reads the first two.
  if (c64Length < kFewestC64Bytes) {
    return tune + (c64Length == 0 ? "with no C64 data after its load address"
                                  : "with a single byte of C64 data, where the player reads two");
  }
  if (load + c64Length > kC64Memory) {
    return tune + "whose " + std::to_string(c64Length) + " bytes of C64 data, loaded at " +
           hex(load) + ", run past the end of the 64 KiB of C64 memory";
  }

  const uint32_t songs = big16(data + kSongCount);
  if (songs < 1 || songs > kMostSongs) {
    return tune + "whose song count " + std::to_string(songs) + " is outside 1..256";
  }
  // Start song 0 stands for the first song.
  const uint32_t startSong = big16(data + kStartSong);
  if (startSong > songs) {
    return tune + "whose start song " + std::to_string(startSong) + " is outside 1.." +
           std::to_string(songs);
  }
  if (!realMachine) return {};

  // An RSID tune runs as on a real C64: loaded by the machine, started by its init routine
  // or by RUN, driving its own interrupts.
  if (loadField != 0) {
    return tune + "whose load address field is " + hex(loadField) +
           ": an RSID tune keeps its load address at the start of its data and the field 0";
  }
  if (const uint32_t play = big16(data + kPlayAddress); play != 0) {
    return tune + "whose play address is " + hex(play) +
           ": an RSID tune sets up its own interrupts and the field is 0";
  }
  if (const uint32_t speed = big32(data + kSpeed); speed != 0) {
    return tune + "whose speed field is " + hex(speed, 8) +
           ": an RSID tune runs on its own timers and the field is 0";
  }
  if (load < kLowestRealLoadAddress) {
    return tune + "loaded at " + hex(load) + ", below " + hex(kLowestRealLoadAddress) +
           ", the lowest address a real C64 loads to";
  }
  const uint32_t init = big16(data + kInitAddress);
  if (big16(data + kFlags) & kBasicFlag) {
    if (init == 0) return {};
    return tune + "in BASIC whose init address is " + hex(init) +
           ": RUN starts a BASIC tune and the field is 0";
  }
  const uint32_t start = init == 0 ? load : init;
  if (underRomOrIo(start)) {
    return tune + "whose init address " + hex(start) +
           " lies under ROM or I/O (0xA000..0xBFFF, 0xD000..0xFFFF)";
  }
  const uint32_t last = load + static_cast<uint32_t>(c64Length) - 1;
  if (start < load || start > last) {
    return tune + "whose init address " + hex(start) + " lies outside its data (" + hex(load) +
           ".." + hex(last) + ")";
  }
  return {};
}

}  // namespace brontavel
