// The player's mouse and keys on the game window, handed to the game
// controller: the point targets Image1, the click targets Schwarz and Weiss
// over the pieces, the stock drag handles Schwarz2, the keys from anywhere in
// the window and the window's close request.
#pragma once

#include <QObject>
#include <functional>

#include "game/game_controller.h"
#include "ui/main_window.h"

namespace quarn::ui {

// The game's key for a Qt key code.
Key gameKey(int qtKey);

class Input : public QObject {
  Q_OBJECT
 public:
  Input(MainWindow& window, GameController& game, QObject* parent = nullptr);

  // While accepting() is false every event is dropped (the program has ended).
  void setAccepting(std::function<bool()> accepting) { accepting_ = std::move(accepting); }
  // Called after every event handed to the controller (the trace's board line).
  void setAfterInput(std::function<void()> afterInput) { afterInput_ = std::move(afterInput); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handled();
  bool accepting() const { return !accepting_ || accepting_(); }

  MainWindow& window_;
  GameController& game_;
  std::function<bool()> accepting_;
  std::function<void()> afterInput_;
  int depth_ = 0;  // handlers of the controller running (an event can arrive in one's pause)
  // The point a press on a Schwarz control went down on: the drag of that
  // piece continues there.
  int schwarzPressPoint_ = -1;
  // The Weiss control and button of the last press (a click needs the release
  // on the same control).
  int weissPressed_ = -1;
  Qt::MouseButton weissButton_ = Qt::NoButton;
};

}  // namespace quarn::ui
