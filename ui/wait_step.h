// The modal form of a step: starts the step and waits in a local event loop
// until it has answered (at once, or later from the event loop). Timers and
// input go on being handled meanwhile, as in any modal dialog.
#pragma once

#include <QEventLoop>
#include <functional>

namespace quarn::ui {

inline void waitForStep(const std::function<void(std::function<void()>)>& begin) {
  bool over = false;
  QEventLoop loop;
  begin([&over, &loop] {
    over = true;
    loop.quit();
  });
  if (!over) loop.exec();
}

}  // namespace quarn::ui
