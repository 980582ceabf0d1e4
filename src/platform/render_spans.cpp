// Scalar and SSE2 inner loops, led by AVX2 where the processor has it. x86-64 always has
// SSE2, so no run-time check is needed for it; the scalar forms stay for other machines and
// as the reference the tests compare with.
#include "platform/render_spans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render.h"
#include "platform/render_spans_avx2.h"

namespace brontavel {
namespace {

// The four texels around a sample point: two columns, x0 and x1, in two texture rows, with the
// share of the second column (fx) and second row (fy) in 128ths. The first ones weigh 128 - fx and
// 128 - fy, so the weights of an axis add up to 128.
struct Taps {
  const uint32_t* row0;
  const uint32_t* row1;
  int x0, x1;
  uint32_t fx, fy;
};

// Positions are 16.16 texels. 0x28000 is texel 2.5: the shift by 16 gives column 2, its neighbour
// is 3, and (0x28000 >> 9) & 127 is 64, so both weigh 64 of 128. Past an edge both taps land on
// the same edge texel, and the fraction no longer matters. The texture must have at least one
// texel.
inline Taps bilinearTaps(const TextureView& t, int64_t u, int64_t v) {
  u = ClampTexelPosition(u, t.width);
  v = ClampTexelPosition(v, t.height);
  const int xi = static_cast<int>(u >> 16);
  const int yi = static_cast<int>(v >> 16);
  Taps taps;
  taps.x0 = std::clamp(xi, 0, t.width - 1);
  taps.x1 = std::clamp(xi + 1, 0, t.width - 1);
  const int y0 = std::clamp(yi, 0, t.height - 1);
  const int y1 = std::clamp(yi + 1, 0, t.height - 1);
  taps.row0 = t.pixels + static_cast<size_t>(y0) * t.width;
  taps.row1 = t.pixels + static_cast<size_t>(y1) * t.width;
  // The top seven of the sixteen fraction bits are kept, giving 0..127. Seven bits per axis keep a
  // filtered channel within 255 * 128 = 32640, which fits a signed 16-bit lane.
  taps.fx = static_cast<uint32_t>(u >> 9) & 127;
  taps.fy = static_cast<uint32_t>(v >> 9) & 127;
  return taps;
}

// True when both taps on both axes lie inside the texture, so no clamping is needed.
inline bool interior(const TextureView& t, int64_t u, int64_t v) {
  // The upper bound is the last texel itself, not the texture's edge: at width - 1 the second tap
  // would already be outside the row. A texture one texel wide or high therefore has no interior
  // position.
  return u >= 0 && v >= 0 && u < (static_cast<int64_t>(t.width - 1) << 16) &&
         v < (static_cast<int64_t>(t.height - 1) << 16);
}

// The samples first .. last - 1 of a span that are interior. Found from an estimate and
// then shrunk until its ends pass the exact test: the samples along a span move in a
// straight line, so the interior ones form one run and everything between its ends passes.
void interiorRange(const TextureView& t, int64_t u, int64_t v, int64_t du, int64_t dv, int count,
                   int& first, int& last) {
  // The range is kept in doubles until both axes have narrowed it, since an estimate for a tiny
  // step can be far larger than an int holds.
  double low = 0, high = count;
  // Solves 0 <= start + step * i < end for i. With start 1.5 texels, step 0.5 and end 7, a is -3
  // and b is 11, so samples up to 10 (at 6.5 texels) are kept and 11 (at 7) is not. An axis that
  // does not move is in or out for the whole span, and out empties the range.
  auto limit = [&](int64_t start, int64_t step, int64_t end) {
    if (step == 0) {
      if (start < 0 || start >= end) high = 0;
      return;
    }
    double a = static_cast<double>(-start) / step, b = static_cast<double>(end - start) / step;
    // With a negative step the span meets the upper bound first, so the two crossings change
    // roles. A sample exactly on a bound may then be judged wrongly by one, which the exact test
    // below or the clamped path takes care of.
    if (step < 0) std::swap(a, b);
    low = std::max(low, std::ceil(a));
    high = std::min(high, std::ceil(b));
  };
  limit(u, du, static_cast<int64_t>(t.width - 1) << 16);
  limit(v, dv, static_cast<int64_t>(t.height - 1) << 16);
  // Holding first to 0..count and last to first..count keeps an empty range well formed. Callers
  // cut the span into 0..first, first..last and last..count, and none of these parts may have a
  // negative length.
  first = static_cast<int>(std::clamp(low, 0.0, static_cast<double>(count)));
  last = static_cast<int>(std::clamp(high, static_cast<double>(first), static_cast<double>(count)));
  while (first < last && !interior(t, u + du * first, v + dv * first)) ++first;
  while (first < last && !interior(t, u + du * (last - 1), v + dv * (last - 1))) --last;
}

#if BRONTAVEL_HAVE_SSE2
// Rounded division by 255 without a divide: t = p + 128, then (t + (t >> 8)) >> 8. For 100 * 128 =
// 12800, t is 12928, t >> 8 is 50, and 12978 >> 8 gives 50. The largest product, 65025, stays
// below 65536 through both additions, so the unsigned 16-bit lanes do not wrap.
inline __m128i divide255(__m128i product) {
  const __m128i t = _mm_add_epi16(product, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// u and v belong to sample 0 of the span, not to sample first, and out is indexed the same way. A
// caller can thus fill both ends of one scratch row and leave the middle untouched.
void sampleClampedSse2(const TextureView& t, int64_t u, int64_t v, int64_t du, int64_t dv,
                       int first, int last, uint32_t* out) {
  const __m128i key = _mm_set1_epi32(static_cast<int>(t.key));
  u += du * first;
  v += dv * first;
  for (int i = first; i < last; ++i, u += du, v += dv) {
    const Taps p = bilinearTaps(t, u, v);
    const __m128i texels =
        _mm_set_epi32(static_cast<int>(p.row1[p.x1]), static_cast<int>(p.row1[p.x0]),
                      static_cast<int>(p.row0[p.x1]), static_cast<int>(p.row0[p.x0]));
    out[i] = MixRawTexelsSse2(texels, p.fx, p.fy, key);
  }
}

// One half (two pixels) of the premultiplied blend in 16-bit lanes.
inline __m128i blendHalf(__m128i source16, __m128i destination16, __m128i opacity16) {
  // The opacity scales alpha along with the colours, so the texel stays premultiplied. A white
  // opaque texel at opacity 128 over a channel of 100 becomes 128 in all lanes, the target keeps
  // 127/255 of its 100, which is 50, and the sum is 178.
  const __m128i scaled = divide255(_mm_mullo_epi16(source16, opacity16));
  // Selector 0xFF copies lane 3, the alpha, over the four lanes of its pixel. The low and high
  // shuffles do this for one pixel each.
  __m128i alpha = _mm_shufflelo_epi16(scaled, 0xFF);
  alpha = _mm_shufflehi_epi16(alpha, 0xFF);
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  // The sum stays within 255: a premultiplied channel is at most its alpha, and the target's share
  // is at most 255 - alpha. Texels whose colour exceeds their alpha would break this.
  return _mm_add_epi16(scaled, divide255(_mm_mullo_epi16(destination16, inverse)));
}

// Four blended pixels from four texels mixed in 32-bit lanes.
inline void blendFourSse2(uint32_t* dst, __m128i m0, __m128i m1, __m128i m2, __m128i m3,
                          uint32_t opacity) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  // 255 in the alpha lane of both pixels, 0 in the colour lanes. ANDing low and high with it
  // leaves 255 only where both alphas are 255, as that value has all eight bits set, and the
  // colour lanes compare equal as zeros. One comparison so tests four alphas.
  const __m128i opaque16 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // The mixed channels lie in 0..255, so the saturating pack only narrows them. Two pixels share a
  // register, in pixel order.
  const __m128i low = _mm_packs_epi32(m0, m1), high = _mm_packs_epi32(m2, m3);
  // Opaque texels at full opacity replace the target: the blend's own result, sooner.
  const __m128i alphas = _mm_and_si128(_mm_and_si128(low, high), opaque16);
  if (opacity == 255 && _mm_movemask_epi8(_mm_cmpeq_epi16(alphas, opaque16)) == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_and_si128(_mm_packus_epi16(low, high), rgbMask));
    return;
  }
  const __m128i opacity16 = _mm_set1_epi16(static_cast<short>(opacity));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m128i blendedLow = blendHalf(low, _mm_unpacklo_epi8(d, zero), opacity16);
  const __m128i blendedHigh = blendHalf(high, _mm_unpackhi_epi8(d, zero), opacity16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_and_si128(_mm_packus_epi16(blendedLow, blendedHigh), rgbMask));
}

// Needs samples first .. last - 1 to be interior, as interiorRange finds them: two neighbouring
// texels are loaded from the row at v and from the row below it, with no clamping. A sample on the
// last column or row would read beyond its row or the texture.
void blendInteriorSse2(uint32_t* dst, const TextureView& t, int64_t u, int64_t v, int64_t du,
                       int64_t dv, int first, int last, uint32_t opacity) {
  const __m128i key = _mm_set1_epi32(static_cast<int>(t.key));
  u += du * first;
  v += dv * first;
  // Returns one mixed texel and steps u and v on, so calls must come in pixel order.
  auto mix = [&]() {
    const uint32_t* p = t.pixels + static_cast<size_t>(v >> 16) * t.width + (u >> 16);
    const __m128i texels = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + t.width)));
    const __m128i mixed = MixRawTexelsWideSse2(texels, static_cast<uint32_t>(u >> 9) & 127,
                                               static_cast<uint32_t>(v >> 9) & 127, key);
    u += du;
    v += dv;
    return mixed;
  };
  int i = first;
  for (; i + 4 <= last; i += 4) {
    // Declarators in one declaration are initialised from left to right, so m0 is the leftmost
    // pixel. The same calls as function arguments would have no fixed order.
    const __m128i m0 = mix(), m1 = mix(), m2 = mix(), m3 = mix();
    blendFourSse2(dst + i, m0, m1, m2, m3, opacity);
  }
  // The last one to three pixels take the same mix, are narrowed to bytes in two packs and go
  // through the scalar blend.
  for (; i < last; ++i) {
    const __m128i mixed = mix();
    const __m128i packed = _mm_packs_epi32(mixed, mixed);
    const uint32_t texel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
    dst[i] = BlendPremultipliedPixel(dst[i], texel, opacity);
  }
}

