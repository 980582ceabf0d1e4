// The progress of a render on stderr with the time left: a bar redrawn in place on a terminal,
// otherwise a plain line every few seconds so that logs show the run moving.
#pragma once

#include <chrono>
#include <cstdint>

namespace brontavel {

class Progress {
 public:
  explicit Progress(int64_t total);
  void update(int64_t done);
  // Ends the bar's line on a terminal; done may be below the total when the demo ended early.
  void finish(int64_t done);

 private:
  void show(int64_t done, double elapsed);

  const int64_t total_;
  const bool terminal_;
  const std::chrono::steady_clock::time_point start_;
  double lastShown_ = -1;
};

}  // namespace brontavel
