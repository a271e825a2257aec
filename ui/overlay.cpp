/*
 * Lays a tinted layer over the main window's content and swallows that window's input until the
 * layer is lifted. lay() shows the layer, filters the events of the whole application, waits in a
 * nested event loop and then turns half opaque. lift() undoes this and also runs from the
 * destructor. Layers may nest: g_current is the innermost, and outer_ remembers the one that was
 * current before.
 */
#include "ui/overlay.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWindow>

#include "game/geometry.h"

namespace quarn::ui {

namespace {

Overlay* g_current = nullptr;

bool isInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Whole numbers, so that 50 % gives 128 (127.5 rounded up).
int transparencyAlpha(int percent) { return ((100 - percent) * 255 + 50) / 100; }

Overlay::Overlay(QWidget* mainWindow, std::function<QColor()> colour)
    : QWidget(mainWindow), colour_(std::move(colour)) {
  alpha_ = transparencyAlpha(100);
  timer1_.setSingleShot(true);
  timer1_.setInterval(kTimer1Ms);
  hide();
}

Overlay::~Overlay() { lift(); }

void Overlay::initForm() {
  const QWidget* w = parentWidget();
  if (!w) return;
  // Inside the frame lines, between the title bar container and the status bar.
  setGeometry(1, kTitleContainerHeight, w->width() - 2, w->height() - kTitleContainerHeight - kStatusBarHeight - 1);
}

void Overlay::lay() {
  outer_ = g_current;
  g_current = this;
  laid_ = true;
  initForm();
  raise();
  show();
  // On the application, the filter sees events before their receivers do, and it must be in place
  // before the loop below starts handling them.
  qApp->installEventFilter(this);
  QEventLoop loop;
  QObject::connect(&timer1_, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer1_.start();
  loop.exec();
  timer1_.stop();
  alpha_ = transparencyAlpha(50);
  repaint();
}

void Overlay::lift() {
  if (!laid_) return;
  laid_ = false;
  qApp->removeEventFilter(this);
  hide();
  if (g_current == this) g_current = outer_;
}

void Overlay::paintEvent(QPaintEvent*) {
  if (alpha_ <= 0) return;
  QPainter p(this);
  QColor c = colour();
  c.setAlpha(alpha_);
  p.fillRect(rect(), c);
}

bool Overlay::isMainWindowInput(QObject* watched, QEvent* event) const {
  if (!isInput(event->type())) return false;
  QWidget* main = parentWidget();
  if (!main) return false;
  // The layer is a child of the main window, so clicks on it are swallowed too, while a dialog is
  // its own window() and keeps its input.
  if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window() == main;
  if (watched->isWindowType()) return watched == main->windowHandle();
  return false;
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
  if (isMainWindowInput(watched, event)) {
    // A close event starts out accepted, so swallowing it alone would still let the window close.
    if (event->type() == QEvent::Close) event->ignore();
    return true;
  }
  return false;
}

Overlay* currentOverlay() { return g_current; }

}  // namespace quarn::ui