// Source texels are premultiplied with their alpha in the top byte. Whole groups of four are
// handled and done tells how many pixels that was, so the caller finishes the rest: a count of 10
// gives done = 8, a count below 4 gives 0.
void blendPremultipliedSse2(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity,
                            int& done) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i opacity16 = _mm_set1_epi16(static_cast<short>(opacity));
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  int i = 0;
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Opaque texels at full opacity replace the target: the blend's own result, sooner.
    if (opacity == 255 &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
      // The top byte is cleared on both ways out, as the target holds 0x00RRGGBB and not an alpha.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(s, rgbMask));
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Bytes widen to 16 bits because a channel times the opacity needs up to 65025. The low and
    // high unpacks take pixels 0, 1 and 2, 3, and the pack afterwards restores that order.
    const __m128i low = blendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), opacity16);
    const __m128i high = blendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), opacity16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_and_si128(_mm_packus_epi16(low, high), rgbMask));
  }
  done = i;
}

// Texels of the key colour become 0, black with alpha 0; others get alpha 255. With key 0xFF00FF,
// 0x00FF00FF turns into 0 and 0x00123456 into 0xFF123456. The source's top byte is masked off
// before comparing, so a key with anything in its own top byte would match nothing.
void premultiplyKeyedSse2(uint32_t* out, const uint32_t* src, int count, uint32_t key, int& done) {
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i keyColour = _mm_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(s, rgbMask), keyColour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_andnot_si128(keyed, _mm_or_si128(s, alpha)));
  }
  done = i;
}

// The source is the same for all pixels, so its scaled form is worked out once before the loop. A
// solid colour counts as opaque, so its scaled alpha equals the opacity and the target's weight is
// simply 255 - opacity.
void blendSolidSse2(uint32_t* dst, uint32_t colour, int count, uint32_t opacity, int& done) {
  const __m128i zero = _mm_setzero_si128();
  // Two copies of the colour in 16-bit lanes, with the caller's top byte dropped. The same
  // register serves both halves of a group of four.
  const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour & 0xFFFFFF)), zero);
  const __m128i scaled = divide255(_mm_mullo_epi16(source, _mm_set1_epi16(static_cast<short>(opacity))));
  const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - opacity));
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i low = _mm_add_epi16(scaled, divide255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)));
    const __m128i high = _mm_add_epi16(scaled, divide255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_and_si128(_mm_packus_epi16(low, high), rgbMask));
  }
  done = i;
}

#endif

// Coordinates are limited (kTextureCoordinateLimit) as the SSE2 minimum and maximum behave,
// so every path agrees on every input, a NaN included.
constexpr float kCoordinateLimit = kTextureCoordinateLimit;

// The form of the comparisons matters: a NaN fails the first one and becomes the lower limit.
// std::clamp would hand the NaN on, and the later conversion to an integer would be undefined.
inline float limitCoordinate(float c) {
  c = c > -kCoordinateLimit ? c : -kCoordinateLimit;
  return c < kCoordinateLimit ? c : kCoordinateLimit;
}

// The cast truncates towards zero, which is one too high for negative fractions: -1.25 gives -1,
// which is above -1.25, so the result is -2. The value must fit an int32_t, which is why
// wrappedPosition limits the coordinate first.
inline float floorFloat(float x) {
  const float t = static_cast<float>(static_cast<int32_t>(x));
  return t > x ? t - 1.0f : t;
}

// Rounds down rather than towards zero because bilinear positions can be negative: with the
// half-texel shift they start at -0.5 texels.
inline int32_t floorToInt(float x) {
  const int32_t t = static_cast<int32_t>(x);
  return static_cast<float>(t) > x ? t - 1 : t;
}

// One texture axis: the wrapped coordinate as a 16.16 texel position.
inline int32_t wrappedPosition(float c, float size, float shift) {
  // With size 64 and shift 0.5, c = 1.25 keeps the fraction 0.25 and lands on 16 - 0.5 = 15.5
  // texels. c = -0.25 has the fraction 0.75 and lands on 47.5, and c = 0 gives -0.5, whose texel
  // column -1 is later wrapped to the last one.
  c = limitCoordinate(c);
  return floorToInt(((c - floorFloat(c)) * size - shift) * 65536.0f);
}

