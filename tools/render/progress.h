// The progress of a render on stderr with the time left: a bar redrawn in place on a terminal,
// otherwise a plain line every few seconds so that logs show the run moving. The time left
// comes from the rate of the last seconds, not the whole run: encoders start fast while their
// queues fill and slow down once they are full.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

namespace brontavel {

// Frames done over the last window of seconds, for the time-left estimate.
class RecentRate {
 public:
  explicit RecentRate(double windowSeconds) : window_(windowSeconds) {}
  void add(double seconds, int64_t done);
  // Seconds until total at the recent rate; -1 while there is no rate yet.
  double secondsLeft(int64_t total) const;

 private:
  double window_;
  std::deque<std::pair<double, int64_t>> samples_;  // (seconds since start, frames done)
};

class Progress {
 public:
  // shown false: say nothing (--quiet).
  Progress(int64_t total, bool shown);
  void update(int64_t done);
  // Ends the bar's line on a terminal; done may be below the total when the demo ended early.
  void finish(int64_t done);

 private:
  void show(int64_t done);

  const int64_t total_;
  const bool shown_;
  const bool terminal_;
  const std::chrono::steady_clock::time_point start_;
  double lastShown_ = -1;
  double lastSample_ = -1;
  RecentRate rate_;
};

}  // namespace brontavel
