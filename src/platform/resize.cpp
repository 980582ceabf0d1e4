// Smooth resizing, separable per axis: area averaging where an axis shrinks (or keeps its
// size), bilinear with pixel centres aligned where it grows. All weights are integers and the
// horizontal pass keeps full precision, so the result is exact and the same everywhere.
#include <algorithm>

#include "platform/picture.h"

namespace brontavel {
namespace {

// The source pixels and integer weights that make up each target pixel along one axis; the
// weights of every target pixel sum to `denominator`.
struct AxisWeights {
  std::vector<int> first;   // per target pixel: index of its first entry in source/weight
  std::vector<int> count;
  std::vector<int> source;
  std::vector<uint32_t> weight;
  uint32_t denominator = 1;
};

AxisWeights axisWeights(int sourceSize, int targetSize) {
  AxisWeights axis;
  axis.first.resize(targetSize);
  axis.count.resize(targetSize);
  const int64_t s = sourceSize, t = targetSize;
  if (sourceSize >= targetSize) {
    // Target pixel x covers [x*s, (x+1)*s) in units of 1/t source pixels; source pixel i
    // covers [i*t, (i+1)*t).
    axis.denominator = static_cast<uint32_t>(s);
    for (int x = 0; x < targetSize; ++x) {
      axis.first[x] = static_cast<int>(axis.source.size());
      const int64_t begin = x * s, end = (x + 1) * s;
      for (int64_t i = begin / t; i * t < end; ++i) {
        const int64_t overlap = std::min(end, (i + 1) * t) - std::max(begin, i * t);
        axis.source.push_back(static_cast<int>(i));
        axis.weight.push_back(static_cast<uint32_t>(overlap));
      }
      axis.count[x] = static_cast<int>(axis.source.size()) - axis.first[x];
    }
  } else {
    // Centre of target pixel x in source coordinates, times 2t: (2x+1)*s - t.
    axis.denominator = static_cast<uint32_t>(2 * t);
    for (int x = 0; x < targetSize; ++x) {
      axis.first[x] = static_cast<int>(axis.source.size());
      const int64_t position = std::max<int64_t>(0, (2 * x + 1) * s - t);
      const int64_t left = std::min<int64_t>(position / (2 * t), s - 1);
      const int64_t fraction = left == s - 1 ? 0 : position % (2 * t);
      axis.source.push_back(static_cast<int>(left));
      axis.weight.push_back(static_cast<uint32_t>(2 * t - fraction));
      if (fraction > 0) {
        axis.source.push_back(static_cast<int>(left + 1));
        axis.weight.push_back(static_cast<uint32_t>(fraction));
      }
      axis.count[x] = static_cast<int>(axis.source.size()) - axis.first[x];
    }
  }
  return axis;
}

}  // namespace

Surface ResizeSmooth(const Surface& source, int width, int height) {
  if (!PictureSizeAllowed(width, height)) return Surface();
  Surface target(width, height);
  if (source.width <= 0 || source.height <= 0 ||
      source.pixels.size() != size_t(source.width) * source.height) {
    return target;
  }
  const AxisWeights across = axisWeights(source.width, width);
  const AxisWeights down = axisWeights(source.height, height);

  // Horizontal pass: per source row and target column, red, green and blue times across.denominator.
  std::vector<uint32_t> columns(size_t(width) * source.height * 3);
  for (int y = 0; y < source.height; ++y) {
    const uint32_t* row = source.row(y);
    uint32_t* out = columns.data() + size_t(width) * 3 * y;
    for (int x = 0; x < width; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int k = across.first[x], end = k + across.count[x]; k < end; ++k) {
        const uint32_t pixel = row[across.source[k]], w = across.weight[k];
        r += ((pixel >> 16) & 255) * w;
        g += ((pixel >> 8) & 255) * w;
        b += (pixel & 255) * w;
      }
      out[x * 3] = r;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = b;
    }
  }

  const uint64_t denominator = uint64_t{across.denominator} * down.denominator;
  std::vector<uint64_t> sums(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = down.first[y], end = k + down.count[y]; k < end; ++k) {
      const uint32_t* in = columns.data() + size_t(width) * 3 * down.source[k];
      const uint64_t w = down.weight[k];
      for (size_t i = 0; i < sums.size(); ++i) sums[i] += in[i] * w;
    }
    uint32_t* out = target.row(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t r = static_cast<uint32_t>((sums[x * 3] + denominator / 2) / denominator);
      const uint32_t g = static_cast<uint32_t>((sums[x * 3 + 1] + denominator / 2) / denominator);
      const uint32_t b = static_cast<uint32_t>((sums[x * 3 + 2] + denominator / 2) / denominator);
      out[x] = (r << 16) | (g << 8) | b;
    }
  }
  return target;
}

}  // namespace brontavel