// One pixel of a triangle span: its depth, whether it passed the depth test, its wrapped
// 16.16 texture position (shifted half a texel for bilinear filtering, so it runs from -0.5
// to size - 0.5 texels) and its view depth.
struct Fragment {
  float depth;
  bool passed;
  int32_t u, v;
  float viewZ;
};

inline Fragment computeFragment(const FragmentSetup& s, int i, const float* depthRow, float width,
                                float height, float shift) {
  // Values come from start + step * i and are not summed up along the span. Pixel i thus gets the
  // same bits whether it is computed alone or as one lane of a group; a running sum would collect
  // rounding errors.
  const float fi = static_cast<float>(i);
  Fragment f;
  f.depth = s.depth + s.depthStep * fi;
  // No depth row means no test. Equal depths pass, so a later triangle at the same depth draws
  // over an earlier one, while a NaN depth fails against any stored value.
  f.passed = depthRow == nullptr || f.depth <= depthRow[i];
  // u/w, v/w and z/w change evenly across the screen while u, v and z do not. Dividing by the
  // interpolated 1/w at each pixel brings back the true values and keeps the texture from bending
  // with perspective.
  const float w = 1.0f / (s.inverseW + s.inverseWStep * fi);
  f.u = wrappedPosition((s.uOverW + s.uOverWStep * fi) * w, width, shift);
  f.v = wrappedPosition((s.vOverW + s.vOverWStep * fi) * w, height, shift);
  f.viewZ = (s.viewZOverW + s.viewZOverWStep * fi) * w;
  return f;
}

#if BRONTAVEL_HAVE_SSE2
// The comparison mask ANDed with 1.0 leaves 1.0 in lanes where truncation went up and 0 elsewhere,
// which is the scalar floorFloat without its branch.
inline __m128 floorFloatSse2(__m128 x) {
  const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
  return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
}

inline __m128i floorToIntSse2(__m128 x) {
  const __m128i t = _mm_cvttps_epi32(x);
  // The comparison mask is -1 where the truncation went up: adding it steps down by one.
  return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), x)));
}

inline __m128i wrappedPositionSse2(__m128 c, __m128 size, __m128 shift) {
  // The operand order is part of the result: these instructions return their second operand when
  // one is a NaN. A NaN in c therefore becomes the lower limit, as in limitCoordinate; swapping
  // the operands of the maximum would let it through.
  c = _mm_min_ps(_mm_max_ps(c, _mm_set1_ps(-kCoordinateLimit)), _mm_set1_ps(kCoordinateLimit));
  const __m128 fraction = _mm_sub_ps(c, floorFloatSse2(c));
  return floorToIntSse2(
      _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(fraction, size), shift), _mm_set1_ps(65536.0f)));
}

// Four pixels of a triangle span from pixel i on, the lanes of Fragment; passed is -1 or 0.
struct FragmentQuad {
  __m128 depth;
  __m128i passed;
  __m128i u, v;
  // Kept in place of the view depth, which only fogged spans need; shadeSpanSse2 multiplies it out
  // from this.
  __m128 w;
};

// The span's values and steps in every lane, set once per span.
struct FragmentQuadSteps {
  __m128 depth, depthStep, inverseW, inverseWStep, uOverW, uOverWStep, vOverW, vOverWStep;
  __m128 sizeU, sizeV, shift;

  FragmentQuadSteps(const FragmentSetup& s, float width, float height, float shiftBy)
      : depth(_mm_set1_ps(s.depth)), depthStep(_mm_set1_ps(s.depthStep)),
        inverseW(_mm_set1_ps(s.inverseW)), inverseWStep(_mm_set1_ps(s.inverseWStep)),
        uOverW(_mm_set1_ps(s.uOverW)), uOverWStep(_mm_set1_ps(s.uOverWStep)),
        vOverW(_mm_set1_ps(s.vOverW)), vOverWStep(_mm_set1_ps(s.vOverWStep)),
        sizeU(_mm_set1_ps(width)), sizeV(_mm_set1_ps(height)), shift(_mm_set1_ps(shiftBy)) {}

  // The pixel numbers i .. i + 3 as floats. _mm_set_ps names the highest lane first, so lane 0
  // holds i itself: 8 gives 8, 9, 10, 11.
  static __m128 lanes(int i) {
    return _mm_add_ps(_mm_set1_ps(static_cast<float>(i)), _mm_set_ps(3, 2, 1, 0));
  }

  // Loads four stored depths, so pixels i .. i + 3 must all lie in the row. A partial group has to
  // pass its depths through the other overload.
  FragmentQuad at(int i, const float* depthRow) const {
    return at(i, depthRow ? _mm_loadu_ps(depthRow + i) : _mm_setzero_ps(), depthRow != nullptr);
  }

  // The same with the lanes' stored depths given.
  FragmentQuad at(int i, __m128 storedDepth, bool depthTest) const {
    const __m128 fi = lanes(i);
    FragmentQuad q;
    q.depth = _mm_add_ps(depth, _mm_mul_ps(depthStep, fi));
    q.passed = depthTest ? _mm_castps_si128(_mm_cmple_ps(q.depth, storedDepth))
                         : _mm_set1_epi32(-1);
    // A full division, not the processor's quick reciprocal estimate, whose result would differ
    // from the scalar 1.0f / x in its last bits.
    q.w = _mm_div_ps(_mm_set1_ps(1.0f), _mm_add_ps(inverseW, _mm_mul_ps(inverseWStep, fi)));
    q.u = wrappedPositionSse2(_mm_mul_ps(_mm_add_ps(uOverW, _mm_mul_ps(uOverWStep, fi)), q.w),
                              sizeU, shift);
    q.v = wrappedPositionSse2(_mm_mul_ps(_mm_add_ps(vOverW, _mm_mul_ps(vOverWStep, fi)), q.w),
                              sizeV, shift);
    return q;
  }
};
#endif

// One output column of a horizontally filtered row, four channels.
inline void filterColumn(const uint32_t* row, const ColumnTap& tap, uint32_t key, uint16_t* out) {
  // Texels are premultiplied before they are weighted, so a key texel adds no colour to its
  // neighbour. The result keeps its factor of 128: channels 200 and 100 with fx = 32 give 200 * 96
  // + 100 * 32 = 22400, which is 175 * 128. Rounding waits for the vertical step.
  const uint32_t t0 = PremultipliedTexel(row[tap.x0], key);
  const uint32_t t1 = PremultipliedTexel(row[tap.x1], key);
  for (int c = 0; c < 4; ++c)
    out[c] = static_cast<uint16_t>(((t0 >> (8 * c)) & 255) * (128 - tap.fx) +
                                   ((t1 >> (8 * c)) & 255) * tap.fx);
}

