// Handlers installed with install_int, run by a backend whose clock is its own as the clock
// moves on (the headless backend's virtual time, the web page's time between frames).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class IntervalTimers {
 public:
  // `period` and `now` in the clock's own units; the first call comes one period from now.
  void add(void (*handler)(), int64_t period, int64_t now) {
    period = std::max<int64_t>(1, period);
    intervals_.push_back({handler, period, now + period});
  }
  // Calls each handler once for every period that has ended by `now`.
  void runDue(int64_t now) {
    for (auto &interval : intervals_) {
      while (interval.next <= now) {
        interval.next += interval.period;
        interval.handler();
      }
    }
  }

 private:
  struct Interval {
    void (*handler)();
    int64_t period, next;
  };
  std::vector<Interval> intervals_;
};
