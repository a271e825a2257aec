// The game window's own title bar: the bar picture with the program icon, the
// title and the minimise and close signs. A left drag on the bar or the title
// moves the window: the window system moves it where it can (a Wayland
// compositor, an X window manager), otherwise the bar does. The minimise sign
// asks for the minimise; the close sign and a double-click on the icon only
// ask for the close.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QPoint>

#include "ui/image_box.h"

namespace quarn::ui {

// The families of `wanted` that are in `installed` (without regard to case),
// in their order; all of `wanted` when none is.
QStringList installedOf(const QStringList& wanted, const QStringList& installed);
// The families of `wanted` that this system has. A font whose first family
// is missing (the Windows families of the texts) makes Qt ask fontconfig for
// that family's substitutes, 1-2 ms at the window's first label, and use
// the first of them; asking only for the families there are gives the next
// family of the list instead, without that search. On Debian's fonts both are
// DejaVu Sans for the bars and Liberation Sans for the dialogs' Arial (a test
// checks the bars).
QStringList installedFamilies(const QStringList& wanted);
// A font of the window's bars, given in points of a 96-dpi screen.
QFont barFont(const QStringList& families, double points, bool bold = false);
// The fonts of the window's texts: the title, the two signs, the status bar's
// clock and prompt, and the computer's-turn label.
QFont titleFont();
QFont signFont();
QFont statusFont();
QFont computerLabelFont();

class TitleBar : public ImageBox {
  Q_OBJECT
 public:
  TitleBar(const QIcon& icon, QWidget* parent);

  QLabel* iconArea() { return iconArea_; }
  QLabel* titleText() { return titleText_; }
  QLabel* minimiseSign() { return minimiseSign_; }
  QLabel* closeSign() { return closeSign_; }

 signals:
  void closeRequested();
  void minimiseRequested();
  // The board takes the keys again: at a left press on the bar or the title
  // (a move by the window system keeps the release to itself) and at a left
  // release on them or on the minimise sign.
  void keysToBoard();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* iconArea_ = nullptr;
  QLabel* titleText_ = nullptr;
  QLabel* minimiseSign_ = nullptr;
  QLabel* closeSign_ = nullptr;
  QPoint dragOffset_;  // TitleDragX, TitleDragY
  bool dragging_ = false;  // the bar moves the window itself (the window system would not)
};

}  // namespace quarn::ui
