/*
 * Keeps a millisecond counter that moves only when a caller moves it, and derives the time of day,
 * the timer ticks and the ends of stepped pauses from it. start and pause note a due time and a
 * number from one shared counter. advance then runs whichever entry is due first, ties going to
 * the lower number. wait moves the counter without running anything, so what came due meanwhile
 * runs late, in the next advance.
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

void VirtualTime::pause(int ms, bool processEvents, std::function<void()> over) {
  if (!pausesAsSteps_) {
    TimeSource::pause(ms, processEvents, std::move(over));
    return;
  }
  pauses_.push_back({now_ + (ms > 0 ? ms : 0), nextOrder_++, std::move(over)});
}

void VirtualTime::advance(int ms) {
  const std::int64_t target = now_ + (ms > 0 ? ms : 0);
  // Searches afresh each round, because a callback may start or stop timers or add pauses. With a
  // 100 ms timer started at 0, advance(250) ticks at 100 and 200 and leaves it due at 300.
  while (true) {
    int next = -1;
    for (int i = 0; i < kTimerCount; ++i) {
      const Armed& t = timers_[i];
      if (!t.active || t.due > target) continue;
      if (next < 0 || t.due < timers_[next].due ||
          (t.due == timers_[next].due && t.order < timers_[next].order))
        next = i;
    }
    // A pause that ends first goes on with its sequence.
    int pause = -1;
    for (int i = 0; i < static_cast<int>(pauses_.size()); ++i) {
      const Pause& p = pauses_[i];
      if (p.due > target) continue;
      if (pause < 0 || p.due < pauses_[pause].due || (p.due == pauses_[pause].due && p.order < pauses_[pause].order))
        pause = i;
    }
    if (pause >= 0 && (next < 0 || pauses_[pause].due < timers_[next].due ||
                       (pauses_[pause].due == timers_[next].due && pauses_[pause].order < timers_[next].order))) {
      // Taken out of the list before it runs: over() may add a pause, which can move the vector's
      // elements.
      Pause p = std::move(pauses_[pause]);
      pauses_.erase(pauses_.begin() + pause);
      if (p.due > now_) now_ = p.due;
      p.over();
      continue;
    }
    if (next < 0) break;
    Armed& t = timers_[next];
    // An overdue entry must not turn the clock back: due at 100 but reached at 500, it ticks at
    // 500.
    if (t.due > now_) now_ = t.due;
    // The next tick counts from this one, as a timer's message is never
    // queued twice.
    t.due = now_ + kTimerSpecs[next].intervalMs;
    t.order = nextOrder_++;
    if (sink_) sink_->onTimer(kTimerSpecs[next].id);
  }
  // A callback that advanced the time itself may already have passed target.
  if (now_ < target) now_ = target;
}

}  // namespace quarn
