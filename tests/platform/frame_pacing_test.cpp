/*
 * Checks the timing helpers behind steady frame output. FramePacer is given times made from a
 * fixed start, so its schedule is tested without sleeping, and WaitUntil alone runs against the
 * real clock. TimeRing keeps recent times, and ShareOfEvenPeriods judges how regular such a list
 * is.
 */
#include "platform/frame_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace brontavel {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr PacingClock::duration kPeriod = milliseconds(10);
const PacingClock::time_point kStart{milliseconds(1000)};

TEST(FramePacer, DeadlinesKeepTheirScheduleUnlessAFrameIsMoreThanAPeriodLate) {
  struct Case {
    const char* name;
    std::vector<microseconds> askedAt;  // after kStart
    std::vector<microseconds> dueAt;
  };
  // In the third case the frame asked for at 19 ms is 9 ms late: it still gets its 10 ms deadline,
  // already past, and the next stays at 20 ms. In the last, 30.5 ms is 10.5 ms after the 20 ms
  // slot, more than a period, so the schedule restarts there and continues at 40.5 ms.
  const Case cases[] = {
      {"on time: one period apart", {0us, 10'000us, 20'000us}, {0us, 10'000us, 20'000us}},
      {"asked early: waits for the schedule", {0us, 1'000us, 2'000us}, {0us, 10'000us, 20'000us}},
      {"late by less than a period: made up, no drift",
       {0us, 19'000us, 19'500us, 30'000us},
       {0us, 10'000us, 20'000us, 30'000us}},
      {"late by more than a period: starts afresh",
       {0us, 10'000us, 30'500us, 31'000us},
       {0us, 10'000us, 30'500us, 40'500us}},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    pacer.setPeriod(kPeriod);
    for (size_t i = 0; i < c.askedAt.size(); ++i)
      EXPECT_EQ(pacer.nextDeadline(kStart + c.askedAt[i]), kStart + c.dueAt[i])
          << c.name << ", frame " << i;
  }
}

TEST(FramePacer, NewPeriodStartsTheScheduleAtTheNextFrame) {
  FramePacer pacer;
  pacer.setPeriod(kPeriod);
  pacer.nextDeadline(kStart);
  pacer.setPeriod(milliseconds(20));
  // The old schedule would have answered 10 ms. After setPeriod the asking time, 3 ms, becomes the
  // deadline, and the next is 3 + 20 = 23 ms.
  EXPECT_EQ(pacer.nextDeadline(kStart + milliseconds(3)), kStart + milliseconds(3));
  EXPECT_EQ(pacer.nextDeadline(kStart + milliseconds(4)), kStart + milliseconds(23));
}

TEST(WaitUntil, ReturnsAtTheDeadlineAndNotBefore) {
  for (const auto wait : {0us, 300us, 2'000us}) {
    const PacingClock::time_point deadline = PacingClock::now() + wait;
    WaitUntil(deadline);
    // Only the lower bound is checked, as the system's scheduler may wake a thread late.
    EXPECT_GE(PacingClock::now(), deadline) << wait.count() << " us";
  }
}

TEST(TimeRing, KeepsTheLatestTimesOldestFirst) {
  TimeRing ring(3);
  EXPECT_TRUE(ring.inOrder().empty());
  // Five times go into three places, so the first two are dropped.
  for (int i = 1; i <= 5; ++i) ring.add(kStart + milliseconds(i));
  EXPECT_EQ(ring.inOrder(), (std::vector<PacingClock::time_point>{
                                kStart + milliseconds(3), kStart + milliseconds(4),
                                kStart + milliseconds(5)}));
}

TEST(ShareOfEvenPeriods, CountsPeriodsWithinTheToleranceInclusive) {
  // Periods 10.0, 10.5 (the edge), 10.6, 9.4, 9.5 (the edge) ms.
  std::vector<PacingClock::time_point> times{kStart};
  for (const auto period : {10'000us, 10'500us, 10'600us, 9'400us, 9'500us})
    times.push_back(times.back() + period);
  EXPECT_DOUBLE_EQ(ShareOfEvenPeriods(times, kPeriod, 500us), 3.0 / 5.0);
  // A single time has no period to judge, and the share is then 0 rather than a division by zero.
  EXPECT_EQ(ShareOfEvenPeriods({kStart}, kPeriod, 500us), 0.0);
}

}  // namespace
}  // namespace brontavel
