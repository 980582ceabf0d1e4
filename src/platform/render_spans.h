// The renderer's inner loops, each with a scalar form and an SSE2 form, led by AVX2 where
// the processor has it, that give the same bytes. Texels of the 3D paths are premultiplied: a keyed texel is 0, any other texel has
// alpha 255, so bilinear filtering of all four channels yields colour and coverage at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/render_simd.h"
#include "platform/render_spans_avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define BRONTAVEL_HAVE_SSE2 1
#else
#define BRONTAVEL_HAVE_SSE2 0
#endif

namespace brontavel {

// x * y / 255, rounded, for x, y in 0..255; the same formula in every path.
inline uint32_t Divide255(uint32_t product) {
  const uint32_t t = product + 128;
  return (t + (t >> 8)) >> 8;
}

// Texel-space 16.16 position cut to the texture plus one texel either side, so that later
// shifts and sums cannot overflow whatever the caller's steps were.
inline int64_t ClampTexelPosition(int64_t position, int size) {
  return std::clamp<int64_t>(position, -65536, static_cast<int64_t>(size) << 16);
}

inline uint32_t PremultipliedTexel(uint32_t texel, uint32_t key) {
  return (texel & 0xFFFFFF) == key ? 0u : (texel | 0xFF000000u);
}

// Bilinear mix of four premultiplied texels with 7-bit weights fx, fy (0..127).
inline uint32_t BilinearMix(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                            uint32_t fy) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t column0 = ((t00 >> shift) & 255) * (128 - fy) + ((t01 >> shift) & 255) * fy;
    const uint32_t column1 = ((t10 >> shift) & 255) * (128 - fy) + ((t11 >> shift) & 255) * fy;
    result |= ((column0 * (128 - fx) + column1 * fx + 8192) >> 14) << shift;
  }
  return result;
}

#if BRONTAVEL_HAVE_SSE2
// BilinearMix of four raw texels (t00, t10, t01, t11 from the low lane up), premultiplied
// on the way: the SSE2 twin of the scalar pair PremultipliedTexel and BilinearMix.
// The mix of MixRawTexelsSse2 before packing: four 32-bit channels.
inline __m128i MixRawTexelsWideSse2(__m128i texels, uint32_t fx, uint32_t fy, __m128i key) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(texels, _mm_set1_epi32(0xFFFFFF)), key);
  texels = _mm_andnot_si128(keyed, _mm_or_si128(texels, _mm_set1_epi32(static_cast<int>(0xFF000000u))));
  const __m128i top = _mm_unpacklo_epi8(texels, zero);
  const __m128i bottom = _mm_unpackhi_epi8(texels, zero);
  const __m128i columns =
      _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(128 - fy))),
                    _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fy))));
  const __m128i pairs = _mm_unpacklo_epi16(columns, _mm_srli_si128(columns, 8));
  const __m128i weights = _mm_set1_epi32(static_cast<int>((fx << 16) | (128 - fx)));
  return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), _mm_set1_epi32(8192)), 14);
}

inline uint32_t MixRawTexelsSse2(__m128i texels, uint32_t fx, uint32_t fy, __m128i key) {
  const __m128i mixed = MixRawTexelsWideSse2(texels, fx, fy, key);
  const __m128i packed = _mm_packs_epi32(mixed, mixed);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}
#endif

// Bilinear mix of four raw texels with the colour key left out, through SSE2 when simd is
// set; the same bytes either way.
inline uint32_t MixRawTexels(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                             uint32_t fy, uint32_t key, int simd) {
#if BRONTAVEL_HAVE_SSE2
  if (simd)
    return MixRawTexelsSse2(_mm_set_epi32(static_cast<int>(t11), static_cast<int>(t01),
                                          static_cast<int>(t10), static_cast<int>(t00)),
                            fx, fy, _mm_set1_epi32(static_cast<int>(key)));
#else
  (void)simd;
#endif
  return BilinearMix(PremultipliedTexel(t00, key), PremultipliedTexel(t10, key),
                     PremultipliedTexel(t01, key), PremultipliedTexel(t11, key), fx, fy);
}

// One pixel of BlendPremultipliedSpan.
inline uint32_t BlendPremultipliedPixel(uint32_t d, uint32_t s, uint32_t opacity) {
  const uint32_t inverse = 255 - Divide255((s >> 24) * opacity);
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t channel = Divide255(((s >> shift) & 255) * opacity) +
                             Divide255(((d >> shift) & 255) * inverse);
    result |= channel << shift;
  }
  return result;
}

// A texture as the 3D paths read it.
struct TextureView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  uint32_t key = 0;
};

