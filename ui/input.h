// The player's mouse and keys on the game window, handed to the game
// controller: the point targets Image1, the click targets Schwarz and Weiss
// over the pieces, the stock drag handles Schwarz2, the keys from anywhere in
// the window and the window's close request. The arrow keys walk the board
// box's focus point, and Space or Enter on it is a left click on the point.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <functional>

#include "game/game_controller.h"
#include "game/screen_neighbours.h"
#include "ui/main_window.h"

namespace quarn::ui {

class BoardControl;

// The game's key for a Qt key code.
Key gameKey(int qtKey);

// What a key does to the board's focus point: move it (an arrow), press the
// point under it (Space, Enter), or nothing.
struct FocusKey {
  enum class Kind { None, Move, Press } kind = Kind::None;
  ScreenDirection direction = ScreenDirection::Up;
};
FocusKey focusKey(int qtKey);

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
  // One mouse event on a control, handed to its handler as the event filter
  // does: pos relative to the control, the button of a press or release, the
  // buttons held after it.
  void deliver(const BoardControl& control, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint pos);
  // A left click on point p, from the keyboard: the press and the release on
  // the control a click at the point's grip spot lands on.
  void clickPoint(int p);
  void focusKeyPressed(int qtKey);

  MainWindow& window_;
  GameController& game_;
  std::function<bool()> accepting_;
  std::function<void()> afterInput_;
  QObject* pressWatch_ = nullptr;  // hides the focus ring at any mouse press in the window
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
