// Time and timers of the game window on Qt.
//
// Real mode: the game's timers are QTimers at their intervals, the time of
// day comes from the system clock, and a wait repaints what is pending and
// then sleeps, so the window keeps showing what was drawn before while no
// input and no timer of the game is handled (ticks that came due meanwhile
// arrive once, afterwards).
//
// Test mode: virtual time. Waits only advance the clock, and the timers fire
// in time order when the test lets time pass with advance(); whole games then
// run in a fraction of a second.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "game/ports.h"
#include "game/virtual_time.h"

namespace quarn::ui {

class QtTime : public QObject, public TimeSource, public TimerPort {
  Q_OBJECT
 public:
  enum class Mode { Real, Test };
  // startSecondsOfDay: the time of day at virtual time 0 (test mode only).
  explicit QtTime(Mode mode = Mode::Real, double startSecondsOfDay = 12 * 3600.0, QObject* parent = nullptr);
  ~QtTime() override;

  Mode mode() const { return mode_; }
  void setSink(TimerSink* sink);
  // Called after every tick delivered to the sink (the trace's board line).
  void setAfterTick(std::function<void()> afterTick) { afterTick_ = std::move(afterTick); }

  // Test mode: lets ms of virtual time pass; due timers fire in order.
  // In real mode: waitProcessingEvents(ms).
  void advance(int ms);

  // TimeSource
  double secondsSinceMidnight() override;
  std::int64_t monotonicMs() override;
  void wait(int ms) override;
  void waitProcessingEvents(int ms) override;

  // TimerPort
  void start(TimerId id) override;
  void stop(TimerId id) override;
  bool isActive(TimerId id) const override;

 private:
  class Relay;
  void tick(TimerId id);

  Mode mode_;
  TimerSink* sink_ = nullptr;
  std::function<void()> afterTick_;
  std::array<QTimer*, kTimerCount> timers_{};
  QElapsedTimer clock_;
  std::unique_ptr<VirtualTime> virtual_;
  std::unique_ptr<Relay> relay_;
  int waiting_ = 0;
};

}  // namespace quarn::ui