// The texel of a triangle fragment's wrapped 16.16 position (see FragmentRow), premultiplied.
inline uint32_t SampleWrapped(const TextureView& t, int32_t u, int32_t v, bool bilinear, int simd) {
  if (!bilinear) {
    const int x = std::min(u >> 16, t.width - 1), y = std::min(v >> 16, t.height - 1);
    return PremultipliedTexel(t.pixels[static_cast<size_t>(y) * t.width + x], t.key);
  }
  // Positions run from half a texel before the first texel, which wraps to the last one.
  const int xi = u >> 16, yi = v >> 16;
  const int x0 = xi < 0 ? t.width - 1 : xi, y0 = yi < 0 ? t.height - 1 : yi;
  const int x1 = xi + 1 >= t.width ? 0 : xi + 1, y1 = yi + 1 >= t.height ? 0 : yi + 1;
  const uint32_t* row0 = t.pixels + static_cast<size_t>(y0) * t.width;
  const uint32_t* row1 = t.pixels + static_cast<size_t>(y1) * t.width;
  const uint32_t fx = static_cast<uint32_t>(u >> 9) & 127, fy = static_cast<uint32_t>(v >> 9) & 127;
#if BRONTAVEL_HAVE_SSE2
  // Neighbouring texels of a row load in one piece unless the pair wraps.
  if (simd && x1 == x0 + 1)
    return MixRawTexelsSse2(
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + x0)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + x0))),
        fx, fy, _mm_set1_epi32(static_cast<int>(t.key)));
#endif
  return MixRawTexels(row0[x0], row0[x1], row1[x0], row1[x1], fx, fy, t.key, simd);
}

// Samples count pixels along a span with clamped addressing. (u, v) are texel-space
// positions in 16.16 fixed point, already shifted by half a texel for bilinear filtering,
// stepping by (du, dv) per pixel; out gets premultiplied texels.
void SampleBilinearClamped(const TextureView& texture, int64_t u, int64_t v, int64_t du,
                           int64_t dv, int count, uint32_t* out);
// SampleBilinearClamped and then BlendPremultipliedSpan over dst, in one pass where the
// samples need no clamping; scratch holds count texels.
void BlendBilinearSpan(uint32_t* dst, const TextureView& texture, int64_t u, int64_t v,
                       int64_t du, int64_t dv, int count, uint32_t opacity, uint32_t* scratch,
                       int simd);
void SampleNearestClamped(const TextureView& texture, int64_t u, int64_t v, int64_t du,
                          int64_t dv, int count, uint32_t* out);

// Bilinear filtering of an unturned quad in two steps, horizontal then vertical. Both steps
// keep every bit until the single final rounding, so the texels equal those of
// SampleBilinearClamped for the same positions.
struct ColumnTap {
  int x0, x1;   // clamped texel columns
  uint32_t fx;  // weight of x1, 0..127
  alignas(16) int16_t weights[8];  // 128 - fx four times, then fx four times
};
// The taps of count output columns whose texel-space 16.16 positions start at u and step
// by du (shifted by half a texel, as for SampleBilinearClamped).
void ComputeColumnTaps(int textureWidth, int64_t u, int64_t du, int count, ColumnTap* out);
// Texture row `row` filtered horizontally at every output column: four unrounded 16-bit
// channels per column, premultiplied.
void FilterTextureRow(const TextureView& texture, int row, const ColumnTap* taps, int count,
                      uint16_t* out, int simd);
// The clamped texel rows and the weight of the lower one for a 16.16 row position; inline,
// as sprites one column wide take it for every pixel.
inline void RowTaps(int textureHeight, int64_t v, int& y0, int& y1, uint32_t& fy) {
  const int64_t position = ClampTexelPosition(v, textureHeight);
  const int yi = static_cast<int>(position >> 16);
  y0 = std::clamp(yi, 0, textureHeight - 1);
  y1 = std::clamp(yi + 1, 0, textureHeight - 1);
  fy = static_cast<uint32_t>(position >> 9) & 127;
}
// Mixes two filtered rows into texels and blends them over dst as BlendPremultipliedSpan
// does.
void BlendFilteredRows(uint32_t* dst, const uint16_t* top, const uint16_t* bottom, uint32_t fy,
                       int count, uint32_t opacity, int simd);
// The texels of two rows filtered on whole texels, mixed and blended as BlendFilteredRows
// does: for columns one after another, none clamped at an edge.
void BlendTexelRows(uint32_t* dst, const uint32_t* top, const uint32_t* bottom, uint32_t fy,
                    int count, uint32_t key, uint32_t opacity, int simd);

// out[i] = PremultipliedTexel(src[i], key): a row of a keyed sprite as premultiplied texels.
void PremultiplyKeyedSpan(uint32_t* out, const uint32_t* src, int count, uint32_t key, int simd);
// dst = src * opacity + dst * (1 - alpha(src) * opacity), src premultiplied; opacity 0..255.
void BlendPremultipliedSpan(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity,
                            int simd);
// The span blend for a source of one opaque colour.
void BlendSolidSpan(uint32_t* dst, uint32_t colour, int count, uint32_t opacity, int simd);
// Fills count pixels with one colour; black, the usual clear colour, goes through the C
// library's fill of bytes, which is the fastest on every machine.
inline void FillSpan(uint32_t* dst, int count, uint32_t colour) {
  if (count <= 0) return;
  if (colour == 0)
    std::memset(dst, 0, static_cast<size_t>(count) * sizeof(uint32_t));
  else
    std::fill(dst, dst + count, colour);
}

