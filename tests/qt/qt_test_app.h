// What the Qt tests share: the one application object of the test run, a
// sound port that plays nothing and the options of a program run on the test
// clock.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <ostream>

#include "app/game_app.h"
#include "game/ports.h"

namespace quarn {

// Makes the test run's application object when it does not exist yet; it
// lives for the whole run.
inline void ensureApplication() {
  if (qApp) return;
  static int argc = 1;
  static char name[] = "quarn_qt_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// A sound player that is there and plays nothing.
class SilentSound : public SoundPort {
 public:
  bool playerAvailable() override { return true; }
  void played(SoundKind, int) override {}
};

// A program run in the build's program folder on the test clock, with its
// own store, home folder, random source, sound port and trace, that neither
// restarts nor quits the test's application.
inline AppOptions testAppOptions(SettingsStore& store, const QTemporaryDir& home, RandomSource& random,
                                 SoundPort& sound, std::ostream& trace) {
  AppOptions o;
  o.appFolder = QStringLiteral(QUARN_PROGRAM_DIR);
  o.settings = &store;
  o.environment = {QStringLiteral("HOME=") + home.path()};
  o.timeMode = ui::QtTime::Mode::Test;
  o.random = &random;
  o.sound = &sound;
  o.trace = &trace;
  o.restartOnExit = false;
  o.quitApplication = false;
  return o;
}

}  // namespace quarn
