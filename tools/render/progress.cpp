/*
 * Limits how often progress reaches stderr: update() passes a count on only when enough time has
 * gone by since the last one shown, and show() prints it with a time left projected from the pace
 * so far. finish() skips that wait so that the bar ends on the final count.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace brontavel {
namespace {

constexpr double kTerminalInterval = 0.2;  // seconds between redraws of the bar
constexpr double kLogInterval = 5;         // seconds between lines when stderr is no terminal

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

Progress::Progress(int64_t total)
    : total_(total), terminal_(isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()) {}

void Progress::update(int64_t done) {
  if (total_ <= 0) return;
  const double elapsed = Seconds(start_);
  const double interval = terminal_ ? kTerminalInterval : kLogInterval;
  // Before anything has been shown, lastShown_ counts as 0, so the first output comes one interval
  // after the start.
  if (elapsed - (lastShown_ < 0 ? 0 : lastShown_) < interval) return;
  show(done, elapsed);
}

void Progress::finish(int64_t done) {
  if (!terminal_ || total_ <= 0) return;
  show(done, Seconds(start_));
  std::fputc('\n', stderr);
}

void Progress::show(int64_t done, double elapsed) {
  lastShown_ = elapsed;
  // With 100 of 300 frames done after 10 s, 10 × 200 / 100 leaves 20 s. Without a finished frame
  // there is no pace, and 0 is shown.
  const double left = done > 0 ? elapsed * static_cast<double>(total_ - done) / done : 0;
  const int minutes = static_cast<int>(left) / 60, seconds = static_cast<int>(left) % 60;
  const int percent = static_cast<int>(100 * done / total_);
  if (terminal_) {
    constexpr int kWidth = 40;
    // 75 of 300 gives 10 signs and 30 spaces; the precision in the format cuts the string of signs
    // to length.
    const int filled = static_cast<int>(kWidth * done / total_);
    std::fprintf(stderr, "\r[%.*s%*s] %lld/%lld %3d%%  %d:%02d left ", filled,
                 "========================================", kWidth - filled, "",
                 static_cast<long long>(done), static_cast<long long>(total_), percent, minutes,
                 seconds);
  } else {
    std::fprintf(stderr, "frame %lld of %lld (%d%%), %d:%02d left\n", static_cast<long long>(done),
                 static_cast<long long>(total_), percent, minutes, seconds);
  }
  std::fflush(stderr);
}

}  // namespace brontavel
