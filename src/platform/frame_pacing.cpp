/*
 * Plans frame deadlines from times the caller passes in, and keeps recent moments whose spacing
 * can be measured for evenness. Nothing here reads the clock or waits.
 */
#include "platform/frame_pacing.h"

namespace brontavel {

void FramePacer::setPeriod(PacingClock::duration period) {
  period_ = period;
  started_ = false;
}

PacingClock::time_point FramePacer::nextDeadline(PacingClock::time_point now) {
  // With a 10 ms period and a last deadline of 100, asking at 120 gives 110, but asking at 121
  // restarts the schedule at 121.
  if (!started_ || now - deadline_ > 2 * period_) {
    started_ = true;
    deadline_ = now;
  } else {
    deadline_ += period_;
  }
  return deadline_;
}

void TimeRing::add(PacingClock::time_point time) {
  if (times_.empty()) return;
  times_[next_] = time;
  next_ = (next_ + 1) % times_.size();
  if (count_ < times_.size()) ++count_;
}

std::vector<PacingClock::time_point> TimeRing::inOrder() const {
  std::vector<PacingClock::time_point> ordered;
  if (times_.empty()) return ordered;
  ordered.reserve(count_);
  // The size is added before subtracting so that the unsigned sum cannot wrap: capacity 4, next_ 1
  // and count_ 4 start at slot 1.
  const size_t first = (next_ + times_.size() - count_) % times_.size();
  for (size_t i = 0; i < count_; ++i) ordered.push_back(times_[(first + i) % times_.size()]);
  return ordered;
}

double ShareOfEvenPeriods(const std::vector<PacingClock::time_point>& times,
                          PacingClock::duration period, PacingClock::duration tolerance) {
  if (times.size() < 2) return 0;
  size_t even = 0;
  for (size_t i = 1; i < times.size(); ++i) {
    const PacingClock::duration between = times[i] - times[i - 1];
    if (between >= period - tolerance && between <= period + tolerance) ++even;
  }
  return static_cast<double>(even) / static_cast<double>(times.size() - 1);
}

}  // namespace brontavel
