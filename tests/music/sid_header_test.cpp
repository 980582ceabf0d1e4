// The SID tune header as the decoders take it: each rule broken once on the tone tunes made
// by musicgen is refused with its own reason and never reaches the decoder; the tunes the
// format allows open and render, and the tone sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/musicgen/tracker_music.h"
#include "music/decoder_music.h"
#include "music/sid_header.h"

namespace brontavel {
namespace {

using Tune = std::vector<uint8_t>;
// The data starts here, at byte 124. A load address field of 0 puts two address bytes first, so
// the C64 code then begins at 0x7E.
constexpr size_t kHeader = 0x7C;  // version 2 to 4; the tone tunes are version 2

// Each call builds a fresh tune, so a case can edit its own without touching the next.
Tune Psid() { return musicgen::ToneSid(musicgen::SidFrequencyRegister(440.0)); }
Tune Rsid() { return musicgen::ToneSid(musicgen::SidFrequencyRegister(440.0), true); }

// Header fields store the high byte first: 257 becomes 01 01 and 0xF000 becomes F0 00. Bits above
// the sixteenth are dropped, and there is no bounds check, so the tune must still hold both bytes
// at the offset.
void PutBig16(Tune& tune, size_t at, uint32_t value) {
  tune[at] = static_cast<uint8_t>(value >> 8);
  tune[at + 1] = static_cast<uint8_t>(value);
}

// The load address at the start of the data, where a load address field of 0 sends the reader.
void PutDataLoadAddress(Tune& tune, uint32_t address) {
  // Low byte first, the reverse of the header fields: 0x07E7 is stored as E7 07. The tune must
  // reach at least kHeader + 2 bytes.
  tune[kHeader] = static_cast<uint8_t>(address);
  tune[kHeader + 1] = static_cast<uint8_t>(address >> 8);
}

// Takes the tune by value and hands the edited copy back, which lets a table row be one
// expression.
Tune Edited(Tune tune, const std::function<void(Tune&)>& edit) {
  edit(tune);
  return tune;
}

// Cutting at 0x70 ends before the 0x76 bytes of a version 1 header. 0x78 lies between the two
// header sizes, so only a check that knows version 2 needs 0x7C refuses it.
Tune Cut(Tune tune, size_t size) {
  tune.resize(size);
  return tune;
}

// A PSID of c64Bytes returns (RTS) loaded at load, whose init is the first of them.
Tune PsidAt(uint32_t load, size_t c64Bytes) {
  Tune tune = Psid();
  // Shrinking first drops the tone code. The next resize fills only the bytes it adds, so without
  // this step the old code would stay in front of the returns.
  tune.resize(kHeader + 2);
  tune.resize(kHeader + 2 + c64Bytes, 0x60);
  PutDataLoadAddress(tune, load);
  // Init must follow the new load address, otherwise it would still point to where the tone code
  // was loaded.
  PutBig16(tune, 10, load);  // init
  PutBig16(tune, 12, 0);     // no play routine
  return tune;
}

TEST(SidHeader, EachRuleBrokenOnceIsRefusedBeforeTheDecoder) {
  // One row is one broken rule; the name in rule shows up in the trace when the row fails.
  struct Case {
    const char* rule;
    Tune tune;
    std::string reason;  // part of the problem text
  };
  // Offsets used by the edits: 4 version, 6 data offset, 8 load address, 10 init, 12 play, 14 song
  // count, 16 start song, 18 to 21 speed, 0x76 flags. Many rows sit one step past a limit: 0x11
  // bytes at 0xFFF0 would end at 0x10000, one past the last C64 address 0xFFFF.
  const Case cases[] = {
      {"cut inside the version 1 header", Cut(Psid(), 0x70), "cut short inside its header (112 bytes)"},
      {"cut inside the version 2 header", Cut(Psid(), 0x78), "cut short inside its header (120 bytes)"},
      {"PSID version 0", Edited(Psid(), [](Tune& t) { PutBig16(t, 4, 0); }), "of version 0"},
      {"PSID version 5", Edited(Psid(), [](Tune& t) { PutBig16(t, 4, 5); }),
       "of version 5, which does not exist (versions 1 to 4 do)"},
      {"RSID version 1", Edited(Rsid(), [](Tune& t) { PutBig16(t, 4, 1); }),
       "is an RSID tune of version 1, which does not exist (versions 2 to 4 do)"},
      {"data offset past the end", Edited(Psid(), [](Tune& t) { PutBig16(t, 6, 0xF000); }),
       "whose data offset is 0xF000, not 0x7C"},
      {"data offset of version 1 in version 2", Edited(Psid(), [](Tune& t) { PutBig16(t, 6, 0x76); }),
       "whose data offset is 0x0076, not 0x7C"},
      {"data offset of version 2 in version 1", Edited(Psid(), [](Tune& t) { PutBig16(t, 4, 1); }),
       "whose data offset is 0x007C, not 0x76"},
      {"no data after the header", Cut(Psid(), kHeader), "with no data after its header"},
      {"data too short for its load address", Cut(Psid(), kHeader + 1),
       "whose data is too short to hold its load address"},
      {"no C64 data after the load address", Cut(Psid(), kHeader + 2),
       "with no C64 data after its load address"},
      {"a single C64 byte", Cut(Psid(), kHeader + 3), "with a single byte of C64 data"},
      {"load address field with a single C64 byte",
       Edited(Cut(Psid(), kHeader + 1), [](Tune& t) { PutBig16(t, 8, 0x1000); }),
       "with a single byte of C64 data"},
      {"data past the end of C64 memory", PsidAt(0xFFF0, 0x11),
       "whose 17 bytes of C64 data, loaded at 0xFFF0, run past the end of the 64 KiB"},
      {"data past the end from the load address field",
       Edited(Psid(), [](Tune& t) { PutBig16(t, 8, 0xFFFF); }), "loaded at 0xFFFF, run past"},
      {"no song", Edited(Psid(), [](Tune& t) { PutBig16(t, 14, 0); }),
       "whose song count 0 is outside 1..256"},
      {"257 songs", Edited(Psid(), [](Tune& t) { PutBig16(t, 14, 257); }),
       "whose song count 257 is outside 1..256"},
      {"start song after the last", Edited(Psid(), [](Tune& t) { PutBig16(t, 16, 2); }),
       "whose start song 2 is outside 1..1"},
      {"RSID with a load address field", Edited(Rsid(), [](Tune& t) { PutBig16(t, 8, 0x0FFE); }),
       "whose load address field is 0x0FFE"},
      {"RSID with a play address", Edited(Rsid(), [](Tune& t) { PutBig16(t, 12, 0x1028); }),
       "whose play address is 0x1028"},
      {"RSID with a speed", Edited(Rsid(), [](Tune& t) { t[21] = 1; }),
       "whose speed field is 0x00000001"},
      {"RSID loaded below 0x07E8", Edited(Rsid(), [](Tune& t) {
         // One below the lowest address allowed to an RSID.
         PutDataLoadAddress(t, 0x07E7);
         // Init 0 stands for the load address. The 41 bytes now end at 0x080F, so the former init
         // 0x1000 would break a second rule, and the row could be refused for the wrong reason.
         PutBig16(t, 10, 0);
       }),
       "loaded at 0x07E7, below 0x07E8"},
      {"RSID in BASIC with an init address", Edited(Rsid(), [](Tune& t) { PutBig16(t, 0x76, 0x26); }),
       "in BASIC whose init address is 0x1000"},
      {"RSID init under the BASIC ROM", Edited(Rsid(), [](Tune& t) {
         // The data now spans 0x9FF0 to 0xA018, so init 0xA000 lies inside it and only the ROM
         // rule is broken.
         PutDataLoadAddress(t, 0x9FF0);
         PutBig16(t, 10, 0xA000);
       }),
       "whose init address 0xA000 lies under ROM or I/O"},
      {"RSID init under I/O", Edited(Rsid(), [](Tune& t) {
         // Same idea for I/O: 0xD000 lies inside the data from 0xCFF0 to 0xD018.
         PutDataLoadAddress(t, 0xCFF0);
         PutBig16(t, 10, 0xD000);
       }),
       "whose init address 0xD000 lies under ROM or I/O"},
      {"RSID init after its data", Edited(Rsid(), [](Tune& t) { PutBig16(t, 10, 0x1029); }),
       "whose init address 0x1029 lies outside its data (0x1000..0x1028)"},
      {"RSID init before its data", Edited(Rsid(), [](Tune& t) { PutBig16(t, 10, 0x0FFF); }),
       "whose init address 0x0FFF lies outside its data"},
      {"no SID tune", Edited(Psid(), [](Tune& t) { t[0] = 'X'; }), "is no SID tune"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string problem = SidHeaderProblem(c.tune.data(), c.tune.size());
    // Searches for a part of the text, so a row need not repeat the whole sentence; the full
    // problem is printed on a mismatch.
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    EXPECT_EQ(OpenSidDecoder(c.tune.data(), c.tune.size()), nullptr);
  }
}

// Several rows are the allowed neighbours of refused ones: 256 songs against 257, version 4
// against 5, 0x10 bytes at 0xFFF0 against 0x11, two C64 bytes against one.
TEST(SidHeader, TunesTheFormatAllowsOpenAndRender) {
  const std::pair<const char*, Tune> cases[] = {
      {"PSID", Psid()},
      {"RSID starting at its load address", Edited(Rsid(), [](Tune& t) { PutBig16(t, 10, 0); })},
      {"start song 0 for the first", Edited(Psid(), [](Tune& t) { PutBig16(t, 16, 0); })},
      {"256 songs, starting with the last", Edited(Psid(), [](Tune& t) {
         // 256 needs both bytes of the field (01 00); a reader that took only the low byte would
         // see no songs.
         PutBig16(t, 14, 256);
         PutBig16(t, 16, 256);
       })},
      {"version 4", Edited(Psid(), [](Tune& t) { PutBig16(t, 4, 4); })},
      {"data up to the last byte of C64 memory", PsidAt(0xFFF0, 0x10)},
      {"two C64 bytes", Edited(Cut(Psid(), kHeader + 2), [](Tune& t) {
         // With the load address in the header, the two bytes left after it count as C64 data and
         // no longer as an address.
         PutBig16(t, 8, 0x1000);
         t[kHeader] = 0xA9;  // the tone code's first bytes: LDA #$0F
         t[kHeader + 1] = 0x0F;
       })},
  };
  for (const auto& [name, tune] : cases) {
    SCOPED_TRACE(name);
    // An empty text is how the check says that it found nothing wrong.
    EXPECT_EQ(SidHeaderProblem(tune.data(), tune.size()), "");
    std::unique_ptr<MusicDecoder> decoder = OpenSidDecoder(tune.data(), tune.size());
    ASSERT_NE(decoder, nullptr);
    // Stereo: 4096 frames take 8192 samples.
    std::vector<int16_t> frames(2 * 4096);
    EXPECT_EQ(decoder->render(frames.data(), 4096), 4096u);
  }
  // The tone itself, to show the decoder plays what the check let through.
  const Tune psid = Psid();
  std::unique_ptr<MusicDecoder> tone = OpenSidDecoder(psid.data(), psid.size());
  ASSERT_NE(tone, nullptr);
  std::vector<int16_t> frames(2 * 4096);
  tone->render(frames.data(), 4096);
  // The rows above check only how many frames come back. This buffer starts as zeros, so a silent
  // decoder would leave the maximum at 0.
  EXPECT_NE(*std::max_element(frames.begin(), frames.end()), 0);
}

}  // namespace
}  // namespace brontavel
