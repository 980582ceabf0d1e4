// Lane for lane the SSE2 forms of render_spans.cpp, two lanes at once: the 256-bit unpacks
// and packs work within each 128-bit half, so eight pixels go through exactly the steps
// that two groups of four go through there.
#include "platform/render_spans_avx2.h"

#if BRONTAVEL_HAVE_AVX2

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "platform/render_spans.h"

#define AVX2 __attribute__((target("avx2")))

namespace brontavel {
namespace {

AVX2 inline __m256i load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
AVX2 inline void store8(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

AVX2 inline __m256i divide255(__m256i product) {
  const __m256i t = _mm256_add_epi16(product, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Two pixels per half of the premultiplied blend in 16-bit lanes.
AVX2 inline __m256i blendHalf(__m256i source16, __m256i destination16, __m256i opacity16) {
  const __m256i scaled = divide255(_mm256_mullo_epi16(source16, opacity16));
  __m256i alpha = _mm256_shufflelo_epi16(scaled, 0xFF);
  alpha = _mm256_shufflehi_epi16(alpha, 0xFF);
  const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
  return _mm256_add_epi16(scaled, divide255(_mm256_mullo_epi16(destination16, inverse)));
}

// Eight blended pixels over dst from texels in 16-bit lanes: low holds pixels 0, 1 | 4, 5 and
// high 2, 3 | 6, 7, as the unpacks of eight pixels give them.
AVX2 inline void blendEight(uint32_t* dst, __m256i low, __m256i high, __m256i opacity16) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i d = load8(dst);
  const __m256i blendedLow = blendHalf(low, _mm256_unpacklo_epi8(d, zero), opacity16);
  const __m256i blendedHigh = blendHalf(high, _mm256_unpackhi_epi8(d, zero), opacity16);
  store8(dst, _mm256_and_si256(_mm256_packus_epi16(blendedLow, blendedHigh), _mm256_set1_epi32(0xFFFFFF)));
}

AVX2 inline __m256i halves(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

AVX2 inline __m128i load4(const void* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

}  // namespace

AVX2 int CopySpanAvx2(uint32_t* dst, const uint32_t* src, int count) {
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i a = load8(src + i), b = load8(src + i + 8), c = load8(src + i + 16), d = load8(src + i + 24);
    store8(dst + i, a);
    store8(dst + i + 8, b);
    store8(dst + i + 16, c);
    store8(dst + i + 24, d);
  }
  for (; i + 8 <= count; i += 8) store8(dst + i, load8(src + i));
  return i;
}

AVX2 int CopyColoursSpanAvx2(uint32_t* dst, const uint32_t* src, int count) {
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  int i = 0;
  for (; i + 8 <= count; i += 8) store8(dst + i, _mm256_and_si256(load8(src + i), rgbMask));
  return i;
}

AVX2 int CopyKeyedSpanAvx2(uint32_t* dst, const uint32_t* src, int count, uint32_t key) {
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = load8(src + i);
    const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), keys);
    store8(dst + i, _mm256_blendv_epi8(s, load8(dst + i), keyed));
  }
  return i;
}

AVX2 bool CopyColumnGroupAvx2(uint32_t* target, size_t targetStride, const uint32_t* source,
                              size_t sourceStride, const ColumnGroup& group, int firstRow,
                              int lastRow, uint32_t key) {
  int64_t top = INT64_MAX, bottom = INT64_MIN, furthest = 0;
  for (int k = 0; k < 8; ++k) {
    if (group.rows[k] <= 0) continue;
    top = std::min<int64_t>(top, group.top[k]);
    bottom = std::max<int64_t>(bottom, int64_t{group.top[k]} + group.rows[k]);
    furthest = std::max<int64_t>(furthest, group.start[k] + (int64_t{group.rows[k]} - 1) * static_cast<int64_t>(sourceStride));
  }
  if (top > bottom) return true;
  if (furthest > INT32_MAX || sourceStride > INT32_MAX) return false;
  const int first = static_cast<int>(std::max<int64_t>(firstRow, top));
  const int last = static_cast<int>(std::min<int64_t>(lastRow, bottom));
  const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.start));
  const __m256i tops = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.top));
  const __m256i rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.rows));
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(sourceStride));
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i zero = _mm256_setzero_si256();
  uint32_t* out = target + static_cast<size_t>(first) * targetStride;
  for (int y = first; y < last; ++y, out += targetStride) {
    // Lanes whose column covers this row, found from the row within the column.
    const __m256i row = _mm256_sub_epi32(_mm256_set1_epi32(y), tops);
    const __m256i covered = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, row), _mm256_cmpgt_epi32(rows, row));
    const __m256i index = _mm256_add_epi32(starts, _mm256_mullo_epi32(row, stride));
    const __m256i pixels = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(source), index, covered, 4);
    const __m256i copied = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(pixels, rgbMask), keys), covered);
    store8(out, _mm256_blendv_epi8(load8(out), pixels, copied));
  }
  return true;
}

