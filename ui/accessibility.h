// The game window as a screen reader sees it (Qt's accessibility, AT-SPI on
// Linux): the board's 24 points as buttons named by their place and content,
// with a press action that is the left click on the point and the focus that
// follows the keyboard's focus point; the stock columns with the pieces left
// to set; the status line, whose changes are announced as name changes; the
// clock, which is not announced at every tick; and every label's text as it
// is read aloud. Everything here only reads the game; an interface is made
// when an assistive technology asks for it (the labels' once, when the
// window is registered).
#pragma once

#include <QPoint>
#include <QString>
#include <functional>


class QAccessibleInterface;
class QLabel;
class QObject;
class QWidget;

#include "rules/board.h"

namespace quarn {
struct GameState;
}

namespace quarn::ui {

class MainWindow;

// What the window's interfaces read from the game.
struct AccessibleGame {
  std::function<const GameState&()> state;
  std::function<bool()> english;  // the edition
};

// A text as it is read aloud: the acute accent the English texts use as
// apostrophe (´) becomes one ('), so a speech synthesizer does not spell it.
QString spoken(const QString& text);
// A label's text as it is read aloud: rich text as its plain text.
QString spokenLabelText(const QLabel& label);

// The names read for the board's point p and for a stock column.
QString pointAccessibleName(int p, PointValue content, bool english);
QString stockAccessibleName(bool human, int left, bool english);

// Whether a left click at `spot` (in w's coordinates) would reach w: it is
// shown and enabled, inside the open modal dialog when there is one, and
// nothing else lies over the spot. A press action does nothing otherwise.
bool takesClicks(const QWidget& w, QPoint spot);

// The window's interfaces for `window`, from now on (the factory is
// installed once; a later window replaces an earlier one's registration).
void installWindowAccessibility(MainWindow& window, AccessibleGame game);

// The game of the registered window that holds `widget` (the window itself,
// its board or a dialog inside it), or nullptr.
const AccessibleGame* accessibleGameOf(const QWidget* widget);

// Labels that act as links (the dialogs'): a label for which isLink says
// so is a push button named by name() with a press action that calls
// press(). Every label's interface asks at each call, so a label whose
// interface was made while it was still being built is read right too.
struct LinkHooks {
  std::function<bool(const QLabel&)> isLink;
  std::function<QString(const QLabel&)> name;
  std::function<void(QLabel&)> press;
};
void setLinkHooks(LinkHooks hooks);

}  // namespace quarn::ui
