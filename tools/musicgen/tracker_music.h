// Music made here: ProTracker MOD and FastTracker XM writers, a one-note module of each kind
// with a known fundamental, a one-note PSID tune, and a looping tune of about a minute for
// the default demo (the showcase's tune is in showcase_tune.h). Header-only, so that the tests build the same bytes as the tool.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brontavel::musicgen {

// The Amiga's sample clock as trackers take it: a note of period p plays 3546894.6 / p
// samples per second.
constexpr double kAmigaClock = 3546894.6;
// An XM sample at C-4 (note 49) with no relative note plays 8363 samples per second.
constexpr double kXmMiddleRate = 8363.0;
constexpr int kXmMiddleNote = 49;
// The XM note that releases a held note: its envelope runs on past the sustain point.
constexpr int kXmKeyOff = 97;
constexpr double kPalSidClock = 985248.0;
// Every tone sample holds one cycle of its wave in this many samples.
constexpr int kCycleLength = 32;

// ProTracker periods of octaves 1 to 3, C to B.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

inline double ToneModFrequency(int period) { return kAmigaClock / period / kCycleLength; }
inline double ToneXmFrequency(int note) {
  return kXmMiddleRate * std::pow(2.0, (note - kXmMiddleNote) / 12.0) / kCycleLength;
}
inline uint16_t SidFrequencyRegister(double hertz) {
  return static_cast<uint16_t>(std::lround(hertz * 16777216.0 / kPalSidClock));
}
inline double SidToneFrequency(uint16_t frequencyRegister) {
  return frequencyRegister * kPalSidClock / 16777216.0;
}

enum class Wave { Sine, Square, Saw, Triangle };

// An XM volume envelope: points of (tick, volume 0..64); the volume holds at the sustain
// point until the note is released, then fades by fadeOut per tick (65536 = silent at once).
struct Envelope {
  std::vector<std::pair<int, int>> points;  // at most 12; none = no envelope
  int sustainPoint = -1;                    // -1 = none
  int fadeOut = 0;
};

struct Sample {
  std::string name;
  std::vector<int8_t> data;
  bool looped = true;  // the whole sample loops
  int volume = 64;
  // XM only: where the sample sits between left (0) and right (255), and its envelope.
  int panning = 128;
  Envelope envelope{};
};

// One cell of a pattern: key 0 = no note, else 1 + an index into kPeriods (MOD) or an XM
// note number; sample numbers count from 1.
struct Cell {
  int key = 0;
  int sample = 0;
  int effect = 0;
  int parameter = 0;
  int volume = -1;  // XM volume column 0..64; -1 = empty
};

struct Pattern {
  int channels;
  std::vector<Cell> cells;  // 64 rows of channels cells
  explicit Pattern(int channelCount) : channels(channelCount), cells(64 * channelCount) {}
  Cell& at(int row, int channel) { return cells[row * channels + channel]; }
};

struct Song {
  std::string title;
  int channels = 4;
  int speed = 6;
  int tempo = 125;
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
  std::vector<int> order;
};

// One cycle summed from harmonics: weights[h] is the strength of harmonic h + 1; the loudest
// point reaches the amplitude.
inline std::vector<int8_t> HarmonicSample(const std::vector<double>& weights, int amplitude) {
  std::vector<double> sum(kCycleLength, 0.0);
  double peak = 0;
  for (int i = 0; i < kCycleLength; ++i) {
    for (size_t h = 0; h < weights.size(); ++h)
      sum[i] += weights[h] * std::sin(2 * M_PI * static_cast<double>(h + 1) * i / kCycleLength);
    peak = std::max(peak, std::abs(sum[i]));
  }
  std::vector<int8_t> data(kCycleLength);
  for (int i = 0; i < kCycleLength; ++i)
    data[i] = static_cast<int8_t>(std::lround(peak > 0 ? sum[i] / peak * amplitude : 0));
  return data;
}