AVX2 int PremultiplyKeyedAvx2(uint32_t* out, const uint32_t* src, int count, uint32_t key) {
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i keyColour = _mm256_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = load8(src + i);
    const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), keyColour);
    store8(out + i, _mm256_andnot_si256(keyed, _mm256_or_si256(s, alpha)));
  }
  return i;
}

AVX2 int BlendPremultipliedAvx2(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opacity16 = _mm256_set1_epi16(static_cast<short>(opacity));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = load8(src + i);
    // Opaque texels at full opacity replace the target: the blend's own result, sooner.
    if (opacity == 255 &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), opaque)) == -1) {
      store8(dst + i, _mm256_and_si256(s, _mm256_set1_epi32(0xFFFFFF)));
      continue;
    }
    blendEight(dst + i, _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero), opacity16);
  }
  return i;
}

AVX2 int BlendSolidAvx2(uint32_t* dst, uint32_t colour, int count, uint32_t opacity) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i source = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour & 0xFFFFFF)), zero);
  const __m256i scaled = divide255(_mm256_mullo_epi16(source, _mm256_set1_epi16(static_cast<short>(opacity))));
  const __m256i inverse = _mm256_set1_epi16(static_cast<short>(255 - opacity));
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i d = load8(dst + i);
    const __m256i low = _mm256_add_epi16(scaled, divide255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverse)));
    const __m256i high = _mm256_add_epi16(scaled, divide255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverse)));
    store8(dst + i, _mm256_and_si256(_mm256_packus_epi16(low, high), rgbMask));
  }
  return i;
}

AVX2 int BlendFilteredRowsAvx2(uint32_t* dst, const uint16_t* top, const uint16_t* bottom,
                               uint32_t fy, int count, uint32_t opacity) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weights = _mm256_set1_epi32(static_cast<int>((fy << 16) | (128 - fy)));
  const __m256i round = _mm256_set1_epi32(8192);
  const __m256i opacity16 = _mm256_set1_epi16(static_cast<short>(opacity));
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i opaque16 = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  // Mixed texels i .. i + 3 in 16-bit lanes, i, i + 1 in the low half: the unpacks pair
  // texel i with i + 2 and i + 1 with i + 3, and the pack puts them back in order.
  auto mixFour = [&](int i) AVX2 {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * i));
    const __m256i first = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(t, b), weights), round), 14);
    const __m256i second = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(t, b), weights), round), 14);
    return _mm256_packs_epi32(first, second);
  };
  // Quarters 0, 2, 1, 3: texels packed from two groups of four back in order, and the
  // target's pixels in the order of those groups.
  auto interleave = [&](__m256i v) AVX2 { return _mm256_permute4x64_epi64(v, 0xD8); };
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i low = mixFour(i), high = mixFour(i + 4);
    // Opaque texels at full opacity replace the target: the blend's own result, sooner.
    const __m256i alphas = _mm256_and_si256(_mm256_and_si256(low, high), opaque16);
    if (opacity == 255 && _mm256_movemask_epi8(_mm256_cmpeq_epi16(alphas, opaque16)) == -1) {
      store8(dst + i, _mm256_and_si256(interleave(_mm256_packus_epi16(low, high)), rgbMask));
      continue;
    }
    // Texels all key (alpha 0, and so black) leave the target's colour as it was.
    const __m256i anyAlpha = _mm256_and_si256(_mm256_or_si256(low, high), opaque16);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(anyAlpha, zero)) == -1) {
      store8(dst + i, _mm256_and_si256(load8(dst + i), rgbMask));
      continue;
    }
    const __m256i d = interleave(load8(dst + i));
    const __m256i blendedLow = blendHalf(low, _mm256_unpacklo_epi8(d, zero), opacity16);
    const __m256i blendedHigh = blendHalf(high, _mm256_unpackhi_epi8(d, zero), opacity16);
    store8(dst + i, _mm256_and_si256(interleave(_mm256_packus_epi16(blendedLow, blendedHigh)), rgbMask));
  }
  return i;
}