#if BRONTAVEL_HAVE_SSE2
// Two columns per step, four 16-bit channels each, written from out + 4 * i. Nothing is rounded
// here, so the sums equal those of filterColumn, which takes an odd last column.
void filterTextureRowSse2(const TextureView& t, const uint32_t* row, const ColumnTap* taps,
                          int count, uint16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i key = _mm_set1_epi32(static_cast<int>(t.key));
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    const ColumnTap& a = taps[i];
    const ColumnTap& b = taps[i + 1];
    // Neighbouring texels load in one piece; only the clamped edges need four loads.
    __m128i texels;
    if (a.x1 == a.x0 + 1 && b.x1 == b.x0 + 1)
      texels = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a.x0)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + b.x0)));
    else
      texels = _mm_set_epi32(static_cast<int>(row[b.x1]), static_cast<int>(row[b.x0]),
                             static_cast<int>(row[a.x1]), static_cast<int>(row[a.x0]));
    const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(texels, rgbMask), key);
    texels = _mm_andnot_si128(keyed, _mm_or_si128(texels, alpha));
    // Lanes: first tap of a pixel against 128 - fx, second against fx.
    const __m128i weightsA = _mm_load_si128(reinterpret_cast<const __m128i*>(a.weights));
    // An aligned load: the weights of a ColumnTap must start on a 16-byte boundary.
    const __m128i weightsB = _mm_load_si128(reinterpret_cast<const __m128i*>(b.weights));
    // The first four lanes of a product belong to texel x0 and the last four to x1. Shifting the
    // register by eight bytes puts x1 under x0, so one addition gives the filtered channels.
    const __m128i productA = _mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), weightsA);
    const __m128i productB = _mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), weightsB);
    const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(productA, _mm_srli_si128(productA, 8)),
                                            _mm_add_epi16(productB, _mm_srli_si128(productB, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), sums);
  }
  for (; i < count; ++i) filterColumn(row, taps[i], t.key, out + 4 * i);
}

// Four blended pixels over dst from texels in 16-bit lanes, low holding the first two.
inline void blendFourHalves(uint32_t* dst, __m128i low, __m128i high, __m128i opacity16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m128i blendedLow = blendHalf(low, _mm_unpacklo_epi8(d, zero), opacity16);
  const __m128i blendedHigh = blendHalf(high, _mm_unpackhi_epi8(d, zero), opacity16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_and_si128(_mm_packus_epi16(blendedLow, blendedHigh), _mm_set1_epi32(0xFFFFFF)));
}

// The vertical half of the bilinear filter: top and bottom are rows already filtered across, four
// values per pixel and still scaled by 128. Like the other group loops it leaves count % 4 pixels
// to the caller and reports the rest in done.
void blendFilteredRowsSse2(uint32_t* dst, const uint16_t* top, const uint16_t* bottom, uint32_t fy,
                           int count, uint32_t opacity, int& done) {
  const __m128i zero = _mm_setzero_si128();
  // One pair of weights per 32-bit lane, 128 - fy below fy. _mm_madd_epi16 multiplies them with an
  // interleaved top and bottom value and adds the two products. It reads signed lanes, which the
  // rows' maximum of 32640 allows.
  const __m128i weights = _mm_set1_epi32(static_cast<int>((fy << 16) | (128 - fy)));
  // Half of 128 * 128, so the shift by 14 rounds to nearest. Top 22400 and bottom 12800 at fy = 64
  // give (1433600 + 819200 + 8192) >> 14 = 138, for channels of 175 and 100.
  const __m128i round = _mm_set1_epi32(8192);
  const __m128i opacity16 = _mm_set1_epi16(static_cast<short>(opacity));
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  const __m128i opaque16 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // Two mixed texels in 16-bit lanes, the form the blend works in.
  auto mixPair = [&](int i) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * i));
    const __m128i first = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(t, b), weights), round), 14);
    const __m128i second = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(t, b), weights), round), 14);
    return _mm_packs_epi32(first, second);
  };
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i low = mixPair(i), high = mixPair(i + 2);
    // Opaque texels at full opacity replace the target: the blend's own result, sooner.
    const __m128i alphas = _mm_and_si128(_mm_and_si128(low, high), opaque16);
    if (opacity == 255 && _mm_movemask_epi8(_mm_cmpeq_epi16(alphas, opaque16)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_and_si128(_mm_packus_epi16(low, high), rgbMask));
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Texels all key (alpha 0, and so black) leave the target's colour as it was.
    const __m128i anyAlpha = _mm_and_si128(_mm_or_si128(low, high), opaque16);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(anyAlpha, zero)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(d, rgbMask));
      continue;
    }
    blendFourHalves(dst + i, low, high, opacity16);
  }
  done = i;
}

// Two texel rows mixed at weight fy and blended as blendFilteredRowsSse2 blends them, for
// columns on whole texels: a row filtered there is its premultiplied texels times 128, so the
// mix (top * (128 - fy) + bottom * fy + 8192) >> 14 of those is this one in 16-bit lanes.
void blendTexelRowsSse2(uint32_t* dst, const uint32_t* top, const uint32_t* bottom, uint32_t fy,
                        int count, uint32_t key, uint32_t opacity, int& done) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i keyColour = _mm_set1_epi32(static_cast<int>(key));
  const __m128i topWeight = _mm_set1_epi16(static_cast<short>(128 - fy));
  const __m128i bottomWeight = _mm_set1_epi16(static_cast<short>(fy));
  // Half of 128, for the shift by 7. The largest sum, 255 * 128 + 64 = 32704, fits a 16-bit lane,
  // so this path needs no widening to 32 bits.
  const __m128i round = _mm_set1_epi16(64);
  const __m128i opacity16 = _mm_set1_epi16(static_cast<short>(opacity));
  const __m128i opaque16 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  auto premultiplied = [&](const uint32_t* texels) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(s, rgbMask), keyColour);
    return _mm_andnot_si128(keyed, _mm_or_si128(s, alpha));
  };
  auto mix = [&](__m128i t, __m128i b) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(t, topWeight), _mm_mullo_epi16(b, bottomWeight));
    return _mm_srli_epi16(_mm_add_epi16(sum, round), 7);
  };
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i t = premultiplied(top + i), b = premultiplied(bottom + i);
    const __m128i low = mix(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i high = mix(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
    // Opaque texels at full opacity replace the target: the blend's own result, sooner.
    const __m128i alphas = _mm_and_si128(_mm_and_si128(low, high), opaque16);
    if (opacity == 255 && _mm_movemask_epi8(_mm_cmpeq_epi16(alphas, opaque16)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_and_si128(_mm_packus_epi16(low, high), rgbMask));
      continue;
    }
    blendFourHalves(dst + i, low, high, opacity16);
  }
  done = i;
}
#endif

#if BRONTAVEL_HAVE_SSE2
// The two texels of a row pair that a bilinear tap reads, in the low half.
inline __m128i texelPair(const uint32_t* row, int x0, int x1) {
  // The eight-byte load is right only for neighbours. When the pair wraps from the last column to
  // the first, the texels are fetched one by one, as a joint load would take the second from
  // beyond the row.
  if (x1 == x0 + 1) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x0));
  return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[x0])),
                            _mm_cvtsi32_si128(static_cast<int>(row[x1])));
}

// The bilinear weights of four positions, one pixel a lane: (128 - f) in the low half and
// f in the high half, the layout _mm_madd_epi16 pairs with two interleaved taps.
inline __m128i tapWeights(__m128i positions) {
  // A position half way between texels has f = 64 and gives 0x00400040. Shifting and masking also
  // works for negative positions: -0.5 texels is 0xFFFF8000, whose bits 9 to 15 again give 64.
  const __m128i f = _mm_and_si128(_mm_srli_epi32(positions, 9), _mm_set1_epi32(127));
  return _mm_or_si128(_mm_slli_epi32(f, 16), _mm_sub_epi32(_mm_set1_epi32(128), f));
}

