#include "app/dialog_style.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quarn {

namespace {

QStringList familiesFor(const QString& family) {
  if (family == QLatin1String("Arial")) return {family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  if (family == QLatin1String("Lucida Console")) return {family, QStringLiteral("DejaVu Sans Mono")};
  return {family, QStringLiteral("DejaVu Sans")};
}

inline QRgb lighter(QRgb p) {
  const auto up = [](int c) { return std::min(255, static_cast<int>(std::lround(c * 1.1))); };
  return qRgba(up(qRed(p)), up(qGreen(p)), up(qBlue(p)), qAlpha(p));
}

}  // namespace

QFont dialogFont(const QString& family, double points, bool bold, bool underline) {
  QFont f;
  f.setFamilies(familiesFor(family));
  f.setPixelSize(static_cast<int>(std::lround(points * 4.0 / 3.0)));
  f.setBold(bold);
  f.setUnderline(underline);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

LinkLabel::LinkLabel(const QString& text, const QFont& font, QWidget* parent, bool asLink) : QLabel(text, parent) {
  QFont f = font;
  f.setUnderline(asLink);
  setFont(f);
  if (asLink) setCursor(Qt::PointingHandCursor);
  setMargin(0);
  setIndent(0);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, asLink ? kDialogLinkColour : kDialogTextColour);
  pal.setColor(QPalette::Disabled, QPalette::WindowText, kDialogDisabledColour);
  setPalette(pal);
  adjustSize();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (onPress) onPress(event->button());
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->setMargin(0);
  l->setIndent(0);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, kDialogTextColour);
  l->setPalette(pal);
  l->adjustSize();
  l->move(x, y);
  return l;
}

void applyDialogPalette(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, kDialogBackground);
  pal.setColor(QPalette::WindowText, kDialogTextColour);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

QImage dialogBackground(const QString& file, int width, int height) {
  QImage image(file);
  if (image.isNull() || image.width() != width || image.height() != height) {
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(kDialogBackground);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

void lightenFrame(QImage& image, int innerRow) {
  if (image.isNull()) return;
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  const int w = image.width();
  const int h = image.height();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (y == 0 || y == h - 1) {
      for (int x = 0; x < w; ++x) row[x] = lighter(row[x]);
    } else {
      row[0] = lighter(row[0]);
      if (w > 1) row[w - 1] = lighter(row[w - 1]);
    }
    if (y == innerRow) {
      row[0] = lighter(row[0]);
      if (w > 1) row[w - 1] = lighter(row[w - 1]);
    }
  }
}

QPoint centredOn(const QWidget* over, QSize size, int raise) {
  QRect area;
  if (over) {
    area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->geometry();
  }
  return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2 - raise};
}

}  // namespace quarn
