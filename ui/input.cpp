#include "ui/input.h"

#include "game/game_state.h"

#include <QApplication>
#include <QMouseEvent>

#include "ui/board_control.h"
#include "ui/qt_geometry.h"

namespace quarn::ui {

namespace {

MouseButton gameButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    default: return MouseButton::Middle;
  }
}

bool isPress(QEvent::Type t) { return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick; }

// Counts the handlers of the controller running, while one is handed an event.
struct Handling {
  explicit Handling(int& depth) : depth_(depth) { ++depth_; }
  ~Handling() { --depth_; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;
  int& depth_;
};

// Hides the board's focus ring at a mouse press anywhere in the game window
// (its dialogs included); the press itself goes on as usual.
class PressWatch : public QObject {
 public:
  PressWatch(MainWindow& window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (isPress(event->type()) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_)
      window_.boardBox()->hideFocus();
    return false;
  }

 private:
  MainWindow& window_;
};

}  // namespace

FocusKey focusKey(int qtKey) {
  using K = FocusKey::Kind;
  switch (qtKey) {
    case Qt::Key_Up: return {K::Move, ScreenDirection::Up};
    case Qt::Key_Down: return {K::Move, ScreenDirection::Down};
    case Qt::Key_Left: return {K::Move, ScreenDirection::Left};
    case Qt::Key_Right: return {K::Move, ScreenDirection::Right};
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: return {K::Press};
    default: return {};
  }
}

Key gameKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Alt: return Key::Alt;
    case Qt::Key_F4: return Key::F4;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_End: return Key::End;
    case Qt::Key_F1: return Key::F1;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Y: return Key::Y;
    case Qt::Key_N: return Key::N;
    case Qt::Key_J: return Key::J;
    default: return Key::Other;
  }
}

Input::Input(MainWindow& window, GameController& game, QObject* parent)
    : QObject(parent), window_(window), game_(game) {
  for (int p = 0; p < kPoints; ++p)
    if (QWidget* w = window_.pointTarget(p)) w->installEventFilter(this);
  for (int k = 0; k < kPiecesPerSide; ++k) {
    if (QWidget* w = window_.pieceControl(kHuman, k)) w->installEventFilter(this);
    if (QWidget* w = window_.pieceControl(kComputer, k)) w->installEventFilter(this);
    if (QWidget* w = window_.stockHandle(k)) w->installEventFilter(this);
  }
  // Keys reach the game wherever the focus is in the window. A held key's
  // repeats are not new presses: Alt's 5 s timeout runs from the first one.
  connect(&window_, &MainWindow::keyPressed, this, [this](int qtKey, bool autoRepeat) {
    if (autoRepeat || !accepting()) return;
    // Alt held (its 5 s not over) leaves every key but F4 to the game, which ignores them.
    const bool altHeld = game_.state().AltDown == 1;
    {
      Handling h(depth_);
      game_.KeyDown(gameKey(qtKey));
    }
    handled();
    if (!altHeld) focusKeyPressed(qtKey);
  });
  pressWatch_ = new PressWatch(window_, this);
  qApp->installEventFilter(pressWatch_);
  connect(window_.boardBox(), &BoardBox::pointPressed, this, &Input::clickPoint);
  connect(&window_, &MainWindow::keyReleased, this, [this](int qtKey) {
    if (!accepting()) return;
    {
      Handling h(depth_);
      game_.KeyUp(gameKey(qtKey));
    }
    handled();
  });
  connect(&window_, &MainWindow::closeRequested, this, [this] {
    if (!accepting()) return;
    {
      Handling h(depth_);
      game_.QueryUnload();
    }
    handled();
  });
}

// The board line follows an event once no other event's handler is still
// running. The controller lets queued events run in some of its pauses (the
// stock columns shrinking after the last placement): the release of the click
// that began the computer's turn is handled there, in the middle of the turn,
// and the board line waits for the end of that turn, as in the driver, where a
// click is one command.
void Input::handled() {
  if (depth_ == 0 && afterInput_) afterInput_();
}