// BilinearMix of one pixel: rows holds its row-0 texels interleaved byte by byte with its
// row-1 texels; the result is four 32-bit channels.
inline __m128i mixInterleaved(__m128i rows, __m128i weightY, __m128i weightX) {
  const __m128i zero = _mm_setzero_si128();
  // Rows are mixed first, then columns, the reverse of the filtered-row path. Both keep full
  // integer precision until the single rounding at the end, so the order does not change the
  // result.
  const __m128i column0 = _mm_madd_epi16(_mm_unpacklo_epi8(rows, zero), weightY);
  const __m128i column1 = _mm_madd_epi16(_mm_unpackhi_epi8(rows, zero), weightY);
  // Columns stay below 2^15, so each pair fits one 32-bit lane for the second step.
  const __m128i pairs = _mm_or_si128(column0, _mm_slli_epi32(column1, 16));
  return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weightX), _mm_set1_epi32(8192)), 14);
}

// The wrapped texel row or column before (first) and after (second) each lane's position,
// as SampleWrapped takes them.
inline __m128i wrapBefore(__m128i position, __m128i size) {
  // Only positions in the half texel before column or row 0 are negative, with index -1; they take
  // the last one, size - 1.
  const __m128i negative = _mm_cmplt_epi32(position, _mm_setzero_si128());
  return _mm_or_si128(_mm_andnot_si128(negative, position),
                      _mm_and_si128(negative, _mm_sub_epi32(size, _mm_set1_epi32(1))));
}

inline __m128i wrapAfter(__m128i position, __m128i size) {
  // The mask is zero where next has reached size, so ANDing it with next wraps to index 0 without
  // a branch.
  const __m128i next = _mm_add_epi32(position, _mm_set1_epi32(1));
  return _mm_and_si128(_mm_cmplt_epi32(next, size), next);
}

