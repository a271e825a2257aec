// The widgets of the board's input: the board box itself, which keeps the
// keyboard's focus point, and the controls laid over it and over the stock.
#pragma once

#include <QWidget>
#include <utility>

#include "game/screen_neighbours.h"
#include "ui/image_box.h"

namespace quarn::ui {

// A widget of the board's mouse input: a point target Image1(p), a click
// target over a piece (Schwarz(i) the player's, Weiss(i) the computer's) or a
// stock drag handle Schwarz2(k). It carries its role and index, so the input
// finds the handler from the widget the event reached.
class BoardControl : public QWidget {
  Q_OBJECT
 public:
  enum class Role { Point, Schwarz, Weiss, Stock };
  BoardControl(Role role, int index, QWidget* parent) : QWidget(parent), role_(role), index_(index) {}

  Role role() const { return role_; }
  // The point for a point target, else the control's number 0..8.
  int index() const { return index_; }

 private:
  Role role_;
  int index_;
};

// The board box Picture1 with the keyboard's focus point. The focus point is
// shown (as a ring the window paints over the board's image) from the first
// arrow key on, moves along the board's lines, and hides at a mouse press; it
// is the point Space and Enter press. A press of a point does what a left
// click on the point does: the input that listens to pointPressed hands it to
// the same handlers as the mouse's press and release.
class BoardBox : public ImageBox {
  Q_OBJECT
 public:
  explicit BoardBox(QWidget* parent = nullptr) : ImageBox(parent) {}

  // The focus point while it is shown, else -1.
  int focusPoint() const { return shown_ ? focus_ : -1; }
  // An arrow key: the first shows the focus where it last stood (at first the
  // outer ring's top middle), each further one moves it to the neighbour in
  // that direction, or leaves it where no line goes that way.
  void moveFocus(ScreenDirection direction) {
    const int before = focusPoint();
    if (shown_)
      focus_ = screenNeighbour(focus_, direction);
    else
      shown_ = true;
    if (focusPoint() != before) changed();
  }
  // A mouse press: the ring goes; the next arrow brings it back where it was.
  void hideFocus() {
    if (!std::exchange(shown_, false)) return;
    changed();
  }

 public slots:
  // What Space or Enter does on the point: the left click's press and
  // release on whatever lies over it (its piece's click target or the point
  // target). The focus does not move.
  void pressPoint(int point) {
    if (isPoint(point)) emit pointPressed(point);
  }

 signals:
  void focusPointChanged(int point);
  void pointPressed(int point);

 private:
  void changed() {
    update();
    emit focusPointChanged(focusPoint());
  }

  int focus_ = kFirstFocusPoint;
  bool shown_ = false;
};

}  // namespace quarn::ui