AVX2 int BlendTexelRowsAvx2(uint32_t* dst, const uint32_t* top, const uint32_t* bottom,
                            uint32_t fy, int count, uint32_t key, uint32_t opacity) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i keyColour = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i topWeight = _mm256_set1_epi16(static_cast<short>(128 - fy));
  const __m256i bottomWeight = _mm256_set1_epi16(static_cast<short>(fy));
  const __m256i round = _mm256_set1_epi16(64);
  const __m256i opacity16 = _mm256_set1_epi16(static_cast<short>(opacity));
  const __m256i opaque16 = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  auto premultiplied = [&](const uint32_t* texels) AVX2 {
    const __m256i s = load8(texels);
    const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), keyColour);
    return _mm256_andnot_si256(keyed, _mm256_or_si256(s, alpha));
  };
  auto mix = [&](__m256i t, __m256i b) AVX2 {
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(t, topWeight), _mm256_mullo_epi16(b, bottomWeight));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, round), 7);
  };
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i t = premultiplied(top + i), b = premultiplied(bottom + i);
    const __m256i low = mix(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero));
    const __m256i high = mix(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero));
    // Opaque texels at full opacity replace the target: the blend's own result, sooner.
    const __m256i alphas = _mm256_and_si256(_mm256_and_si256(low, high), opaque16);
    if (opacity == 255 && _mm256_movemask_epi8(_mm256_cmpeq_epi16(alphas, opaque16)) == -1) {
      store8(dst + i, _mm256_and_si256(_mm256_packus_epi16(low, high), rgbMask));
      continue;
    }
    blendEight(dst + i, low, high, opacity16);
  }
  return i;
}

AVX2 int FilterTextureRowAvx2(const TextureView& t, const uint32_t* row, const ColumnTap* taps,
                              int count, uint16_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i key = _mm256_set1_epi32(static_cast<int>(t.key));
  // The four texels of two neighbouring columns, as the SSE2 form loads them.
  auto pairTexels = [&](const ColumnTap& a, const ColumnTap& b) AVX2 {
    if (a.x1 == a.x0 + 1 && b.x1 == b.x0 + 1)
      return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a.x0)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + b.x0)));
    return _mm_set_epi32(static_cast<int>(row[b.x1]), static_cast<int>(row[b.x0]),
                         static_cast<int>(row[a.x1]), static_cast<int>(row[a.x0]));
  };
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    // Columns i, i + 1 in the low half, i + 2, i + 3 in the high one.
    __m256i texels = halves(pairTexels(taps[i], taps[i + 1]), pairTexels(taps[i + 2], taps[i + 3]));
    const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(texels, rgbMask), key);
    texels = _mm256_andnot_si256(keyed, _mm256_or_si256(texels, alpha));
    const __m256i weightsA = halves(_mm_load_si128(reinterpret_cast<const __m128i*>(taps[i].weights)),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(taps[i + 2].weights)));
    const __m256i weightsB = halves(_mm_load_si128(reinterpret_cast<const __m128i*>(taps[i + 1].weights)),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(taps[i + 3].weights)));
    const __m256i productA = _mm256_mullo_epi16(_mm256_unpacklo_epi8(texels, zero), weightsA);
    const __m256i productB = _mm256_mullo_epi16(_mm256_unpackhi_epi8(texels, zero), weightsB);
    const __m256i sums = _mm256_unpacklo_epi64(_mm256_add_epi16(productA, _mm256_srli_si256(productA, 8)),
                                               _mm256_add_epi16(productB, _mm256_srli_si256(productB, 8)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), sums);
  }
  return i;
}

