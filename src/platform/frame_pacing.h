// Frame pacing against a fixed schedule: each deadline is the previous one plus the period,
// so small delays are made up and the rate never drifts; a frame more than a period late
// starts the schedule afresh instead of hurrying the frames after it.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace brontavel {

using PacingClock = std::chrono::steady_clock;

class FramePacer {
 public:
  void setPeriod(PacingClock::duration period);
  PacingClock::duration period() const { return period_; }
  // When the frame asked for at `now` is due: at once for the first frame after setPeriod.
  PacingClock::time_point nextDeadline(PacingClock::time_point now);

 private:
  PacingClock::duration period_{};
  bool started_ = false;
  PacingClock::time_point deadline_;
};

// Sleeps until shortly before the deadline, then spins for the rest: a sleep alone wakes up
// too late by a varying fraction of a millisecond.
void WaitUntil(PacingClock::time_point deadline);

// The last `capacity` moments, oldest first; a full ring overwrites its oldest entry.
class TimeRing {
 public:
  explicit TimeRing(size_t capacity) : times_(capacity) {}
  void add(PacingClock::time_point time);
  std::vector<PacingClock::time_point> inOrder() const;

 private:
  std::vector<PacingClock::time_point> times_;
  size_t next_ = 0;
  size_t count_ = 0;
};

// The share (0..1) of the periods between successive times that lie within
// period +- tolerance, edges included; 0 when there are fewer than two times.
double ShareOfEvenPeriods(const std::vector<PacingClock::time_point>& times,
                          PacingClock::duration period, PacingClock::duration tolerance);

}  // namespace brontavel
