#include "ui/overlay.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWindow>

#include "game/geometry.h"
#include "game/texts.h"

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

Overlay::Overlay(OverlayHost& host, int overlayNext, const QString& resultHeading)
    : QWidget(host.mainWindow()), host_(host), overlayNext_(overlayNext), heading_(resultHeading) {
  alpha_ = transparencyAlpha(100);
  timer1_.setSingleShot(true);
  timer1_.setInterval(kTimer1Ms);
  QObject::connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Tick(); });
  hide();
}

Overlay::~Overlay() {
  qApp->removeEventFilter(this);
  if (g_current == this) g_current = outer_;
}

void Overlay::initForm() {
  const QWidget* w = parentWidget();
  if (!w) return;
  // Inside the frame lines, between the title bar container and the status bar.
  setGeometry(1, kTitleContainerHeight, w->width() - 2, w->height() - kTitleContainerHeight - kStatusBarHeight - 1);
}

void Overlay::exec() {
  outer_ = g_current;
  g_current = this;
  initForm();
  raise();
  show();
  qApp->installEventFilter(this);
  timer1_.start();
  loop_.exec();
  qApp->removeEventFilter(this);
  hide();
  g_current = outer_;
}

void Overlay::dismiss() { hide(); }

void Overlay::hideStartDialog() { host_.hideStartDialog(); }

void Overlay::Timer1Tick() {
  timer1_.stop();
  host_.setPointer(Pointer::Normal);
  alpha_ = transparencyAlpha(50);
  repaint();
  if (overlayNext_ == kOverlayStartDialog) {
    host_.time().wait(kStartDialogWaitMs);
    host_.inactiveSyms();
    host_.runStartDialog();
  } else if (overlayNext_ == kOverlayResultDialog) {
    host_.time().wait(kResultDialogWaitMs);
    const ProgramValues& g = host_.game().globals;
    int y = 0;
    const QString heading = resultHeadingFor(heading_, g.GuestRound == 1, g.LanguageEnglish == 1, &y);
    host_.showResultDialog(heading, y);
  }
  hide();
  loop_.quit();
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
  if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window() == main;
  if (watched->isWindowType()) return watched == main->windowHandle();
  return false;
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
  if (isMainWindowInput(watched, event)) {
    if (event->type() == QEvent::Close) event->ignore();
    return true;
  }
  return false;
}

QString resultHeadingFor(const QString& heading, bool guestRound, bool english, int* headingY) {
  if (!guestRound) {
    if (headingY) *headingY = 21;
    return heading;
  }
  if (headingY) *headingY = 18;
  const std::string_view line = texts::kNotCountedLine.in(english);
  return heading + QLatin1Char('\n') + QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void showOverlay(OverlayHost& host, int overlayNext, const QString& resultHeading) {
  host.game().globals.OverlayNext = overlayNext;
  Overlay overlay(host, overlayNext, resultHeading);
  overlay.initForm();
  overlay.exec();
}

void firstOverlay(OverlayHost& host) { showOverlay(host, kOverlayStartDialog); }

Overlay* currentOverlay() { return g_current; }

// The start dialog only ever opens inside an overlay's modal chain (the
// overlay's own Timer1, or the result dialog's "Continue"), so the current
// overlay's host knows it.
void hideDialogLayers() {
  if (!g_current) return;
  g_current->hideStartDialog();
  g_current->dismiss();
}

}  // namespace quarn::ui