inline std::vector<int8_t> CycleSample(Wave wave, int amplitude) {
  std::vector<int8_t> data(kCycleLength);
  for (int i = 0; i < kCycleLength; ++i) {
    double phase = static_cast<double>(i) / kCycleLength;
    double value = 0;
    switch (wave) {
      case Wave::Sine: value = std::sin(2 * M_PI * phase); break;
      case Wave::Square: value = phase < 0.5 ? 1.0 : -1.0; break;
      case Wave::Saw: value = 2 * phase - 1; break;
      case Wave::Triangle: value = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
    }
    data[i] = static_cast<int8_t>(std::lround(value * amplitude));
  }
  return data;
}

// A kick: a falling sine sweep; a hat or snare: noise; both fading out.
inline std::vector<int8_t> DrumSample(bool noise, int length) {
  std::vector<int8_t> data(length);
  uint32_t seed = 12345;
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    double fade = 1.0 - static_cast<double>(i) / length;
    double value;
    if (noise) {
      seed = seed * 1103515245u + 12345u;
      value = static_cast<double>((seed >> 16) & 0xFF) / 127.5 - 1.0;
    } else {
      phase += (180.0 - 130.0 * i / length) / 8287.0;
      value = std::sin(2 * M_PI * phase);
    }
    data[i] = static_cast<int8_t>(std::lround(value * fade * fade * 120));
  }
  return data;
}

namespace detail {
inline void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
inline void PutBig16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
inline void PutLittle16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void PutLittle32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace detail

// A 4-channel "M.K." module at the format's own speed 6 and tempo 125; sample lengths are
// rounded up to an even count.
inline std::vector<uint8_t> WriteMod(const Song& song) {
  using namespace detail;
  std::vector<uint8_t> out;
  PutText(out, song.title, 20);
  for (int s = 0; s < 31; ++s) {
    if (s < static_cast<int>(song.samples.size())) {
      const Sample& sample = song.samples[s];
      int words = static_cast<int>((sample.data.size() + 1) / 2);
      PutText(out, sample.name, 22);
      PutBig16(out, words);
      out.push_back(0);  // finetune
      out.push_back(static_cast<uint8_t>(sample.volume));
      PutBig16(out, 0);
      PutBig16(out, sample.looped ? words : 1);
    } else {
      PutText(out, "", 22);
      PutBig16(out, 0);
      out.push_back(0);
      out.push_back(0);
      PutBig16(out, 0);
      PutBig16(out, 1);
    }
  }
  out.push_back(static_cast<uint8_t>(song.order.size()));
  out.push_back(127);
  for (int i = 0; i < 128; ++i) out.push_back(i < static_cast<int>(song.order.size()) ? song.order[i] : 0);
  PutText(out, "M.K.", 4);
  for (const Pattern& pattern : song.patterns) {
    for (const Cell& cell : pattern.cells) {
      int period = cell.key > 0 ? kPeriods[cell.key - 1] : 0;
      out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | (period >> 8)));
      out.push_back(static_cast<uint8_t>(period));
      out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
      out.push_back(static_cast<uint8_t>(cell.parameter));
    }
  }
  for (const Sample& sample : song.samples) {
    for (int8_t value : sample.data) out.push_back(static_cast<uint8_t>(value));
    if (sample.data.size() % 2) out.push_back(0);
  }
  return out;
}

