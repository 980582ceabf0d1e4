// A PSID made here with the header fields of a public tune that sent the SID decoder far
// past its file: the tone tune grown to that tune's 4,395 bytes (zeros stand in for its
// music) with its data offset set, 0xF000 in that tune (0xFFFF, FF FF in bytes 6-7, does
// the same to others).
#pragma once

#include <cstdint>
#include <vector>

#include "../../tools/musicgen/tracker_music.h"

namespace brontavel::test {

inline std::vector<uint8_t> PsidWithDataOffset(uint16_t dataOffset) {
  std::vector<uint8_t> tune = musicgen::ToneSid(musicgen::SidFrequencyRegister(440.0));
  tune.resize(4395);
  tune[6] = static_cast<uint8_t>(dataOffset >> 8);
  tune[7] = static_cast<uint8_t>(dataOffset);
  return tune;
}

}  // namespace brontavel::test