// Low 32 bits of a * b per lane, for products that fit them.
inline __m128i multiplyLanes(__m128i a, __m128i b) {
  // SSE2 multiplies only lanes 0 and 2 of 32-bit values, so lanes 1 and 3 are shifted down for a
  // second multiplication. Shuffle 0x08 gathers the two low product halves, and the unpack puts
  // the four back in lane order.
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// The indices of the first texel of each lane's pair in its upper and lower row; false when
// a pair wraps across the texture's edge, so its two texels are not neighbours.
// Sides below 2^15 (narrow) multiply in one step: the lanes' high halves are 0.
inline bool texelIndices(__m128i u, __m128i v, __m128i width, __m128i height, bool narrow,
                         int32_t* top, int32_t* bottom) {
  // The arithmetic shift rounds down, so a position of -0.5 texels becomes index -1, which
  // wrapBefore expects.
  const __m128i xi = _mm_srai_epi32(u, 16), yi = _mm_srai_epi32(v, 16);
  const __m128i x0 = wrapBefore(xi, width), x1 = wrapAfter(xi, width);
  // One wrapping pair among the four lanes sends the whole group to the caller's slower path. Only
  // columns matter here: upper and lower rows are loaded separately, so a wrap from the last row
  // to the first is no obstacle. A texture one texel wide fails this for every group.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(x1, _mm_add_epi32(x0, _mm_set1_epi32(1)))) != 0xFFFF)
    return false;
  const __m128i y0 = wrapBefore(yi, height), y1 = wrapAfter(yi, height);
  const __m128i row0 = narrow ? _mm_madd_epi16(y0, width) : multiplyLanes(y0, width);
  const __m128i row1 = narrow ? _mm_madd_epi16(y1, width) : multiplyLanes(y1, width);
  // The aligned stores need top and bottom on 16-byte boundaries, as the caller declares them.
  _mm_store_si128(reinterpret_cast<__m128i*>(top), _mm_add_epi32(row0, x0));
  _mm_store_si128(reinterpret_cast<__m128i*>(bottom), _mm_add_epi32(row1, x0));
  return true;
}

#endif

// One fragment's share of a triangle span: sampled, fogged and blended over its pixel, and
// its depth stored when it drew.
inline void shadeFragment(const TriangleShading& shading, const Fragment& f, uint32_t& pixel,
                          float* depth, int simd) {
  if (!f.passed) return;
  uint32_t texel = SampleWrapped(shading.texture, f.u, f.v, shading.bilinear, simd);
  // A fully transparent texel leaves before the depth is stored. Otherwise the holes of a keyed
  // texture would hide whatever is drawn behind them later.
  if ((texel >> 24) == 0) return;
  if (shading.fog) {
    // Fog towards black only scales the colour: a channel of 200 at factor 128 becomes 100. Alpha
    // stays as it was, so a fogged texel covers its pixel as much as before, and the colours
    // remain at or below alpha.
    const uint32_t factor = FogFactor(f.viewZ, shading.fogStart, shading.fogEnd);
    uint32_t fogged = texel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      fogged |= Divide255(((texel >> shift) & 255) * factor) << shift;
    texel = fogged;
  }
  // An opaque texel at full opacity replaces the pixel: the blend's own result.
  pixel = (texel >> 24) == 255 ? texel & 0xFFFFFF : BlendPremultipliedPixel(pixel, texel, 255);
  // Partly transparent edge texels store their depth too, so what is drawn later behind them fails
  // the test there.
  if (depth) *depth = f.depth;
}

// Texel centres lie at half positions. Moving back by half a texel makes the whole part of a
// bilinear position name the first tap; nearest sampling needs the texel containing the point and
// no shift.
inline float textureShift(const TriangleShading& shading) { return shading.bilinear ? 0.5f : 0.0f; }

// Any filtering, with or without fog, one fragment after the other.
void shadeSpanScalar(const TriangleShading& shading, const FragmentSetup& setup, int count,
                     uint32_t* dst, float* depthRow) {
  const float width = static_cast<float>(shading.texture.width);
  const float height = static_cast<float>(shading.texture.height);
  for (int i = 0; i < count; ++i)
    shadeFragment(shading, computeFragment(setup, i, depthRow, width, height, textureShift(shading)),
                  dst[i], depthRow ? depthRow + i : nullptr, false);
}

#if BRONTAVEL_HAVE_SSE2
// The same with the fragments computed four at a time.
void shadeSpanSse2(const TriangleShading& shading, const FragmentSetup& setup, int count,
                   uint32_t* dst, float* depthRow) {
  const float width = static_cast<float>(shading.texture.width);
  const float height = static_cast<float>(shading.texture.height);
  const float shift = textureShift(shading);
  const FragmentQuadSteps steps(setup, width, height, shift);
  const __m128 viewZOverW = _mm_set1_ps(setup.viewZOverW);
  const __m128 viewZOverWStep = _mm_set1_ps(setup.viewZOverWStep);
  int i = 0;
  // Only the position arithmetic runs in lanes; sampling, fog and blending go through
  // shadeFragment one pixel at a time. The final count % 4 pixels use computeFragment, whose
  // operations come in the same order and give the same bits.
  for (; i + 4 <= count; i += 4) {
    const FragmentQuad q = steps.at(i, depthRow);
    const int passed = _mm_movemask_ps(_mm_castsi128_ps(q.passed));
    // A group hidden completely is left before its positions are stored or its texture is read.
    if (passed == 0) continue;
    alignas(16) float depth[4], viewZ[4];
    alignas(16) int32_t u[4], v[4];
    _mm_store_ps(depth, q.depth);
    _mm_store_si128(reinterpret_cast<__m128i*>(u), q.u);
    _mm_store_si128(reinterpret_cast<__m128i*>(v), q.v);
    _mm_store_ps(viewZ, _mm_mul_ps(_mm_add_ps(viewZOverW, _mm_mul_ps(viewZOverWStep,
                                                                     FragmentQuadSteps::lanes(i))),
                                   q.w));
    for (int k = 0; k < 4; ++k)
      shadeFragment(shading, {depth[k], ((passed >> k) & 1) != 0, u[k], v[k], viewZ[k]},
                    dst[i + k], depthRow ? depthRow + i + k : nullptr, true);
  }
  for (; i < count; ++i)
    shadeFragment(shading, computeFragment(setup, i, depthRow, width, height, shift), dst[i],
                  depthRow ? depthRow + i : nullptr, true);
}

// Bilinear without fog, fragments computed, sampled and blended four at a time in registers.
void shadeBilinearSpanSse2(const TriangleShading& shading, const FragmentSetup& setup, int count,
                           uint32_t* dst, float* depthRow) {
  // Each group of four goes through depth test, texel fetch, mixing, and a masked write of colour
  // and depth. Groups whose column pairs do not wrap fetch by vector indices, the others pixel by
  // pixel; from there on both share one path.
  const TextureView& t = shading.texture;
  const __m128i zero = _mm_setzero_si128();
  const __m128i key = _mm_set1_epi32(static_cast<int>(t.key));
  const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Triangles have no opacity of their own. At 255 the scaling step in blendHalf returns its input
  // unchanged, so the shared blend can be used as it is.
  const __m128i opacity16 = _mm_set1_epi16(255);
  auto premultiply = [&](__m128i texels) {
    const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(texels, rgbMask), key);
    return _mm_andnot_si128(keyed, _mm_or_si128(texels, alphaMask));
  };
  const __m128i widths = _mm_set1_epi32(t.width), heights = _mm_set1_epi32(t.height);
  const float width = static_cast<float>(t.width), height = static_cast<float>(t.height);
  const FragmentQuadSteps steps(setup, width, height, 0.5f);
  // Texel indices in 32-bit lanes need the whole texture within their range.
  const bool vectorIndices = static_cast<int64_t>(t.width) * t.height <= INT32_MAX;
  // _mm_madd_epi16 reads signed 16-bit halves, so a side of 32768 would count as negative; larger
  // sides use multiplyLanes.
  const bool narrowSides = t.width < 32768 && t.height < 32768;
  // The span's last, partial four goes through the same steps on copies of its pixels and
  // depths, its missing lanes failing the depth test; the copies then go back.
  alignas(16) uint32_t tailPixels[4] = {};
  alignas(16) float tailDepths[4] = {};
  // A count of 10 gives whole = 8 and tail = 2: two groups work in place and the last on the
  // copies. Without the copies, the final loads and stores would touch pixels and depths beyond
  // the span.
  const int whole = count & ~3;
  const int tail = count - whole;
  if (tail > 0) {
    std::copy(dst + whole, dst + count, tailPixels);
    if (depthRow) std::copy(depthRow + whole, depthRow + count, tailDepths);
  }
  // All ones in the lanes below tail: a tail of 2 marks lanes 0 and 1. Without this mask the
  // padding lanes could pass, above all when there is no depth test.
  const __m128i tailLanes = _mm_cmplt_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(tail));
  // The next four fragments are worked out while this four's texels load.
  auto quadAt = [&](int at) {
    // The true pixel index goes to steps.at even for the tail, so depth and texture positions go
    // on along the span; only the stored depths come from the copy.
    if (at < whole) return steps.at(at, depthRow);
    FragmentQuad q = steps.at(at, _mm_load_ps(tailDepths), depthRow != nullptr);
    q.passed = _mm_and_si128(q.passed, tailLanes);
    return q;
  };
  // An empty span must not compute a group, as that could load depths from a row with no pixels to
  // offer.
  FragmentQuad next = count > 0 ? quadAt(0) : FragmentQuad{};
  for (int i = 0; i < count; i += 4) {
    const FragmentQuad q = next;
    // Reading the next depths before this group writes its own changes nothing, because the two
    // groups share no pixels.
    if (i + 4 < count) next = quadAt(i + 4);
    const int passed = _mm_movemask_ps(_mm_castsi128_ps(q.passed));
    if (passed == 0) continue;
    uint32_t* const pixels = i < whole ? dst + i : tailPixels;
    float* const depths = depthRow == nullptr ? nullptr : i < whole ? depthRow + i : tailDepths;
    __m128i top[4], bottom[4];
    alignas(16) int32_t topIndex[4], bottomIndex[4];
    if (vectorIndices &&
        texelIndices(q.u, q.v, widths, heights, narrowSides, topIndex, bottomIndex)) {
      for (int k = 0; k < 4; ++k) {
        top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.pixels + topIndex[k]));
        bottom[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.pixels + bottomIndex[k]));
      }
    } else {
      alignas(16) int32_t u[4], v[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(u), q.u);
      _mm_store_si128(reinterpret_cast<__m128i*>(v), q.v);
      for (int k = 0; k < 4; ++k) {
        // The scalar form of wrapBefore and wrapAfter, for groups that cross the texture's side
        // edge or textures with too many texels for 32-bit indices. Row offsets are therefore
        // computed in size_t.
        const int xi = u[k] >> 16, yi = v[k] >> 16;
        const int x0 = xi < 0 ? t.width - 1 : xi, y0 = yi < 0 ? t.height - 1 : yi;
        const int x1 = xi + 1 >= t.width ? 0 : xi + 1, y1 = yi + 1 >= t.height ? 0 : yi + 1;
        top[k] = texelPair(t.pixels + static_cast<size_t>(y0) * t.width, x0, x1);
        bottom[k] = texelPair(t.pixels + static_cast<size_t>(y1) * t.width, x0, x1);
      }
    }
    const __m128i top01 = premultiply(_mm_unpacklo_epi64(top[0], top[1]));
    const __m128i top23 = premultiply(_mm_unpacklo_epi64(top[2], top[3]));
    const __m128i bottom01 = premultiply(_mm_unpacklo_epi64(bottom[0], bottom[1]));
    const __m128i bottom23 = premultiply(_mm_unpacklo_epi64(bottom[2], bottom[3]));
    const __m128i weightX = tapWeights(q.u), weightY = tapWeights(q.v);
    // The shuffle spreads one pixel's weight pair over all four lanes: 0x00, 0x55, 0xAA and 0xFF
    // choose pixels 0, 1, 2 and 3. The unpack picks the same pixel's two columns from the upper
    // and lower rows.
    const __m128i mixed0 = mixInterleaved(_mm_unpacklo_epi8(top01, bottom01),
                                          _mm_shuffle_epi32(weightY, 0x00), _mm_shuffle_epi32(weightX, 0x00));
    const __m128i mixed1 = mixInterleaved(_mm_unpackhi_epi8(top01, bottom01),
                                          _mm_shuffle_epi32(weightY, 0x55), _mm_shuffle_epi32(weightX, 0x55));
    const __m128i mixed2 = mixInterleaved(_mm_unpacklo_epi8(top23, bottom23),
                                          _mm_shuffle_epi32(weightY, 0xAA), _mm_shuffle_epi32(weightX, 0xAA));
    const __m128i mixed3 = mixInterleaved(_mm_unpackhi_epi8(top23, bottom23),
                                          _mm_shuffle_epi32(weightY, 0xFF), _mm_shuffle_epi32(weightX, 0xFF));
    const __m128i low = _mm_packs_epi32(mixed0, mixed1), high = _mm_packs_epi32(mixed2, mixed3);
    // Fragments that failed the depth test or whose texel is all key keep the target.
    const __m128i texels = _mm_packus_epi16(low, high);
    const __m128i kept = _mm_or_si128(_mm_cmpeq_epi32(q.passed, zero),
                                      _mm_cmpeq_epi32(_mm_and_si128(texels, alphaMask), zero));
    // With nothing to draw, neither colour nor depth is written.
    if (_mm_movemask_epi8(kept) == 0xFFFF) continue;
    __m128i* out = reinterpret_cast<__m128i*>(pixels);
    // Four opaque texels that all passed replace the target: the blend's own result, sooner.
    if (passed == 0xF &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(texels, alphaMask), alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(out, _mm_and_si128(texels, rgbMask));
      if (depths) _mm_storeu_ps(depths, q.depth);
      continue;
    }
    const __m128i d = _mm_loadu_si128(out);
    const __m128i blended = _mm_and_si128(
        _mm_packus_epi16(blendHalf(low, _mm_unpacklo_epi8(d, zero), opacity16),
                         blendHalf(high, _mm_unpackhi_epi8(d, zero), opacity16)),
        rgbMask);
    // Selects per pixel by mask: kept lanes take the old target bits, the others the blended
    // colour.
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(kept, d), _mm_andnot_si128(kept, blended)));
    if (depths) {
      // Depth follows the same mask as colour, so a key texel leaves the old depth in place, just
      // as shadeFragment does.
      const __m128 keptDepth = _mm_castsi128_ps(kept);
      const __m128 oldDepth = _mm_loadu_ps(depths);
      _mm_storeu_ps(depths, _mm_or_ps(_mm_and_ps(keptDepth, oldDepth),
                                      _mm_andnot_ps(keptDepth, q.depth)));
    }
  }
  if (tail > 0) {
    // Only the span's own pixels go back; the padding lanes are dropped.
    std::copy(tailPixels, tailPixels + tail, dst + whole);
    if (depthRow) std::copy(tailDepths, tailDepths + tail, depthRow + whole);
  }
}

