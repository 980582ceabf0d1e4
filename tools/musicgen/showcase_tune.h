// The showcase demo's tune: an XM of nine instruments on ten channels in D minor, ten orders
// of 64 rows at speed 6 and tempo 125 (76.8 seconds) that loop back to the start. Header-only,
// so that the tests build the same bytes as the tool.
#pragma once

#include <array>
#include <string>

#include "tracker_music.h"

namespace brontavel::musicgen {

namespace showcase {

// Instruments, numbered from 1 as the pattern cells name them.
enum Instrument { Bass = 1, Kick, Snare, Hat, Pad, Lead, Echo, Pluck, Crash };
// Channels.
enum Channel { BassLine, Drums, Hats, PadLow, PadMid, PadHigh, Melody, MelodyEcho, Arpeggio, Cymbal };
constexpr int kChannels = 10;

constexpr int kC4 = kXmMiddleNote;
// D natural minor as semitones above D; degree 7 is the D an octave up.
constexpr int kScale[7] = {0, 2, 3, 5, 7, 8, 10};

// A chord: its root as semitones above C, and its three tones as semitones above the root.
struct Chord {
  int root;
  std::array<int, 3> tones;
};
constexpr Chord kDm{2, {0, 3, 7}}, kBb{10, {0, 4, 7}}, kF{5, {0, 4, 7}}, kC{0, {4, 7, 12}},
    kA{9, {0, 4, 7}}, kGm{7, {0, 3, 7}};

// A melody bar as 16 characters, one a row: a digit or a letter from 'a' is a degree of the
// scale counted up from D-4 ('7' is D-5, 'a' is G-5), '-' releases the note, '.' holds.
inline int MelodyKey(char c) {
  const int degree = c >= 'a' ? 10 + c - 'a' : c - '0';
  return kC4 + 2 + kScale[degree % 7] + 12 * (degree / 7);
}

struct Section {
  std::array<Chord, 4> chords;
  const char* melody;  // 64 rows, or nullptr
  bool bass, drums, hats, echo, arpeggio, fill;
};

inline Pattern MakePattern(const Section& section) {
  Pattern pattern(kChannels);
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& chord = section.chords[bar];
    for (int step = 0; step < 16; ++step) {
      const int row = bar * 16 + step;
      if (section.bass && step % 2 == 0) {
        const int key = kC4 - 24 + chord.root + (step % 4 == 2 ? 12 : 0);
        pattern.at(row, BassLine) = {key, Bass, 0, 0, step % 4 == 0 ? 60 : 40};
      }
      if (section.drums) {
        const bool lastBar = bar == 3 && section.fill;
        if (step == 0 || step == 8 || (step == 10 && bar % 2 == 1)) {
          pattern.at(row, Drums) = {kC4, Kick};
        } else if (step == 4 || step == 12 || (lastBar && step >= 13)) {
          pattern.at(row, Drums) = {kC4 + (lastBar ? step - 12 : 0), Snare, 0, 0, lastBar ? 36 + 8 * (step - 12) : 64};
        }
      }
      if (section.hats && step % 2 == 0)
        pattern.at(row, Hats) = {kC4 + 12, Hat, 0, 0, step % 4 == 2 ? 48 : 24};
      if (step == 0) {
        const Channel pads[3] = {PadLow, PadMid, PadHigh};
        for (int t = 0; t < 3; ++t) {
          int key = kC4 + chord.root + chord.tones[t];
          while (key > kC4 + 14) key -= 12;
          pattern.at(row, pads[t]) = {key, Pad};
        }
      }
      if (section.arpeggio) {
        const int tone = chord.tones[(step + step / 3) % 3];
        pattern.at(row, Arpeggio) = {kC4 + 12 + chord.root + tone - (chord.root > 6 ? 12 : 0), Pluck, 0, 0,
                                     step % 4 == 0 ? 40 : 24};
      }
      if (section.melody) {
        const char c = section.melody[row];
        if (c == '-') pattern.at(row, Melody) = {kXmKeyOff};
        else if (c != '.') pattern.at(row, Melody) = {MelodyKey(c), Lead};
        // The echo answers three rows later on the other side.
        const char heard = row >= 3 ? section.melody[row - 3] : '.';
        if (section.echo && heard == '-') pattern.at(row, MelodyEcho) = {kXmKeyOff};
        else if (section.echo && heard != '.') pattern.at(row, MelodyEcho) = {MelodyKey(heard), Echo};
      }
    }
  }
  if (section.drums) pattern.at(0, Cymbal) = {kC4 + 5, Crash};
  return pattern;
}

}  // namespace showcase