// An XM with linear frequencies: one instrument per sample, 8-bit sample data, patterns stored
// unpacked.
inline std::vector<uint8_t> WriteXm(const Song& song) {
  using namespace detail;
  std::vector<uint8_t> out;
  PutText(out, "Extended Module: ", 17);
  PutText(out, song.title, 20);
  out.push_back(0x1A);
  PutText(out, "brontavel-musicgen", 20);
  PutLittle16(out, 0x0104);
  PutLittle32(out, 276);
  PutLittle16(out, static_cast<int>(song.order.size()));
  PutLittle16(out, 0);  // restart position
  PutLittle16(out, song.channels);
  PutLittle16(out, static_cast<int>(song.patterns.size()));
  PutLittle16(out, static_cast<int>(song.samples.size()));
  PutLittle16(out, 1);  // linear frequency table
  PutLittle16(out, song.speed);
  PutLittle16(out, song.tempo);
  for (int i = 0; i < 256; ++i) out.push_back(i < static_cast<int>(song.order.size()) ? song.order[i] : 0);
  for (const Pattern& pattern : song.patterns) {
    PutLittle32(out, 9);
    out.push_back(0);
    PutLittle16(out, 64);
    PutLittle16(out, static_cast<int>(pattern.cells.size() * 5));
    for (const Cell& cell : pattern.cells) {
      out.push_back(static_cast<uint8_t>(cell.key));
      out.push_back(static_cast<uint8_t>(cell.sample));
      out.push_back(static_cast<uint8_t>(cell.volume < 0 ? 0 : 0x10 + std::min(cell.volume, 64)));
      out.push_back(static_cast<uint8_t>(cell.effect));
      out.push_back(static_cast<uint8_t>(cell.parameter));
    }
  }
  for (const Sample& sample : song.samples) {
    PutLittle32(out, 263);
    PutText(out, sample.name, 22);
    out.push_back(0);
    PutLittle16(out, 1);
    PutLittle32(out, 40);
    out.insert(out.end(), 96, 0);  // every key plays the one sample
    const Envelope& envelope = sample.envelope;
    const size_t points = std::min<size_t>(envelope.points.size(), 12);
    for (size_t i = 0; i < 12; ++i) {
      PutLittle16(out, i < points ? envelope.points[i].first : 0);
      PutLittle16(out, i < points ? envelope.points[i].second : 0);
    }
    out.insert(out.end(), 48, 0);  // no panning envelope
    out.push_back(static_cast<uint8_t>(points));
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(std::max(envelope.sustainPoint, 0)));
    out.insert(out.end(), 2 + 3, 0);  // no volume loop, panning envelope unused
    out.push_back(static_cast<uint8_t>(points ? 1 | (envelope.sustainPoint >= 0 ? 2 : 0) : 0));
    out.insert(out.end(), 1 + 4, 0);  // panning envelope off, no vibrato
    PutLittle16(out, envelope.fadeOut);
    out.insert(out.end(), 22, 0);
    uint32_t length = static_cast<uint32_t>(sample.data.size());
    PutLittle32(out, length);
    PutLittle32(out, 0);
    PutLittle32(out, sample.looped ? length : 0);
    out.push_back(static_cast<uint8_t>(sample.volume));
    out.push_back(0);                        // finetune
    out.push_back(sample.looped ? 1 : 0);    // forward loop, 8-bit
    out.push_back(static_cast<uint8_t>(sample.panning));
    out.push_back(0);                        // relative note
    out.push_back(0);
    PutText(out, sample.name, 22);
    int8_t previous = 0;  // sample data is stored as differences
    for (int8_t value : sample.data) {
      out.push_back(static_cast<uint8_t>(value - previous));
      previous = value;
    }
  }
  return out;
}

// One sine note held on the two front channels (left and right), looping.
inline Song ToneSong(int key) {
  Song song;
  song.title = "tone";
  song.samples.push_back({"sine", CycleSample(Wave::Sine, 100), true, 64});
  song.patterns.emplace_back(song.channels);
  song.patterns[0].at(0, 0) = {key, 1, 0, 0};
  song.patterns[0].at(0, 1) = {key, 1, 0, 0};
  song.order = {0};
  return song;
}

// periodIndex into kPeriods; ToneModFrequency(kPeriods[periodIndex]) is its pitch.
inline std::vector<uint8_t> ToneMod(int periodIndex) { return WriteMod(ToneSong(periodIndex + 1)); }
// ToneXmFrequency(note) is its pitch.
inline std::vector<uint8_t> ToneXm(int note) { return WriteXm(ToneSong(note)); }