#if BRONTAVEL_HAVE_AVX2
// Eight fragments at a time; the SSE2 shader takes the textures too large for it.
void shadeBilinearSpanAvx2(const TriangleShading& shading, const FragmentSetup& setup, int count,
                           uint32_t* dst, float* depthRow) {
  // The fallback draws the span again from its first pixel, so a false result has to mean that
  // nothing was drawn yet.
  if (!ShadeBilinearSpanAvx2(shading, setup, count, dst, depthRow))
    shadeBilinearSpanSse2(shading, setup, count, dst, depthRow);
}
#endif
#endif

}  // namespace

// Works out, for count output columns, which two texels they read and at what weight. The result
// depends on the texture's width, u and du but not on its pixels, so one set of taps serves all
// rows of an unturned sprite. Adding up u is exact here because positions are integers.
void ComputeColumnTaps(int textureWidth, int64_t u, int64_t du, int count, ColumnTap* out) {
  for (int i = 0; i < count; ++i, u += du) {
    const int64_t position = ClampTexelPosition(u, textureWidth);
    const int xi = static_cast<int>(position >> 16);
    ColumnTap& tap = out[i];
    tap.x0 = std::clamp(xi, 0, textureWidth - 1);
    tap.x1 = std::clamp(xi + 1, 0, textureWidth - 1);
    tap.fx = static_cast<uint32_t>(position >> 9) & 127;
    // The weights are laid out for a pair of widened texels: four lanes of 128 - fx for the first,
    // then four of fx for the second. For fx = 32 that is 96 four times, then 32 four times.
    for (int c = 0; c < 4; ++c) {
      tap.weights[c] = static_cast<int16_t>(128 - tap.fx);
      tap.weights[4 + c] = static_cast<int16_t>(tap.fx);
    }
  }
}

// The row must lie inside the texture, as it is not clamped here. Out receives four values per
// tap, each a channel times 128, ready for BlendFilteredRows.
void FilterTextureRow(const TextureView& texture, int row, const ColumnTap* taps, int count,
                      uint16_t* out, int simd) {
  const uint32_t* pixels = texture.pixels + static_cast<size_t>(row) * texture.width;
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
    int done = 0;
#if BRONTAVEL_HAVE_AVX2
    if (simd >= kSimdAvx2) done = FilterTextureRowAvx2(texture, pixels, taps, count, out);
#endif
    // Goes on where the AVX2 loop stopped, or at 0 without it. The SSE2 form finishes an odd
    // column itself, so nothing is left for the scalar loop.
    filterTextureRowSse2(texture, pixels, taps + done, count - done, out + 4 * done);
    return;
  }
#else
  (void)simd;
#endif
  for (int i = 0; i < count; ++i) filterColumn(pixels, taps[i], texture.key, out + 4 * i);
}

// The widest loop goes first and the narrower ones take what it leaves; i counts the pixels done.
// The filtered rows hold four values per pixel, so they advance by 4 * i while dst advances by i.
void BlendFilteredRows(uint32_t* dst, const uint16_t* top, const uint16_t* bottom, uint32_t fy,
                       int count, uint32_t opacity, int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
#if BRONTAVEL_HAVE_AVX2
    if (simd >= kSimdAvx2) i = BlendFilteredRowsAvx2(dst, top, bottom, fy, count, opacity);
#endif
    int done = 0;
    blendFilteredRowsSse2(dst + i, top + 4 * i, bottom + 4 * i, fy, count - i, opacity, done);
    i += done;
  }
#else
  (void)simd;
#endif
  // Takes the whole row when simd is 0, otherwise the one to three pixels left over. It rounds
  // once, by 8192 and 14 bits, exactly as the vector loops do.
  for (; i < count; ++i) {
    uint32_t texel = 0;
    for (int c = 0; c < 4; ++c)
      texel |= ((top[4 * i + c] * (128 - fy) + bottom[4 * i + c] * fy + 8192) >> 14) << (8 * c);
    dst[i] = BlendPremultipliedPixel(dst[i], texel, opacity);
  }
}

// For columns that fall on whole texels, so there is no filtering across and the texture rows are
// read directly. At fy = 0 the mix returns the top row unchanged, (t * 128 + 64) >> 7 = t, but
// bottom is still read and must point to count texels.
void BlendTexelRows(uint32_t* dst, const uint32_t* top, const uint32_t* bottom, uint32_t fy,
                    int count, uint32_t key, uint32_t opacity, int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
#if BRONTAVEL_HAVE_AVX2
    if (simd >= kSimdAvx2) i = BlendTexelRowsAvx2(dst, top, bottom, fy, count, key, opacity);
#endif
    int done = 0;
    blendTexelRowsSse2(dst + i, top + i, bottom + i, fy, count - i, key, opacity, done);
    i += done;
  }
#else
  (void)simd;
#endif
  for (; i < count; ++i) {
    const uint32_t t = PremultipliedTexel(top[i], key), b = PremultipliedTexel(bottom[i], key);
    uint32_t texel = 0;
    for (int c = 0; c < 32; c += 8)
      texel |= ((((t >> c) & 255) * (128 - fy) + ((b >> c) & 255) * fy + 64) >> 7) << c;
    dst[i] = BlendPremultipliedPixel(dst[i], texel, opacity);
  }
}