inline Song ShowcaseTune() {
  using namespace showcase;
  Song song;
  song.title = "brontavel showcase";
  song.channels = kChannels;
  const Envelope pluck{{{0, 64}, {6, 44}, {40, 30}}, 2, 1200};
  const Envelope swell{{{0, 0}, {30, 44}, {90, 34}}, 2, 300};
  const Envelope sung{{{0, 60}, {4, 64}, {20, 46}, {80, 38}}, 3, 900};
  const Envelope tick{{{0, 64}, {5, 24}, {12, 0}}, -1, 0};
  song.samples = {
      {"bass", HarmonicSample({1, 0.55, 0.35, 0.2, 0.12, 0.06}, 110), true, 60, 128, pluck},
      {"kick", DrumSample(false, 2600), false, 64},
      {"snare", DrumSample(true, 3600), false, 40, 136},
      {"hat", DrumSample(true, 700), false, 26, 168},
      {"pad", HarmonicSample({1, 0, 0.4, 0, 0.2, 0, 0.1}, 90), true, 20, 128, swell},
      {"lead", HarmonicSample({1, 0.35, 0.2, 0.1}, 110), true, 50, 92, sung},
      {"echo", HarmonicSample({1, 0.35, 0.2, 0.1}, 110), true, 20, 176, sung},
      {"pluck", HarmonicSample({1, 0.8, 0.6, 0.4, 0.3, 0.2, 0.1}, 90), true, 32, 150, tick},
      {"crash", DrumSample(true, 14000), false, 22, 96},
  };
  // Themes over Dm Bb F C and Dm Bb C A; a bar is 16 rows.
  const char* themeA =
      "7...4...5.4.2..."
      "5...2...3.2.0..."
      "6...4...2.4.6..."
      "3.....1.-...4.5.";
  const char* themeB =
      "9.8.7...4...7.9."
      "8.7.5...2...5.7."
      "6.5.3...1...3.6."
      "8.......-...4.6.";
  const char* answer =
      "4.5.7.9.a...9.7."
      "9.7.5.4.2...-..."
      "3.4.6.8.9...8.6."
      "7...........-...";
  const std::array<Chord, 4> verse = {kDm, kBb, kF, kC}, chorus = {kDm, kBb, kC, kA},
                             bridge = {kGm, kDm, kBb, kA};
  const Section sections[] = {
      {verse, nullptr, false, false, true, false, true, false},  // 0 intro: pads, hats, pluck
      {verse, nullptr, true, true, true, false, true, true},     // 1 the groove comes in
      {verse, themeA, true, true, true, true, false, false},     // 2 theme
      {chorus, themeB, true, true, true, true, true, true},      // 3 second theme
      {bridge, answer, false, false, true, false, true, false},  // 4 quiet bridge
      {bridge, answer, true, true, true, true, true, true},      // 5 the bridge in full
      {verse, themeA, true, true, true, true, true, false},      // 6 theme with the pluck
      {chorus, themeB, true, true, true, true, false, true},     // 7 back to the start
  };
  for (const Section& section : sections) song.patterns.push_back(MakePattern(section));
  song.order = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3};
  return song;
}

}  // namespace brontavel::musicgen