void Input::focusKeyPressed(int qtKey) {
  const FocusKey key = focusKey(qtKey);
  BoardBox& board = *window_.boardBox();
  if (key.kind == FocusKey::Kind::Move)
    board.moveFocus(key.direction);
  else if (key.kind == FocusKey::Kind::Press && isPoint(board.focusPoint()))
    board.pressPoint(board.focusPoint());
}

void Input::clickPoint(int p) {
  if (!accepting() || !isPoint(p)) return;
  // Where play_game.py and a player's pointer click: the grip spot of the cell.
  const QPoint spot = cellRect(p).topLeft() + QPoint(kGripOffset, kGripOffset);
  auto* control = qobject_cast<BoardControl*>(window_.boardBox()->childAt(spot));
  if (!control) return;
  const QPoint pos = control->mapFrom(window_.boardBox(), spot);
  const unsigned games = game_.gamesStarted();
  deliver(*control, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pos);
  // The press may have run the game to its end and into the next one (the
  // dialogs are modal); a mouse's release then goes to the dialogs, never to
  // the new game's board.
  if (game_.gamesStarted() != games || !accepting()) return;
  deliver(*control, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pos);
}

bool Input::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!isPress(type) && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  const auto* control = qobject_cast<const BoardControl*>(watched);
  if (!control) return false;
  if (!accepting()) return true;
  auto* me = static_cast<QMouseEvent*>(event);
  // pos: relative to the control = to its cell
  deliver(*control, type, me->button(), me->buttons(), me->position().toPoint());
  return true;
}

void Input::deliver(const BoardControl& c, QEvent::Type type, Qt::MouseButton qtButton, Qt::MouseButtons held,
                    QPoint pos) {
  const BoardControl* control = &c;
  const bool leftHeld = held & Qt::LeftButton;
  const MouseButton button = gameButton(qtButton);

  using Role = BoardControl::Role;
  {
    Handling h(depth_);
    switch (control->role()) {
      case Role::Point:
        if (isPress(type))
          game_.ImageMouseDown(control->index(), button);
        else if (type == QEvent::MouseMove)
          game_.ImageMouseMove(control->index(), pos.x(), pos.y(), leftHeld);
        else
          game_.ImageMouseUp(control->index(), button);
        break;
      case Role::Schwarz:
        // The control reacts on the press, always as a left press on its point;
        // a drag begun on it carries on as the drag of that point's piece.
        if (isPress(type)) {
          schwarzPressPoint_ = game_.controlPoint(kHuman, control->index());
          game_.SchwarzMouseDown(control->index(), button);
        } else if (type == QEvent::MouseMove) {
          if (isPoint(schwarzPressPoint_)) game_.ImageMouseMove(schwarzPressPoint_, pos.x(), pos.y(), leftHeld);
        } else {
          if (isPoint(schwarzPressPoint_)) game_.ImageMouseUp(schwarzPressPoint_, button);
          if (!held) schwarzPressPoint_ = -1;
        }
        break;
      case Role::Weiss:
        // A click: press and release of the same button on the control.
        if (isPress(type)) {
          weissPressed_ = control->index();
          weissButton_ = qtButton;
        } else if (type == QEvent::MouseButtonRelease) {
          const bool click = weissPressed_ == control->index() && qtButton == weissButton_ &&
                             control->rect().contains(pos);
          weissPressed_ = -1;
          if (click) game_.WeissClick(control->index());
        }
        break;
      case Role::Stock:
        if (isPress(type))
          game_.StockMouseDown(control->index(), button);
        else if (type == QEvent::MouseMove)
          game_.StockMouseMove(control->index(), pos.x(), pos.y(), leftHeld);
        else
          game_.StockMouseUp(control->index(), button);
        break;
    }
  }
  handled();
}

}  // namespace quarn::ui
