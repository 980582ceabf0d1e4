// The AVX2 forms of the hottest spans, compiled for AVX2 alone and called only when the
// processor has it. Each does the span's leading whole groups of 8 pixels (4 filtered
// columns) and returns how many it did; the SSE2 and scalar forms finish the span, so every
// pixel gets the same bytes as on the baseline. The triangle shader alone takes whole spans,
// its last partial group through masked loads and stores.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/render_simd.h"

namespace brontavel {

struct TextureView;
struct ColumnTap;
struct TriangleShading;
struct FragmentSetup;
struct ColumnGroup;

#if BRONTAVEL_HAVE_AVX2
int CopySpanAvx2(uint32_t* dst, const uint32_t* src, int count);
int CopyColoursSpanAvx2(uint32_t* dst, const uint32_t* src, int count);
int CopyKeyedSpanAvx2(uint32_t* dst, const uint32_t* src, int count, uint32_t key);
// The whole group, row by row; false (and nothing copied) when its indices into source
// would not fit 32 bits.
bool CopyColumnGroupAvx2(uint32_t* target, size_t targetStride, const uint32_t* source,
                         size_t sourceStride, const ColumnGroup& group, int firstRow,
                         int lastRow, uint32_t key);
int PremultiplyKeyedAvx2(uint32_t* out, const uint32_t* src, int count, uint32_t key);
int BlendPremultipliedAvx2(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity);
int BlendSolidAvx2(uint32_t* dst, uint32_t colour, int count, uint32_t opacity);
int BlendFilteredRowsAvx2(uint32_t* dst, const uint16_t* top, const uint16_t* bottom, uint32_t fy,
                          int count, uint32_t opacity);
int FilterTextureRowAvx2(const TextureView& texture, const uint32_t* row, const ColumnTap* taps,
                         int count, uint16_t* out);
int BlendTexelRowsAvx2(uint32_t* dst, const uint32_t* top, const uint32_t* bottom, uint32_t fy,
                       int count, uint32_t key, uint32_t opacity);
// The bilinear, unfogged triangle span shader, the whole span; false (and nothing drawn)
// for a texture whose texel indices do not fit 32 bits.
bool ShadeBilinearSpanAvx2(const TriangleShading& shading, const FragmentSetup& setup, int count,
                          uint32_t* dst, float* depthRow);
#endif

}  // namespace brontavel