namespace {

constexpr float kCoordinateLimit = kTextureCoordinateLimit;

// The SSE2 forms' floors (a truncation stepped down where it went up) in one rounding
// each: the same values for every input the shader gives them. Only a coordinate of -0
// floors to -0 here and to +0 there, and its wrapped position is the same either way.
AVX2 inline __m256 floorFloat8(__m256 x) { return _mm256_round_ps(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }

AVX2 inline __m256i floorToInt8(__m256 x) { return _mm256_cvttps_epi32(floorFloat8(x)); }

AVX2 inline __m256i wrappedPosition8(__m256 c, __m256 size) {
  c = _mm256_min_ps(_mm256_max_ps(c, _mm256_set1_ps(-kCoordinateLimit)), _mm256_set1_ps(kCoordinateLimit));
  const __m256 fraction = _mm256_sub_ps(c, floorFloat8(c));
  return floorToInt8(_mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(fraction, size), _mm256_set1_ps(0.5f)),
                                   _mm256_set1_ps(65536.0f)));
}

AVX2 inline __m256i wrapBefore8(__m256i position, __m256i size) {
  const __m256i negative = _mm256_cmpgt_epi32(_mm256_setzero_si256(), position);
  return _mm256_blendv_epi8(position, _mm256_sub_epi32(size, _mm256_set1_epi32(1)), negative);
}

AVX2 inline __m256i wrapAfter8(__m256i position, __m256i size) {
  const __m256i next = _mm256_add_epi32(position, _mm256_set1_epi32(1));
  return _mm256_and_si256(_mm256_cmpgt_epi32(size, next), next);
}

AVX2 inline __m256i tapWeights8(__m256i positions) {
  const __m256i f = _mm256_and_si256(_mm256_srli_epi32(positions, 9), _mm256_set1_epi32(127));
  return _mm256_or_si256(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(_mm256_set1_epi32(128), f));
}

// The SSE2 shader's mix of one pixel, for one pixel in each half.
AVX2 inline __m256i mixInterleaved8(__m256i rows, __m256i weightY, __m256i weightX) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i column0 = _mm256_madd_epi16(_mm256_unpacklo_epi8(rows, zero), weightY);
  const __m256i column1 = _mm256_madd_epi16(_mm256_unpackhi_epi8(rows, zero), weightY);
  const __m256i pairs = _mm256_or_si256(column0, _mm256_slli_epi32(column1, 16));
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, weightX), _mm256_set1_epi32(8192)), 14);
}

// Lane k of each half of v in all four lanes of that half: lanes k and k + 4 of the eight.
template <int k>
AVX2 inline __m256i spread(__m256i v) {
  return _mm256_shuffle_epi32(v, k * 0x55);
}

}  // namespace

