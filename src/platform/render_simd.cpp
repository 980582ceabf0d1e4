/*
 * Asks the processor once for its best vector level and keeps the answer.
 */
#include "platform/render_simd.h"

namespace brontavel {

int BestSimd() {
#if defined(__x86_64__) || defined(_M_X64)
  static const int best = __builtin_cpu_supports("avx2") ? kSimdAvx2 : kSimdSse2;
  return best;
#else
  return kSimdNone;
#endif
}

}  // namespace brontavel
