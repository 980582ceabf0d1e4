#include "platform/frame_pacing.h"

#include <windows.h>
#include <timeapi.h>

#include <thread>

namespace brontavel {
namespace {

// The system timer ticks every 15.6 ms unless a program asks for 1 ms; then a sleep wakes up
// within about a millisecond, which the spin covers.
constexpr auto kSpinSpan = std::chrono::microseconds(2000);

}  // namespace

void WaitUntil(PacingClock::time_point deadline) {
  // Asked for once, when the first frame waits; the system drops the request when the
  // process ends.
  static const bool fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
  (void)fineTimer;
  std::this_thread::sleep_until(deadline - kSpinSpan);
  while (PacingClock::now() < deadline) {
  }
}

}  // namespace brontavel
