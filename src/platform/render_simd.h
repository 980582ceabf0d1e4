// Which vector unit the renderer's spans use. Every level gives the same bytes; the best
// one the processor has is found once, at the first ask.
#pragma once

namespace brontavel {

inline constexpr int kSimdNone = 0;
inline constexpr int kSimdSse2 = 1;  // every x86-64 has it
inline constexpr int kSimdAvx2 = 2;

// kSimdAvx2 when the processor has AVX2, else kSimdSse2 (kSimdNone off x86-64).
int BestSimd();

}  // namespace brontavel
