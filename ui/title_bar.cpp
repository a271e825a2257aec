/*
 * Builds a window bar from labels at fixed positions and turns the mouse events on them into
 * window moves and signals. The constructor makes the bar the event filter of itself and of its
 * labels, so their mouse events meet in eventFilter, which tells them apart by the watched object.
 * A drag is carried from press to moves to release by dragging_ and dragOffset_. The font helpers
 * narrow a family list to the installed ones and turn points into pixels.
 */
#include "ui/title_bar.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QWindow>

namespace quarn::ui {

QStringList installedOf(const QStringList& wanted, const QStringList& installed) {
  QStringList present;
  for (const QString& family : wanted)
    if (installed.contains(family, Qt::CaseInsensitive)) present << family;
  // Falling back to the whole list keeps setFamilies from getting an empty one, so Qt can still
  // look for a substitute.
  return present.isEmpty() ? wanted : present;
}

QStringList installedFamilies(const QStringList& wanted) {
  return installedOf(wanted, QFontDatabase::families());
}

QFont barFont(const QStringList& families, double points, bool bold) {
  QFont f;
  f.setFamilies(installedFamilies(families));
  // A point is 1/72 inch, so at 96 dpi it is 4/3 pixel: 11.25 gives 15 and 8.25 gives 11. Adding
  // 0.5 rounds to nearest, as int() cuts off. A pixel size keeps the text in step with the fixed
  // label positions whatever dpi the screen reports.
  f.setPixelSize(int(points * 4 / 3 + 0.5));
  f.setBold(bold);
  return f;
}

QFont titleFont() { return barFont({"Segoe UI", "DejaVu Sans"}, 11.25); }
QFont signFont() { return barFont({"MS Sans Serif", "DejaVu Sans"}, 12); }
QFont statusFont() { return barFont({"Tahoma", "DejaVu Sans"}, 8.25); }
QFont computerLabelFont() { return barFont({"Tahoma", "DejaVu Sans"}, 9.75, true); }

TitleBar::TitleBar(const QIcon& icon, QWidget* parent) : ImageBox(parent) {
  iconArea_ = new QLabel(this);
  iconArea_->setGeometry(6, 6, 23, 20);
  iconArea_->setPixmap(icon.pixmap(20, 20));
  iconArea_->setAlignment(Qt::AlignCenter);

  titleText_ = new QLabel(QStringLiteral("Quarn"), this);
  titleText_->setFont(titleFont());
  titleText_->move(453, 6);
  titleText_->adjustSize();

  minimiseSign_ = new QLabel(QStringLiteral(" _ "), this);
  closeSign_ = new QLabel(QStringLiteral(" X "), this);
  minimiseSign_->move(891, 4);
  closeSign_->move(921, 5);
  for (QLabel* sign : {minimiseSign_, closeSign_}) {
    sign->setFont(signFont());
    sign->setCursor(Qt::PointingHandCursor);
    // adjustSize measures the text in the current font, so the font has to be set first.
    sign->adjustSize();
  }
  minimiseSign_->setToolTip(QStringLiteral("Minimieren"));
  closeSign_->setToolTip(QStringLiteral("Schließen"));

  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(titleText_),
                     static_cast<QWidget*>(iconArea_), static_cast<QWidget*>(minimiseSign_),
                     static_cast<QWidget*>(closeSign_)})
    w->installEventFilter(this);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick)
    return ImageBox::eventFilter(watched, event);
  // The cast holds because the early return above lets only the four mouse event types through.
  auto* me = static_cast<QMouseEvent*>(event);
  const bool onTitle = watched == this || watched == titleText_;
  switch (type) {
    case QEvent::MouseButtonPress:
      if (me->button() != Qt::LeftButton) break;
      if (onTitle) {
        // A Wayland client cannot place its window: the compositor moves it
        // from here on, and so does an X window manager that offers it.
        // Without either (a bare X server), the bar moves the window itself.
        QWindow* handle = window()->windowHandle();
        dragging_ = !(handle && handle->startSystemMove());
        // The distance from the window's corner to the pointer: a press at (500, 300) with the
        // window at (100, 200) stores (400, 100). A move to (510, 305) then puts the window at
        // (110, 205).
        if (dragging_) dragOffset_ = me->globalPosition().toPoint() - window()->pos();
        emit keysToBoard();
      } else if (watched == minimiseSign_) {
        emit minimiseRequested();
      } else if (watched == closeSign_) {
        emit closeRequested();
      }
      // A press on the icon area is taken here, so it does not reach the title bar and start a drag.
      return onTitle || watched == iconArea_ || watched == minimiseSign_ || watched == closeSign_;
    case QEvent::MouseMove:
      // A move event has no button() of its own, so buttons() is asked whether the left one is
      // still down.
      if (dragging_ && onTitle && (me->buttons() & Qt::LeftButton)) {
        window()->move(me->globalPosition().toPoint() - dragOffset_);
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (me->button() != Qt::LeftButton) break;
      if (onTitle) dragging_ = false;
      if (onTitle || watched == minimiseSign_) emit keysToBoard();
      break;
    case QEvent::MouseButtonDblClick:
      if (watched == iconArea_ && me->button() == Qt::LeftButton) {
        emit closeRequested();
        return true;
      }
      // A double-click on the title neither closes nor maximises the window.
      if (onTitle) return true;
      break;
    default:
      break;
  }
  return ImageBox::eventFilter(watched, event);
}

}  // namespace quarn::ui
