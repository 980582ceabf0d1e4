/*
 * Prints a render's progress on stderr with an estimate of the time left. Progress::update() feeds
 * RecentRate a sample and redraws, each at its own interval; show() asks RecentRate for the
 * estimate and formats a bar or a log line.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace brontavel {
namespace {

constexpr double kTerminalInterval = 0.2;  // seconds between redraws of the bar
constexpr double kLogInterval = 5;         // seconds between lines when stderr is no terminal
constexpr double kSampleInterval = 0.1;    // seconds between samples of the rate
constexpr double kRateWindow = 10;         // seconds of recent progress the estimate follows

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// With a window of 10, samples at 0, 1 and 11 seconds drop the one at 0, as the one at 1 is
// already 10 old. Two samples stay in any case, as secondsLeft() needs a pair.
void RecentRate::add(double seconds, int64_t done) {
  samples_.emplace_back(seconds, done);
  // The oldest sample kept is the last one at least a window old, so the window stays full.
  while (samples_.size() > 2 && seconds - samples_[1].first >= window_) samples_.pop_front();
}

double RecentRate::secondsLeft(int64_t total) const {
  if (samples_.size() < 2) return -1;
  const auto& [firstTime, firstDone] = samples_.front();
  const auto& [lastTime, lastDone] = samples_.back();
  if (lastDone <= firstDone || lastTime <= firstTime) return -1;
  // From 100 frames at 5 s to 300 at 15 s the rate is 20 a second, so a total of 500 leaves 10
  // seconds.
  const double perSecond = static_cast<double>(lastDone - firstDone) / (lastTime - firstTime);
  return static_cast<double>(total - lastDone) / perSecond;
}

Progress::Progress(int64_t total, bool shown)
    : total_(total),
      shown_(shown && total > 0),
      terminal_(isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()),
      rate_(kRateWindow) {
  // Gives the first real sample a partner to measure from.
  rate_.add(0, 0);
}

void Progress::update(int64_t done) {
  if (!shown_) return;
  const double elapsed = Seconds(start_);
  if (elapsed - lastSample_ >= kSampleInterval) {
    rate_.add(elapsed, done);
    lastSample_ = elapsed;
  }
  const double interval = terminal_ ? kTerminalInterval : kLogInterval;
  // Before the first output the interval counts from the start, so nothing is shown on a rate only
  // just begun.
  if (elapsed - (lastShown_ < 0 ? 0 : lastShown_) < interval) return;
  lastShown_ = elapsed;
  show(done);
}

void Progress::finish(int64_t done) {
  if (!shown_ || !terminal_) return;
  show(done);
  std::fputc('\n', stderr);
}

void Progress::show(int64_t done) {
  const double left = done >= total_ ? 0 : rate_.secondsLeft(total_);
  char leftText[32] = "?:?? left";
  if (left >= 0) {
    const long long whole = static_cast<long long>(left);
    std::snprintf(leftText, sizeof leftText, "%lld:%02lld left", whole / 60, whole % 60);
  }
  // total_ is above 0 here, because shown_ is false otherwise and both callers return early.
  const int percent = static_cast<int>(100 * done / total_);
  if (terminal_) {
    constexpr int kWidth = 40;
    // 30 frames of 120 fill 10 places, and the empty string is padded to the other 30.
    const int filled = static_cast<int>(kWidth * done / total_);
    std::fprintf(stderr, "\r[%.*s%*s] %lld/%lld %3d%%  %s ", filled,
                 "========================================", kWidth - filled, "",
                 static_cast<long long>(done), static_cast<long long>(total_), percent, leftText);
  } else {
    std::fprintf(stderr, "frame %lld of %lld (%d%%), %s\n", static_cast<long long>(done),
                 static_cast<long long>(total_), percent, leftText);
  }
  std::fflush(stderr);
}

}  // namespace brontavel
