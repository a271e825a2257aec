/*
 * Runs the game's clock and timers either on Qt or on a VirtualTime, chosen once in the
 * constructor. With virtual_ set, calls go to it; otherwise QTimers and the system clock serve.
 * Ticks from both sources meet in tick(), which passes them to the sink and then to afterTick_.
 */
#include "ui/qt_time.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTime>

namespace quarn::ui {

// Hands the ticks of the virtual clock on like those of the QTimers.
class QtTime::Relay : public TimerSink {
 public:
  explicit Relay(QtTime& owner) : owner_(owner) {}
  void onTimer(TimerId id) override { owner_.tick(id); }

 private:
  QtTime& owner_;
};

QtTime::QtTime(Mode mode, double startSecondsOfDay, QObject* parent)
    : QObject(parent), mode_(mode), relay_(std::make_unique<Relay>(*this)) {
  clock_.start();
  if (mode_ == Mode::Test) {
    virtual_ = std::make_unique<VirtualTime>(startSecondsOfDay);
    // The virtual clock reports to the relay, not to the game's sink, so setSink() works the same
    // in both modes. timers_ stays null here, hence the virtual_ checks before it is used.
    virtual_->setSink(relay_.get());
    return;
  }
  for (const TimerSpec& spec : kTimerSpecs) {
    auto* t = new QTimer(this);
    t->setTimerType(Qt::PreciseTimer);
    t->setInterval(spec.intervalMs);
    t->setSingleShot(!spec.periodic);
    t->setObjectName(QString::fromLatin1(spec.name));
    const TimerId id = spec.id;
    connect(t, &QTimer::timeout, this, [this, id] { tick(id); });
    timers_[static_cast<int>(spec.id)] = t;
  }
}

// Defined here, where Relay is complete, as its unique_ptr needs that to delete it.
QtTime::~QtTime() = default;

void QtTime::setSink(TimerSink* sink) { sink_ = sink; }

void QtTime::tick(TimerId id) {
  // A one-shot timer is off from the start of its tick.
  if (!timerSpec(id).periodic) stop(id);
  // A one-shot is already stopped by now, so the sink may start it again from its own tick.
  if (sink_) sink_->onTimer(id);
  if (afterTick_) afterTick_();
}

void QtTime::advance(int ms) {
  if (virtual_)
    virtual_->advance(ms);
  else
    waitProcessingEvents(ms);
}

double QtTime::secondsSinceMidnight() {
  if (virtual_) return virtual_->secondsSinceMidnight();
  return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

std::int64_t QtTime::monotonicMs() {
  if (virtual_) return virtual_->monotonicMs();
  return clock_.elapsed();
}

void QtTime::wait(int ms) {
  if (virtual_) {
    virtual_->wait(ms);
    return;
  }
  ++waiting_;
  // Put on the screen what was drawn before; nothing else runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  const std::int64_t end = clock_.elapsed() + (ms > 0 ? ms : 0);
  // The time left is measured again after each sleep, so one that ends early does not shorten the
  // wait.
  for (std::int64_t left = end - clock_.elapsed(); left > 0; left = end - clock_.elapsed())
    QThread::msleep(static_cast<unsigned long>(left));
  --waiting_;
}

void QtTime::waitProcessingEvents(int ms) {
  if (virtual_) {
    virtual_->waitProcessingEvents(ms);
    return;
  }
  if (ms <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  // Unlike in wait(), input and timer ticks are handled in this loop, so the sink can be called
  // before this returns.
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void QtTime::start(TimerId id) {
  if (virtual_) {
    virtual_->start(id);
    return;
  }
  QTimer* t = timers_[static_cast<int>(id)];
  if (!t->isActive()) t->start();  // a running timer keeps its phase
}

void QtTime::stop(TimerId id) {
  if (virtual_)
    virtual_->stop(id);
  else
    timers_[static_cast<int>(id)]->stop();
}

bool QtTime::isActive(TimerId id) const {
  if (virtual_) return virtual_->isActive(id);
  return timers_[static_cast<int>(id)]->isActive();
}

}  // namespace quarn::ui
