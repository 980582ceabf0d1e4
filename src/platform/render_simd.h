// Which vector unit the renderer's spans use. Every level gives the same bytes; the best
// one the processor has is found once, at the first ask.
#pragma once

// The compilers that take AVX2 per function, through a target attribute, where the
// processor's level is chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRONTAVEL_HAVE_AVX2 1
#else
#define BRONTAVEL_HAVE_AVX2 0
#endif

namespace brontavel {

inline constexpr int kSimdNone = 0;
inline constexpr int kSimdSse2 = 1;  // every x86-64 has it
inline constexpr int kSimdAvx2 = 2;

// kSimdAvx2 when the processor has AVX2, else kSimdSse2 (kSimdNone off x86-64).
int BestSimd();

}  // namespace brontavel
