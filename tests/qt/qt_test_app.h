// What the Qt tests share: the one application object of the test run and a
// sound port that plays nothing.
#pragma once

#include <QApplication>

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
  void played(int, int) override {}
};

}  // namespace quarn
