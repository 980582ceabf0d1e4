// The 3D star cloud's moves eight stars at a time, compiled for AVX2 alone and called only
// when the processor has it. Lane for lane the float steps of MoveStar3D, in its order and
// without fused multiply-adds, so every star lands where the one-at-a-time form puts it.
#include "fxlib/stars.h"

#if BRONTAVEL_HAVE_AVX2

#include <immintrin.h>

#include <cstddef>
#include <cstdint>


#define AVX2 __attribute__((target("avx2")))

namespace brontavel {
namespace {

// rnd of eight floats: the nearest whole number, halves to even; a NaN gives 0 and values
// past the int range saturate (the conversion itself gives INT32_MIN for all of those).
AVX2 inline __m256i round8(__m256 v) {
  const __m256i rounded = _mm256_cvtps_epi32(v);
  const __m256 tooLarge = _mm256_cmp_ps(v, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ);
  const __m256 nan = _mm256_cmp_ps(v, v, _CMP_UNORD_Q);
  const __m256i saturated = _mm256_blendv_epi8(rounded, _mm256_set1_epi32(INT32_MAX), _mm256_castps_si256(tooLarge));
  return _mm256_andnot_si256(_mm256_castps_si256(nan), saturated);
}

}  // namespace

// A projection is four 32-bit fields, its flag one byte of the first (the rest padding).
static_assert(sizeof(ProjectedStar) == 16 && offsetof(ProjectedStar, x) == 4 &&
              offsetof(ProjectedStar, y) == 8 && offsetof(ProjectedStar, brightness) == 12 &&
              sizeof(bool) == 1);

AVX2 size_t MoveStars3DAvx2(Stars3D& s, const AxisTurns& t, ProjectedStar* out) {
  const size_t groups = s.stars.size() / 8;
  const __m256 cosA = _mm256_set1_ps(t.cosA), sinA = _mm256_set1_ps(t.sinA);
  const __m256 cosB = _mm256_set1_ps(t.cosB), sinB = _mm256_set1_ps(t.sinB);
  const __m256 minusSinB = _mm256_set1_ps(-t.sinB);
  const __m256 cosC = _mm256_set1_ps(t.cosC), sinC = _mm256_set1_ps(t.sinC);
  const __m256 speed = _mm256_set1_ps(s.speed);
  const __m256 farSide = _mm256_set1_ps(-kStarCubeHalfSide), nearSide = _mm256_set1_ps(kStarCubeHalfSide);
  const __m256 offsetX = _mm256_set1_ps(static_cast<float>(s.left + s.centreX));
  const __m256 offsetY = _mm256_set1_ps(static_cast<float>(s.top + s.centreY));
  const __m256i left = _mm256_set1_epi32(s.left), right = _mm256_set1_epi32(s.right);
  const __m256i top = _mm256_set1_epi32(s.top), bottom = _mm256_set1_epi32(s.bottom);
  // Lane k reads float k * 6 + field of the group's six-float stars.
  const __m256i fields = _mm256_set_epi32(42, 36, 30, 24, 18, 12, 6, 0);
  for (size_t group = 0; group < groups; ++group) {
    Star3D* stars = s.stars.data() + group * 8;
    const float* base = &stars->x;
    static_assert(sizeof(Star3D) == 6 * sizeof(float));
    __m256 x = _mm256_i32gather_ps(base, fields, 4);
    const __m256 y = _mm256_i32gather_ps(base + 1, fields, 4);
    const __m256 z = _mm256_i32gather_ps(base + 2, fields, 4);
    x = _mm256_sub_ps(x, speed);
    x = _mm256_blendv_ps(x, nearSide, _mm256_cmp_ps(x, farSide, _CMP_LT_OQ));
    const __m256 y1 = _mm256_sub_ps(_mm256_mul_ps(cosA, y), _mm256_mul_ps(sinA, z));
    const __m256 z1 = _mm256_add_ps(_mm256_mul_ps(sinA, y), _mm256_mul_ps(cosA, z));
    const __m256 x2 = _mm256_add_ps(_mm256_mul_ps(cosB, x), _mm256_mul_ps(sinB, z1));
    const __m256 z2 = _mm256_add_ps(_mm256_mul_ps(minusSinB, x), _mm256_mul_ps(cosB, z1));
    const __m256 x3 = _mm256_sub_ps(_mm256_mul_ps(cosC, x2), _mm256_mul_ps(sinC, y1));
    const __m256 y3 = _mm256_add_ps(_mm256_mul_ps(sinC, x2), _mm256_mul_ps(cosC, y1));
    const __m256i brightnessRound = round8(_mm256_add_ps(z2, _mm256_set1_ps(1000.0f)));
    const __m256i depth = _mm256_max_epi32(round8(_mm256_add_ps(z2, _mm256_set1_ps(kStarEyeDistance))),
                                           _mm256_setzero_si256());
    const __m256 d = _mm256_cvtepi32_ps(depth);
    const __m256 scale = _mm256_set1_ps(kStarProjectionScale);
    const __m256i px = round8(_mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(x3, scale), d), offsetX));
    const __m256i py = round8(_mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(y3, scale), d), offsetY));
    // A star at or behind the eye is not placed: its position stays 0, 0.
    const __m256i placed = _mm256_xor_si256(_mm256_cmpeq_epi32(depth, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
    const __m256i inside = _mm256_and_si256(_mm256_andnot_si256(_mm256_cmpgt_epi32(left, px), _mm256_cmpgt_epi32(right, px)),
                                            _mm256_andnot_si256(_mm256_cmpgt_epi32(top, py), _mm256_cmpgt_epi32(bottom, py)));
    // 255 - r / 22 held to 0..255: r held to 0..5631 first (past either end the result is
    // 255 or 0 already), where (r * 2979) >> 16 is r / 22 exactly.
    const __m256i held = _mm256_min_epi32(_mm256_max_epi32(brightnessRound, _mm256_setzero_si256()), _mm256_set1_epi32(5631));
    const __m256i brightness =
        _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(_mm256_mullo_epi32(held, _mm256_set1_epi32(2979)), 16));
    // The eight projections, four fields each, turned into eight records.
    const __m256i visible = _mm256_and_si256(_mm256_and_si256(inside, placed), _mm256_set1_epi32(1));
    const __m256i xy0 = _mm256_unpacklo_epi32(visible, _mm256_and_si256(px, placed));
    const __m256i yb0 = _mm256_unpacklo_epi32(_mm256_and_si256(py, placed), brightness);
    const __m256i xy1 = _mm256_unpackhi_epi32(visible, _mm256_and_si256(px, placed));
    const __m256i yb1 = _mm256_unpackhi_epi32(_mm256_and_si256(py, placed), brightness);
    const __m256i star04 = _mm256_unpacklo_epi64(xy0, yb0), star15 = _mm256_unpackhi_epi64(xy0, yb0);
    const __m256i star26 = _mm256_unpacklo_epi64(xy1, yb1), star37 = _mm256_unpackhi_epi64(xy1, yb1);
    __m256i* records = reinterpret_cast<__m256i*>(out + group * 8);
    _mm256_storeu_si256(records, _mm256_permute2x128_si256(star04, star15, 0x20));
    _mm256_storeu_si256(records + 1, _mm256_permute2x128_si256(star26, star37, 0x20));
    _mm256_storeu_si256(records + 2, _mm256_permute2x128_si256(star04, star15, 0x31));
    _mm256_storeu_si256(records + 3, _mm256_permute2x128_si256(star26, star37, 0x31));
    alignas(32) float newX[8], t0[8], t1[8], t2[8];
    _mm256_store_ps(newX, x);
    _mm256_store_ps(t0, x2);
    _mm256_store_ps(t1, y1);
    _mm256_store_ps(t2, z1);
    for (int k = 0; k < 8; ++k) {
      Star3D& star = stars[k];
      star.x = newX[k];
      star.t0 = t0[k];
      star.t1 = t1[k];
      star.t2 = t2[k];
    }
  }
  return groups * 8;
}

}  // namespace brontavel

#endif
