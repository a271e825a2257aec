// Time that passes only when asked to: a clock, a time of day and the game's
// timers, fired in time order into the game controller. Tests and the
// headless driver run whole games with it in microseconds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/ports.h"

namespace quarn {

class VirtualTime : public TimeSource, public TimerPort {
 public:
  // startSecondsOfDay: the time of day at virtual time 0 (default 12:00:00).
  explicit VirtualTime(double startSecondsOfDay = 12 * 3600.0) : startOfDay_(startSecondsOfDay) {}

  void setSink(TimerSink* sink) { sink_ = sink; }

  // Lets ms milliseconds pass. Every armed timer that comes due meanwhile
  // ticks into the sink, in the order of its due time (ties: the one armed
  // first). A timer that came due during a blocking wait ticks once, late.
  void advance(int ms);

  double secondsSinceMidnight() override;
  std::int64_t monotonicMs() override { return now_; }
  void wait(int ms) override;
  void waitProcessingEvents(int ms) override { advance(ms); }
  // With pauses as steps, a game sequence's pause returns at once and ends
  // when advance() reaches its end, in time order with the timers (as the
  // window's real clock does); otherwise it passes at once, like wait.
  void setPausesAsSteps(bool steps) { pausesAsSteps_ = steps; }
  void pause(int ms, bool processEvents, std::function<void()> over) override;
  bool pausePending() const { return !pauses_.empty(); }

  void start(TimerId id) override;
  void stop(TimerId id) override;
  bool isActive(TimerId id) const override { return timers_[index(id)].active; }

  // For tests: how often the timer was switched on (also while it ran), and
  // when it is due.
  int starts(TimerId id) const { return timers_[index(id)].starts; }
  std::int64_t dueAt(TimerId id) const { return timers_[index(id)].due; }

 private:
  struct Armed {
    bool active = false;
    std::int64_t due = 0;
    std::uint64_t order = 0;
    int starts = 0;
  };
  static constexpr int index(TimerId id) { return static_cast<int>(id); }

  struct Pause {
    std::int64_t due;
    std::uint64_t order;
    std::function<void()> over;
  };
  std::array<Armed, kTimerCount> timers_{};
  std::vector<Pause> pauses_;
  bool pausesAsSteps_ = false;
  std::int64_t now_ = 0;
  double startOfDay_;
  std::uint64_t nextOrder_ = 0;
  TimerSink* sink_ = nullptr;
};

}  // namespace quarn
