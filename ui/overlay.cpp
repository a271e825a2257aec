#include "ui/overlay.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QMouseEvent>
#include <QWindow>
#include <utility>
#include <vector>

#include "game/geometry.h"
#include "ui/wait_step.h"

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

bool isPointer(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

// The modal layers, innermost last, and the one application filter that asks
// the innermost of them while there is any.
std::vector<ModalLayer*> g_layers;

class Gate : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (g_layers.empty() || !isInput(event->type())) return false;
    if (g_layers.back()->lets(watched, event)) return false;
    if (event->type() == QEvent::Close) event->ignore();
    return true;
  }
};

Gate* g_gate = nullptr;

}  // namespace

ModalLayer::ModalLayer(QWidget* mainWindow, QWidget* takes) : main_(mainWindow), takes_(takes) {
  if (g_layers.empty()) {
    g_gate = new Gate;
    qApp->installEventFilter(g_gate);
  }
  g_layers.push_back(this);
}

ModalLayer::~ModalLayer() {
  std::erase(g_layers, this);
  if (g_layers.empty() && g_gate) {
    qApp->removeEventFilter(g_gate);
    delete g_gate;
    g_gate = nullptr;
  }
}

bool ModalLayer::inside(const QWidget* w) const {
  return w && takes_ && (w == takes_ || takes_->isAncestorOf(w));
}

// Whether every point of a pointer event at the main window's window lies on
// `takes` (the widget under it is `takes` or one of its children), or the
// button that is held went down there.
bool ModalLayer::pointerInside(QEvent* event) const {
  const auto* pe = static_cast<const QPointerEvent*>(event);
  if (pressedInside_ && event->type() != QEvent::MouseButtonPress) return true;
  if (pe->points().isEmpty()) return false;
  for (const QEventPoint& point : pe->points()) {
    const QPoint at = point.position().toPoint();
    const QWidget* hit = main_->childAt(at);
    if (!inside(hit)) return false;
  }
  return true;
}

bool ModalLayer::lets(QObject* watched, QEvent* event) {
  if (!main_) return true;
  const QEvent::Type type = event->type();
  if (watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != main_) return true;  // another window: a list's popup, a tooltip
    return inside(w);  // never the main window itself, so never its close
  }
  if (!watched->isWindowType() || watched != main_->windowHandle()) return true;
  // At the main window's window, before Qt hands the event to a widget (and
  // gives a clicked widget the focus): pointer events by where they point,
  // keys by where the focus is.
  if (type == QEvent::Close || !takes_) return false;
  if (isPointer(type)) {
    const bool lets = pointerInside(event);
    if (type == QEvent::MouseButtonPress && lets) pressedInside_ = true;
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
      pressedInside_ = false;
    return lets;
  }
  if (type == QEvent::ContextMenu) return false;
  return inside(QApplication::focusWidget());
}

QWidget* modalWidget() {
  for (auto it = g_layers.rbegin(); it != g_layers.rend(); ++it)
    if (QWidget* w = (*it)->takes(); w && w->isVisible()) return w;
  return nullptr;
}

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
  waitForStep([this](std::function<void()> laid) { layThen(std::move(laid)); });
}

void Overlay::layThen(std::function<void()> laid) {
  outer_ = g_current;
  g_current = this;
  laid_ = true;
  layer_ = std::make_unique<ModalLayer>(parentWidget(), nullptr);
  initForm();
  raise();
  show();
  timer1_.disconnect(this);  // a layer laid again waits for its own Timer1 only
  QObject::connect(&timer1_, &QTimer::timeout, this, [this, laid = std::move(laid)] {
    timer1_.stop();
    alpha_ = transparencyAlpha(50);
    repaint();
    if (laid) laid();
  }, Qt::SingleShotConnection);
  timer1_.start();
}

void Overlay::lift() {
  if (!std::exchange(laid_, false)) return;
  timer1_.stop();
  layer_.reset();
  hide();
  if (g_current == this) g_current = outer_;
}

void Overlay::hideLettingInputThrough() {
  layer_.reset();
  hide();
}

void Overlay::paintEvent(QPaintEvent*) {
  if (alpha_ <= 0) return;
  QPainter p(this);
  QColor c = colour();
  c.setAlpha(alpha_);
  p.fillRect(rect(), c);
}

Overlay* currentOverlay() { return g_current; }

}  // namespace quarn::ui