// Copies count pixels; the spans do not overlap. Inline: blits call it once per row, and
// the narrow columns of the scrollers are not worth a call.
inline void CopySpan(uint32_t* dst, const uint32_t* src, int count, int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_AVX2
  if (simd >= kSimdAvx2 && count >= 32) i = CopySpanAvx2(dst, src, count);
#endif
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
    for (; i + 16 <= count; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 12));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), c);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), d);
    }
    for (; i + 4 <= count; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  }
#else
  (void)simd;
#endif
  for (; i < count; ++i) dst[i] = src[i];
}

// Copies the colours of count pixels, the bits above them cleared: a grab of a surface
// whose pixels may carry more than a colour.
inline void CopyColoursSpan(uint32_t* dst, const uint32_t* src, int count, int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_AVX2
  if (simd >= kSimdAvx2 && count >= 8) i = CopyColoursSpanAvx2(dst, src, count);
#endif
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
    const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
    for (; i + 4 <= count; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), rgbMask));
  }
#else
  (void)simd;
#endif
  for (; i < count; ++i) dst[i] = src[i] & 0xFFFFFF;
}

// Copies the pixels that differ from key (0x00RRGGBB compared on the low 24 bits).
inline void CopyKeyedSpan(uint32_t* dst, const uint32_t* src, int count, uint32_t key, int simd) {
  int i = 0;
#if BRONTAVEL_HAVE_AVX2
  if (simd >= kSimdAvx2 && count >= 16) i = CopyKeyedSpanAvx2(dst, src, count, key);
#endif
#if BRONTAVEL_HAVE_SSE2
  if (simd) {
    const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF);
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (; i + 4 <= count; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(s, rgbMask), keys);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, s)));
    }
  }
#else
  (void)simd;
#endif
  for (; i < count; ++i)
    if ((src[i] & 0xFFFFFF) != key) dst[i] = src[i];
}

// CopyKeyedSpan of one pixel on each of rows rows, the rows strides apart. Where the key
// falls is a glyph's shape, which no branch predicts: every pixel is chosen by a mask and
// stored.
inline void CopyKeyedColumn(uint32_t* dst, size_t dstStride, const uint32_t* src,
                            size_t srcStride, int rows, uint32_t key) {
  for (int y = 0; y < rows; ++y, dst += dstStride, src += srcStride) {
    const uint32_t pixel = *src;
    const uint32_t keep = 0u - static_cast<uint32_t>((pixel & 0xFFFFFF) == key);
    *dst = (*dst & keep) | (pixel & ~keep);
  }
}

// A colour key no pixel's colour equals: keyed copies with it copy every pixel.
inline constexpr uint32_t kNoColourKey = 0xFFFFFFFFu;

// Eight columns one pixel wide side by side: column k copies rows[k] pixels down from
// source + start[k] to the target column's rows top[k] on, as CopyKeyedColumn does (with
// kNoColourKey, every pixel), for the target rows firstRow .. lastRow - 1 only. target
// points at row 0 of column 0. With AVX2 the group goes along the target's rows, eight
// pixels a store, instead of down eight columns a pixel at a time.
struct ColumnGroup {
  int32_t start[8];
  int32_t top[8];
  int32_t rows[8];
};
void CopyColumnGroup(uint32_t* target, size_t targetStride, const uint32_t* source,
                     size_t sourceStride, const ColumnGroup& group, int firstRow, int lastRow,
                     uint32_t key, int simd);

// Texture coordinates of triangles are held to +-2^30 repeats (past that a float has no
// fraction left), which also turns a NaN into the lower limit.
inline constexpr float kTextureCoordinateLimit = 1073741824.0f;

// Values of a triangle span at its first pixel and their steps per pixel: depth, 1/w, u/w,
// v/w and view depth/w.
struct FragmentSetup {
  float depth, depthStep;
  float inverseW, inverseWStep;
  float uOverW, uOverWStep;
  float vOverW, vOverWStep;
  float viewZOverW, viewZOverWStep;
};

// What every span of one drawTriangles call shares.
struct TriangleShading {
  TextureView texture;
  bool bilinear = true;
  bool fog = false;
  float fogStart = 0, fogEnd = 0;
};

// Shades count pixels of a triangle span over dst. Each pixel's texture position is the
// perspective-correct one, wrapped into the texture; a pixel is drawn when it passes the
// depth test against depthRow (null without one) and its texel is not all key, and then
// stores its depth there.
using TriangleSpanShader = void (*)(const TriangleShading& shading, const FragmentSetup& setup,
                                    int count, uint32_t* dst, float* depthRow);

// The shader of a call's state, chosen once per call; every choice gives the same bytes.
TriangleSpanShader ChooseTriangleSpanShader(const TriangleShading& shading, int simd);

}  // namespace brontavel
