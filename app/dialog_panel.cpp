#include "app/dialog_panel.h"

#include <QApplication>
#include <QKeyEvent>

namespace quarn {

DialogPanel::DialogPanel(QWidget* mainWindow) : QWidget(mainWindow) {
  // No press reaches the main window through the dialog either.
  setAttribute(Qt::WA_NoMousePropagation);
  hide();
}

// Only the layer: the widget's own end takes the focus from it.
DialogPanel::~DialogPanel() { layer_.reset(); }

void DialogPanel::open() {
  if (layer_) return;
  // The window's focus widget, also while another program's window is active.
  QWidget* focus = window()->focusWidget();
  focusBefore_ = focus && !isAncestorOf(focus) ? focus : nullptr;
  layer_ = std::make_unique<ui::ModalLayer>(parentWidget(), this);
  show();
  raise();
  // A modal window asks for the keyboard as it shows; the dialog asks for its
  // main window (without a window manager that is what gets the keys), when
  // that does not have it already.
  if (!window()->isActiveWindow()) window()->activateWindow();
  (initialFocus_ ? initialFocus_.data() : this)->setFocus(Qt::ActiveWindowFocusReason);
}

void DialogPanel::finish() {
  hide();
  layer_.reset();
}

void DialogPanel::setVisible(bool visible) {
  if (!visible && isVisible()) handFocusBack();
  QWidget::setVisible(visible);
}

void DialogPanel::handFocusBack() {
  QWidget* focus = window()->focusWidget();
  if (focus != this && !isAncestorOf(focus)) return;
  if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
    focusBefore_->setFocus(Qt::OtherFocusReason);
  else if (QWidget* main = parentWidget())
    main->setFocus(Qt::OtherFocusReason);
}

void DialogPanel::keyPressEvent(QKeyEvent* event) { event->accept(); }
void DialogPanel::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

// The next (or previous) control of this dialog that takes the focus by Tab,
// round the dialog's own controls only.
bool DialogPanel::focusNextPrevChild(bool next) {
  QWidget* from = QApplication::focusWidget();
  if (from != this && !isAncestorOf(from)) from = this;
  for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

QPoint centredIn(const QWidget* parent, QSize size, int raise) {
  if (!parent) return {0, 0};
  return {(parent->width() - size.width()) / 2, (parent->height() - size.height()) / 2 - raise};
}

}  // namespace quarn
