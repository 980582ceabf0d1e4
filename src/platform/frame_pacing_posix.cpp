#include "platform/frame_pacing.h"

#include <sys/prctl.h>

#include <thread>

namespace brontavel {
namespace {

// Long enough to cover a sleep's late wake-up on a busy machine, short enough that the
// spinning costs at most a tenth of one core at 100 frames per second.
constexpr auto kSpinSpan = std::chrono::microseconds(1000);

}  // namespace

void WaitUntil(PacingClock::time_point deadline) {
  // The kernel's default timer slack lets a sleep overrun by 50 microseconds on top of its
  // wake-up latency; a thread that paces frames wants its wake-ups on time.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::this_thread::sleep_until(deadline - kSpinSpan);
  // Yielding here would hand the processor to whatever else is runnable, for longer than
  // the span, on a busy machine.
  while (PacingClock::now() < deadline) {
  }
}

}  // namespace brontavel
