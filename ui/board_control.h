// A widget of the board's mouse input: a point target Image1(p), a click
// target over a piece (Schwarz(i) the player's, Weiss(i) the computer's) or a
// stock drag handle Schwarz2(k). It carries its role and index, so the input
// finds the handler from the widget the event reached.
#pragma once

#include <QWidget>

namespace quarn::ui {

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

}  // namespace quarn::ui
