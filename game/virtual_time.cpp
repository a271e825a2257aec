/*
 * Keeps a millisecond clock that moves only through wait and advance. Starting or stopping a timer
 * just edits its table entry; ticks reach the sink from advance alone, which keeps picking the
 * earliest due entry up to its target.
 */
#include "game/virtual_time.h"

#include <cmath>

namespace quarn {

double VirtualTime::secondsSinceMidnight() {
  return std::fmod(startOfDay_ + static_cast<double>(now_) / 1000.0, 86400.0);
}

void VirtualTime::wait(int ms) {
  if (ms > 0) now_ += ms;
}

void VirtualTime::start(TimerId id) {
  Armed& t = timers_[index(id)];
  ++t.starts;
  if (t.active) return;  // already running: keeps its phase
  t.active = true;
  t.due = now_ + timerSpec(id).intervalMs;
  t.order = nextOrder_++;
}

void VirtualTime::stop(TimerId id) { timers_[index(id)].active = false; }

void VirtualTime::advance(int ms) {
  const std::int64_t target = now_ + (ms > 0 ? ms : 0);
  while (true) {
    int next = -1;
    for (int i = 0; i < kTimerCount; ++i) {
      const Armed& t = timers_[i];
      if (!t.active || t.due > target) continue;
      if (next < 0 || t.due < timers_[next].due ||
          (t.due == timers_[next].due && t.order < timers_[next].order))
        next = i;
    }
    if (next < 0) break;
    Armed& t = timers_[next];
    // After a wait the due time may be past, and the clock must not run back: due 100 at clock 250
    // ticks at 250.
    if (t.due > now_) now_ = t.due;
    // The next tick counts from this one, as a timer's message is never
    // queued twice.
    t.due = now_ + kTimerSpecs[next].intervalMs;
    // Rearmed before the sink is called, so a stop made during the tick holds.
    t.order = nextOrder_++;
    if (sink_) sink_->onTimer(kTimerSpecs[next].id);
  }
  // The sink may itself have moved the clock beyond target.
  if (now_ < target) now_ = target;
}

}  // namespace quarn