// Samples inside the interior range read their four texels directly; the others go through
// bilinearTaps, which repeats edge texels. The output is premultiplied and not yet blended.
void SampleBilinearClamped(const TextureView& texture, int64_t u, int64_t v, int64_t du,
                           int64_t dv, int count, uint32_t* out) {
  int first = 0, last = 0;
  interiorRange(texture, u, v, du, dv, count, first, last);
  const uint32_t key = texture.key;
  for (int i = 0; i < count; ++i) {
    const int64_t ui = u + du * i, vi = v + dv * i;
    if (i >= first && i < last) {
      const uint32_t* p = texture.pixels + static_cast<size_t>(vi >> 16) * texture.width + (ui >> 16);
      const uint32_t* q = p + texture.width;
      out[i] = BilinearMix(PremultipliedTexel(p[0], key), PremultipliedTexel(p[1], key),
                           PremultipliedTexel(q[0], key), PremultipliedTexel(q[1], key),
                           static_cast<uint32_t>(ui >> 9) & 127, static_cast<uint32_t>(vi >> 9) & 127);
      continue;
    }
    const Taps p = bilinearTaps(texture, ui, vi);
    out[i] = BilinearMix(PremultipliedTexel(p.row0[p.x0], key), PremultipliedTexel(p.row0[p.x1], key),
                         PremultipliedTexel(p.row1[p.x0], key), PremultipliedTexel(p.row1[p.x1], key),
                         p.fx, p.fy);
  }
}

// The vector path cuts the span in three: clamped samples before the interior, the interior, and
// clamped samples after it. On a texture 4 texels wide, five samples from -0.5 in steps of 1 have
// 1, 2 and 3 inside and 0 and 4 at the edges. Scratch must hold count texels, as it is indexed
// like dst.
void BlendBilinearSpan(uint32_t* dst, const TextureView& texture, int64_t u, int64_t v,
                       int64_t du, int64_t dv, int count, uint32_t opacity, uint32_t* scratch,
                       int simd) {
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
    int first = 0, last = 0;
    interiorRange(texture, u, v, du, dv, count, first, last);
    sampleClampedSse2(texture, u, v, du, dv, 0, first, scratch);
    // Passing true as the level means 1, kSimdSse2, so these usually short edge pieces go without
    // the AVX2 loop.
    BlendPremultipliedSpan(dst, scratch, first, opacity, true);
    blendInteriorSse2(dst, texture, u, v, du, dv, first, last, opacity);
    sampleClampedSse2(texture, u, v, du, dv, last, count, scratch);
    BlendPremultipliedSpan(dst + last, scratch + last, count - last, opacity, true);
    return;
  }
#endif
  SampleBilinearClamped(texture, u, v, du, dv, count, scratch);
  BlendPremultipliedSpan(dst, scratch, count, opacity, false);
}

void SampleNearestClamped(const TextureView& texture, int64_t u, int64_t v, int64_t du,
                          int64_t dv, int count, uint32_t* out) {
  // The shift by 16 rounds down, so 2.9 texels reads column 2. Positions outside the texture
  // repeat its edge texel, and key texels come out as 0.
  for (int i = 0; i < count; ++i, u += du, v += dv) {
    const int x = std::clamp(static_cast<int>(ClampTexelPosition(u, texture.width) >> 16), 0, texture.width - 1);
    const int y = std::clamp(static_cast<int>(ClampTexelPosition(v, texture.height) >> 16), 0, texture.height - 1);
    out[i] = PremultipliedTexel(texture.pixels[static_cast<size_t>(y) * texture.width + x], texture.key);
  }
}

void CopyColumnGroup(uint32_t* target, size_t targetStride, const uint32_t* source,
                     size_t sourceStride, const ColumnGroup& group, int firstRow, int lastRow,
                     uint32_t key, int simd) {
#if BRONTAVEL_HAVE_AVX2
  // The AVX2 form may turn the group down by returning false; the eight columns are then copied
  // one after the other.
  if (simd >= kSimdAvx2 &&
      CopyColumnGroupAvx2(target, targetStride, source, sourceStride, group, firstRow, lastRow, key))
    return;
#else
  (void)simd;
#endif
  for (int k = 0; k < 8; ++k) {
    // Column k covers target rows top[k] .. top[k] + rows[k] - 1, cut here to firstRow .. lastRow
    // - 1. The end is added in 64 bits so that a large top plus a large height cannot overflow.
    const int first = std::max(firstRow, group.top[k]);
    const int last = std::min<int64_t>(lastRow, int64_t{group.top[k]} + group.rows[k]);
    if (first >= last) continue;
    // Rows cut off at the top are skipped in the source as well: with top 10 and firstRow 16,
    // copying starts at the column's seventh texel, six strides in. Target points to row 0 of the
    // group's first column.
    CopyKeyedColumn(target + static_cast<size_t>(first) * targetStride + k, targetStride,
                    source + group.start[k] + static_cast<size_t>(first - group.top[k]) * sourceStride,
                    sourceStride, last - first, key);
  }
}

void PremultiplyKeyedSpan(uint32_t* out, const uint32_t* src, int count, uint32_t key, int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
#if BRONTAVEL_HAVE_AVX2
    if (simd >= kSimdAvx2) i = PremultiplyKeyedAvx2(out, src, count, key);
#endif
    int done = 0;
    premultiplyKeyedSse2(out + i, src + i, count - i, key, done);
    i += done;
  }
#else
  (void)simd;
#endif
  for (; i < count; ++i) out[i] = PremultipliedTexel(src[i], key);
}

// Texels must be premultiplied, colours no larger than alpha. With opacity 0, or a texel of 0, the
// pixel keeps its colour.
void BlendPremultipliedSpan(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity,
                            int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
#if BRONTAVEL_HAVE_AVX2
    if (simd >= kSimdAvx2) i = BlendPremultipliedAvx2(dst, src, count, opacity);
#endif
    int done = 0;
    blendPremultipliedSse2(dst + i, src + i, count - i, opacity, done);
    i += done;
  }
#else
  (void)simd;
#endif
  for (; i < count; ++i) dst[i] = BlendPremultipliedPixel(dst[i], src[i], opacity);
}

void BlendSolidSpan(uint32_t* dst, uint32_t colour, int count, uint32_t opacity, int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
#if BRONTAVEL_HAVE_AVX2
    if (simd >= kSimdAvx2) i = BlendSolidAvx2(dst, colour, count, opacity);
#endif
    int done = 0;
    blendSolidSse2(dst + i, colour, count - i, opacity, done);
    i += done;
  }
#else
  (void)simd;
#endif
  // The scalar blend takes its alpha from the texel, so the colour is made opaque here; the SSE2
  // loop has that alpha built into its fixed weight 255 - opacity.
  const uint32_t source = colour | 0xFF000000u;
  for (; i < count; ++i) dst[i] = BlendPremultipliedPixel(dst[i], source, opacity);
}

// The choice depends on the shading and the level but not on a span, so one call can serve a whole
// triangle. Bilinear without fog has the fully vectorised shaders. Fog or nearest sampling uses
// shadeSpanSse2 even at the AVX2 level, and level 0 gets the scalar reference.
TriangleSpanShader ChooseTriangleSpanShader(const TriangleShading& shading, int simd) {
#if BRONTAVEL_HAVE_SSE2
#if BRONTAVEL_HAVE_AVX2
  if (simd >= kSimdAvx2 && shading.bilinear && !shading.fog) return shadeBilinearSpanAvx2;
#endif
  if (simd) return shading.bilinear && !shading.fog ? shadeBilinearSpanSse2 : shadeSpanSse2;
#else
  (void)simd;
#endif
  (void)shading;
  return shadeSpanScalar;
}

}  // namespace brontavel
