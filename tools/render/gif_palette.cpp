/*
 * Turns a histogram of 15-bit colours into at most 256 palette entries and a lookup from colour to
 * entry. The colours that occur start in one box, which is split until there are 256 boxes or none
 * can be split further. Each box then yields its pixel-weighted average colour, and a last pass
 * fills the lookup by comparing against the finished entries. Boxes are measured anew after each
 * split, since the choice of the next one rests on their counts and ranges.
 */
#include "gif_palette.h"

#include <algorithm>

namespace brontavel {
namespace {

int Channel(uint16_t colour, int channel) { return (colour >> (10 - 5 * channel)) & 31; }
// Repeats the top bits in the low ones so the full range is reached: 31 gives 255, 16 gives 132.
uint32_t Expand(int five) { return static_cast<uint32_t>((five << 3) | (five >> 2)); }

struct Box {
  std::vector<uint16_t> colours;
  uint64_t count = 0;
  int longest = 0;  // channel of the widest range
  int range = 0;
};

Box Measure(std::vector<uint16_t> colours, const std::vector<uint32_t>& counts) {
  Box box;
  box.colours = std::move(colours);
  int low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
  for (uint16_t c : box.colours) {
    box.count += counts[c];
    for (int ch = 0; ch < 3; ++ch) {
      low[ch] = std::min(low[ch], Channel(c, ch));
      high[ch] = std::max(high[ch], Channel(c, ch));
    }
  }
  for (int ch = 0; ch < 3; ++ch) {
    if (high[ch] - low[ch] > box.range) {
      box.range = high[ch] - low[ch];
      box.longest = ch;
    }
  }
  return box;
}

}  // namespace

GifPalette MakeGifPalette(const std::vector<uint32_t>& counts) {
  std::vector<uint16_t> present;
  for (uint32_t c = 0; c < counts.size(); ++c)
    if (counts[c] > 0) present.push_back(static_cast<uint16_t>(c));
  // With no pixels counted, black stands in, so the palette has at least one entry.
  if (present.empty()) present.push_back(0);

  std::vector<Box> boxes{Measure(std::move(present), counts)};
  while (boxes.size() < 256) {
    // The box to cut: the most pixels times the widest spread, among those with two colours.
    auto worst = boxes.end();
    uint64_t worstScore = 0;
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
      const uint64_t score = it->colours.size() > 1 ? it->count * static_cast<uint64_t>(it->range) : 0;
      if (score > worstScore) worstScore = score, worst = it;
    }
    if (worst == boxes.end()) break;
    const int ch = worst->longest;
    std::vector<uint16_t> colours = std::move(worst->colours);
    std::sort(colours.begin(), colours.end(), [ch](uint16_t a, uint16_t b) {
      // Ties fall back to the colour value, so equal histograms give equal palettes.
      return Channel(a, ch) != Channel(b, ch) ? Channel(a, ch) < Channel(b, ch) : a < b;
    });
    // Cut where half the pixels lie on each side, keeping at least one colour in each.
    uint64_t seen = 0;
    size_t cut = 1;
    // Counts 1, 1, 5 stop at cut 2 by the loop bound, leaving the last colour alone above.
    for (; cut < colours.size() - 1; ++cut) {
      seen += counts[colours[cut - 1]];
      if (2 * seen >= worst->count) break;
    }
    std::vector<uint16_t> upper(colours.begin() + static_cast<std::ptrdiff_t>(cut), colours.end());
    colours.resize(cut);
    *worst = Measure(std::move(colours), counts);
    // Must follow the write through worst, as growing the vector can invalidate that iterator.
    boxes.push_back(Measure(std::move(upper), counts));
  }

  GifPalette palette;
  palette.size = static_cast<int>(boxes.size());
  palette.indexOf.assign(counts.size(), 0);
  for (size_t i = 0; i < boxes.size(); ++i) {
    uint64_t sum[3] = {}, weight = 0;
    for (uint16_t c : boxes[i].colours) {
      const uint64_t n = std::max<uint32_t>(counts[c], 1);
      for (int ch = 0; ch < 3; ++ch) sum[ch] += n * Channel(c, ch);
      weight += n;
    }
    uint32_t colour = 0;
    for (int ch = 0; ch < 3; ++ch)
      colour = (colour << 8) | Expand(static_cast<int>((sum[ch] + weight / 2) / weight));
    palette.colours[i] = colour;
  }
  // Every colour that occurs maps to its nearest palette entry, not just the entry of its box.
  for (uint32_t c = 0; c < counts.size(); ++c) {
    if (counts[c] == 0) continue;
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < palette.size; ++i) {
      int distance = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const int d = static_cast<int>(Expand(Channel(static_cast<uint16_t>(c), ch))) -
                      static_cast<int>((palette.colours[i] >> (16 - 8 * ch)) & 0xff);
        distance += d * d;
      }
      if (distance < bestDistance) bestDistance = distance, best = i;
    }
    palette.indexOf[c] = static_cast<uint8_t>(best);
  }
  return palette;
}

}  // namespace brontavel