AVX2 bool ShadeBilinearSpanAvx2(const TriangleShading& shading, const FragmentSetup& s, int count,
                               uint32_t* dst, float* depthRow) {
  const TextureView& t = shading.texture;
  if (static_cast<int64_t>(t.width) * t.height > INT32_MAX) return false;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i key = _mm256_set1_epi32(static_cast<int>(t.key));
  const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i opacity16 = _mm256_set1_epi16(255);
  const __m256i widths = _mm256_set1_epi32(t.width), heights = _mm256_set1_epi32(t.height);
  const __m256i minusOne = _mm256_set1_epi32(-1);
  const __m256i lastColumns = _mm256_set1_epi32(t.width - 1), lastRows = _mm256_set1_epi32(t.height - 1);
  const __m256 sizeU = _mm256_set1_ps(static_cast<float>(t.width));
  const __m256 sizeV = _mm256_set1_ps(static_cast<float>(t.height));
  const __m256 laneOffsets = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
  const long long* texels64 = reinterpret_cast<const long long*>(t.pixels);
  auto premultiply = [&](__m256i texels) AVX2 {
    const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(texels, rgbMask), key);
    return _mm256_andnot_si256(keyed, _mm256_or_si256(texels, alphaMask));
  };
  // The 64-bit texel pairs at four of the eight indices, lanes a, b in the low half and
  // c, d in the high one.
  auto gatherPairs = [&](__m256i indices, int a, int b, int c, int d) AVX2 {
    const __m256i picked = _mm256_permutevar8x32_epi32(indices, _mm256_set_epi32(0, 0, 0, 0, d, c, b, a));
    return _mm256_i32gather_epi64(texels64, _mm256_castsi256_si128(picked), 4);
  };
  // The fragments exactly as the SSE2 shader computes them, eight lanes at once. A group's
  // fragments are worked out one group ahead: the chain from a pixel's position to its
  // blended colour is long, and the next group's arithmetic runs while this one's texels load.
  // The span's last, partial eight goes through the same steps, its missing lanes failing
  // the depth test and its pixels and depths loaded and stored through the lanes' mask.
  const int whole = count & ~7;
  const __m256i tailLanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - whole), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
  struct Group {
    __m256 depth;
    __m256i passed;
    int passedMask;
    __m256i u, v;
  };
  auto groupAt = [&](int i) AVX2 {
    Group g;
    const bool partial = i == whole;
    const __m256 fi = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), laneOffsets);
    g.depth = _mm256_add_ps(_mm256_set1_ps(s.depth), _mm256_mul_ps(_mm256_set1_ps(s.depthStep), fi));
    if (depthRow) {
      const __m256 stored = partial ? _mm256_maskload_ps(depthRow + i, tailLanes) : _mm256_loadu_ps(depthRow + i);
      g.passed = _mm256_castps_si256(_mm256_cmp_ps(g.depth, stored, _CMP_LE_OS));
    } else {
      g.passed = _mm256_set1_epi32(-1);
    }
    if (partial) g.passed = _mm256_and_si256(g.passed, tailLanes);
    g.passedMask = _mm256_movemask_ps(_mm256_castsi256_ps(g.passed));
    const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f),
                                   _mm256_add_ps(_mm256_set1_ps(s.inverseW), _mm256_mul_ps(_mm256_set1_ps(s.inverseWStep), fi)));
    g.u = wrappedPosition8(
        _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(s.uOverW), _mm256_mul_ps(_mm256_set1_ps(s.uOverWStep), fi)), w), sizeU);
    g.v = wrappedPosition8(
        _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(s.vOverW), _mm256_mul_ps(_mm256_set1_ps(s.vOverWStep), fi)), w), sizeV);
    return g;
  };
  // Shades group g of the pixels from i on.
  auto shade = [&](const Group& g, int i, bool partial) AVX2 __attribute__((always_inline)) {
    if (g.passedMask == 0) return;
    uint32_t* const pixels = dst + i;
    float* const depths = depthRow ? depthRow + i : nullptr;
    auto loadPixels = [&]() AVX2 {
      return partial ? _mm256_maskload_epi32(reinterpret_cast<const int*>(pixels), tailLanes) : load8(pixels);
    };
    auto storePixels = [&](__m256i v) AVX2 {
      if (partial)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(pixels), tailLanes, v);
      else
        store8(pixels, v);
    };
    auto loadDepths = [&]() AVX2 { return partial ? _mm256_maskload_ps(depths, tailLanes) : _mm256_loadu_ps(depths); };
    auto storeDepths = [&](__m256 v) AVX2 {
      if (partial)
        _mm256_maskstore_ps(depths, tailLanes, v);
      else
        _mm256_storeu_ps(depths, v);
    };
    const __m256 depth = g.depth;
    const __m256i passed = g.passed, u = g.u, v = g.v;
    const int passedMask = g.passedMask;
    const __m256i xi = _mm256_srai_epi32(u, 16), yi = _mm256_srai_epi32(v, 16);
    // Pixels 0, 1 | 4, 5 in one set of registers and 2, 3 | 6, 7 in the other, the order
    // the 256-bit packs put back into 0..7.
    __m256i top01, bottom01, top23, bottom23;
    // Where every tap lies inside the texture on both axes, nothing wraps: the lower row is
    // the next one. Otherwise the taps wrap as the SSE2 shader wraps them.
    const __m256i inside = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(xi, minusOne), _mm256_cmpgt_epi32(lastColumns, xi)),
        _mm256_and_si256(_mm256_cmpgt_epi32(yi, minusOne), _mm256_cmpgt_epi32(lastRows, yi)));
    __m256i topIndex, bottomIndex;
    bool neighbours = true;
    if (_mm256_movemask_epi8(inside) == -1) {
      topIndex = _mm256_add_epi32(_mm256_mullo_epi32(yi, widths), xi);
      bottomIndex = _mm256_add_epi32(topIndex, widths);
    } else {
      const __m256i x0 = wrapBefore8(xi, widths), x1 = wrapAfter8(xi, widths);
      const __m256i y0 = wrapBefore8(yi, heights), y1 = wrapAfter8(yi, heights);
      neighbours = _mm256_movemask_epi8(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, _mm256_set1_epi32(1)))) == -1;
      topIndex = _mm256_add_epi32(_mm256_mullo_epi32(y0, widths), x0);
      bottomIndex = _mm256_add_epi32(_mm256_mullo_epi32(y1, widths), x0);
      if (!neighbours) {
        // A pair wraps across the texture's edge: its two texels load one by one.
        alignas(32) int32_t left[8], right[8], upper[8], lower[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(left), x0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(right), x1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(upper), y0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lower), y1);
        alignas(32) uint32_t topTexels[16], bottomTexels[16];
        static constexpr int kSlot[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        for (int k = 0; k < 8; ++k) {
          const uint32_t* row0 = t.pixels + static_cast<size_t>(upper[k]) * t.width;
          const uint32_t* row1 = t.pixels + static_cast<size_t>(lower[k]) * t.width;
          const int slot = 2 * kSlot[k];
          topTexels[slot] = row0[left[k]];
          topTexels[slot + 1] = row0[right[k]];
          bottomTexels[slot] = row1[left[k]];
          bottomTexels[slot + 1] = row1[right[k]];
        }
        top01 = _mm256_load_si256(reinterpret_cast<const __m256i*>(topTexels));
        top23 = _mm256_load_si256(reinterpret_cast<const __m256i*>(topTexels + 8));
        bottom01 = _mm256_load_si256(reinterpret_cast<const __m256i*>(bottomTexels));
        bottom23 = _mm256_load_si256(reinterpret_cast<const __m256i*>(bottomTexels + 8));
      }
    }
    if (neighbours) {
      top01 = gatherPairs(topIndex, 0, 1, 4, 5);
      top23 = gatherPairs(topIndex, 2, 3, 6, 7);
      bottom01 = gatherPairs(bottomIndex, 0, 1, 4, 5);
      bottom23 = gatherPairs(bottomIndex, 2, 3, 6, 7);
    }
    top01 = premultiply(top01);
    top23 = premultiply(top23);
    bottom01 = premultiply(bottom01);
    bottom23 = premultiply(bottom23);
    const __m256i weightX = tapWeights8(u), weightY = tapWeights8(v);
    const __m256i mixed0 = mixInterleaved8(_mm256_unpacklo_epi8(top01, bottom01), spread<0>(weightY), spread<0>(weightX));
    const __m256i mixed1 = mixInterleaved8(_mm256_unpackhi_epi8(top01, bottom01), spread<1>(weightY), spread<1>(weightX));
    const __m256i mixed2 = mixInterleaved8(_mm256_unpacklo_epi8(top23, bottom23), spread<2>(weightY), spread<2>(weightX));
    const __m256i mixed3 = mixInterleaved8(_mm256_unpackhi_epi8(top23, bottom23), spread<3>(weightY), spread<3>(weightX));
    const __m256i low = _mm256_packs_epi32(mixed0, mixed1), high = _mm256_packs_epi32(mixed2, mixed3);
    const __m256i texels = _mm256_packus_epi16(low, high);
    // Fragments that failed the depth test or whose texel is all key keep the target.
    const __m256i kept = _mm256_or_si256(_mm256_cmpeq_epi32(passed, zero),
                                         _mm256_cmpeq_epi32(_mm256_and_si256(texels, alphaMask), zero));
    if (_mm256_movemask_epi8(kept) == -1) return;
    // Eight opaque texels that all passed replace the target: the blend's own result, sooner.
    if (passedMask == 0xFF &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(texels, alphaMask), alphaMask)) == -1) {
      storePixels(_mm256_and_si256(texels, rgbMask));
      if (depths) storeDepths(depth);
      return;
    }
    const __m256i d = loadPixels();
    const __m256i blended = _mm256_and_si256(
        _mm256_packus_epi16(blendHalf(low, _mm256_unpacklo_epi8(d, zero), opacity16),
                            blendHalf(high, _mm256_unpackhi_epi8(d, zero), opacity16)),
        rgbMask);
    storePixels(_mm256_blendv_epi8(blended, d, kept));
    if (depths) storeDepths(_mm256_blendv_ps(depth, loadDepths(), _mm256_castsi256_ps(kept)));
  };
  Group next = groupAt(0);
  int i = 0;
  for (; i < whole; i += 8) {
    const Group g = next;
    if (i + 8 < count) next = groupAt(i + 8);
    shade(g, i, false);
  }
  if (i < count) shade(next, i, true);
  return true;
}

}  // namespace brontavel

#endif