// A PSID (or, with realMachine, an RSID) tune whose init routine starts a held triangle tone;
// the PSID's play routine does nothing, the RSID has none.
inline std::vector<uint8_t> ToneSid(uint16_t frequencyRegister, bool realMachine = false) {
  using namespace detail;
  std::vector<uint8_t> out;
  PutText(out, realMachine ? "RSID" : "PSID", 4);
  PutBig16(out, 2);       // version
  PutBig16(out, 0x7C);    // data offset
  PutBig16(out, 0);       // load address: the first two data bytes
  PutBig16(out, 0x1000);  // init
  PutBig16(out, realMachine ? 0 : 0x1028);  // play: the RTS that ends init
  PutBig16(out, 1);       // songs
  PutBig16(out, 1);       // start song
  PutLittle32(out, 0);    // speed: vertical blank
  PutText(out, "tone", 32);
  PutText(out, "brontavel", 32);
  PutText(out, "", 32);
  PutBig16(out, 0x24);  // PAL, 8580
  out.insert(out.end(), 4, 0);
  PutLittle16(out, 0x1000);
  auto store = [&](int value, int address) {
    out.insert(out.end(), {0xA9, static_cast<uint8_t>(value), 0x8D, static_cast<uint8_t>(address),
                           static_cast<uint8_t>(address >> 8)});
  };
  store(0x0F, 0xD418);  // volume
  store(frequencyRegister & 0xFF, 0xD400);
  store(frequencyRegister >> 8, 0xD401);
  store(0x00, 0xD405);  // no attack, no decay
  store(0xF0, 0xD406);  // full sustain
  store(0x00, 0xD402);
  store(0x08, 0xD403);
  store(0x11, 0xD404);  // triangle, gate on
  out.push_back(0x60);  // RTS, at 0x1028
  return out;
}

// A minute of music in A minor: bass, drums, an arpeggiated chord and a melody over the
// chords Am F C G, eight patterns of 64 rows that loop back to the start.
inline Song DemoTune() {
  Song song;
  song.title = "brontavel";
  song.samples = {
      {"bass", CycleSample(Wave::Saw, 90), true, 48},
      {"chord", CycleSample(Wave::Square, 60), true, 28},
      {"lead", CycleSample(Wave::Triangle, 110), true, 52},
      {"kick", DrumSample(false, 2400), false, 64},
      {"hat", DrumSample(true, 900), false, 40},
  };
  // Roots of the chords (indices into kPeriods, octave 1), their thirds and arpeggios.
  const int roots[4] = {9, 5, 0, 7};  // A F C G
  const int thirds[4] = {3, 4, 4, 4};
  const int arpeggio[4] = {0x37, 0x47, 0x47, 0x47};
  // Melody steps of a bar as chord tones counted up from the root an octave above the bass
  // (0 root, 1 third, 2 fifth, 3 the root an octave higher, ...); -1 rests.
  const int melodyA[16] = {3, -1, 4, -1, 5, -1, 4, 3, 2, -1, 3, -1, 1, -1, -1, -1};
  const int melodyB[16] = {5, -1, 5, 4, 3, -1, 2, -1, 3, 4, 5, -1, 6, -1, 5, -1};
  auto chordTone = [&](int bar, int tone) {
    const int steps[3] = {0, thirds[bar], 7};
    return steps[tone % 3] + 12 * (tone / 3);
  };
  auto makePattern = [&](bool drums, const int* melody) {
    Pattern pattern(song.channels);
    for (int bar = 0; bar < 4; ++bar) {
      int root = roots[bar];
      for (int step = 0; step < 16; ++step) {
        int row = bar * 16 + step;
        if (step % 4 == 0 || step == 14) pattern.at(row, 0) = {root + 1, 1, 0, 0};
        if (drums) {
          bool kick = step == 0 || step == 8 || step == 10;
          if (kick) pattern.at(row, 1) = {1 + 12, 4, 0, 0};
          else if (step % 2 == 0) pattern.at(row, 1) = {1 + 24, 5, 0xC, step % 4 == 0 ? 48 : 20};
        }
        pattern.at(row, 2) = step == 0 ? Cell{root + 12 + 1, 2, 0, arpeggio[bar]} : Cell{0, 0, 0, arpeggio[bar]};
        if (melody && melody[step] >= 0) {
          int key = root + 12 + chordTone(bar, melody[step]);
          while (key > 35) key -= 12;
          pattern.at(row, 3) = {key + 1, 3, 0, 0};
        }
      }
    }
    return pattern;
  };
  song.patterns.push_back(makePattern(true, nullptr));
  song.patterns.push_back(makePattern(true, melodyA));
  song.patterns.push_back(makePattern(true, melodyB));
  song.patterns.push_back(makePattern(false, melodyA));
  song.order = {0, 1, 2, 1, 3, 2, 1, 2};
  return song;
}

}  // namespace brontavel::musicgen
