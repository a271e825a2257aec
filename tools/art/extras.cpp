#include "extras.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "materials.h"

namespace quarn::art {
namespace {

const Rgb kDialogBrown = rgb(58, 42, 30);

// The dialog's brown with a quiet leather grain and a bevelled rim; the mean
// stays the dialog's background colour. w x h picture pixels, drawn at
// `scale` device pixels each; the rim's lines are one picture pixel wide.
QImage dialogBackground(int w, int h, uint32_t seed, int scale) {
  QImage img(w * scale, h * scale, QImage::Format_RGB32);
  for (int dy = 0; dy < img.height(); ++dy) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(dy));
    const float fy = atPictureScale(dy, scale);
    const int y = dy / scale;
    for (int dx = 0; dx < img.width(); ++dx) {
      const float fx = atPictureScale(dx, scale);
      const int x = dx / scale;
      const float mottle = fbm(fx * 0.02f, fy * 0.02f, seed, 4) - 0.5f;
      const float grain = noise(fx * 0.6f, fy * 0.6f, seed + 1) - 0.5f;
      float f = 1 + mottle * 0.07f + grain * 0.05f;
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      if (edge == 0) f = 0.62f;                                      // dark outer line
      else if (edge == 1) f = (x == 1 || y == 1) ? 1.28f : 0.82f;    // bevel lit from the upper left
      row[dx] = pack(kDialogBrown * f);
    }
  }
  return img;
}

}  // namespace

QImage drawStartDialog(int scale) {
  QImage img = dialogBackground(222, 292, 7001, scale);
  QPainter p(&img);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF logo(64, 4, 94, 33);
  QFont font;
  font.setFamilies({"P052", "C059", "DejaVu Serif", "Liberation Serif"});
  font.setBold(true);
  font.setPixelSize(25);
  p.setFont(font);
  // Embossed gold lettering: a dark cut below, a light edge above.
  p.setPen(QColor(28, 19, 12));
  p.drawText(logo.translated(1, 1.5), Qt::AlignCenter, "Quarn");
  p.setPen(QColor(250, 226, 168));
  p.drawText(logo.translated(-0.5, -0.5), Qt::AlignCenter, "Quarn");
  QPainterPath text;
  const QFontMetricsF fm(font);
  const double tw = fm.horizontalAdvance("Quarn");
  text.addText(logo.center().x() - tw / 2, logo.center().y() + (fm.ascent() - fm.descent()) / 2, font, "Quarn");
  QLinearGradient gold(0, logo.top() + 6, 0, logo.bottom() - 6);
  gold.setColorAt(0, QColor(246, 214, 140));
  gold.setColorAt(0.55, QColor(206, 158, 78));
  gold.setColorAt(1, QColor(164, 116, 52));
  p.fillPath(text, gold);
  return img;
}

QImage drawResultDialog(int scale) { return dialogBackground(641, 292, 7002, scale); }

// The icon drawn at four device pixels per picture pixel; drawIcon averages
// it down, so the 1x and 2x icons are box averages of the same drawing.
QImage drawIconFourfold(int size) {
  constexpr int scale = 4;
  QImage img(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  const double n = size;
  const Material maple{Surface::Wood, rgb(226, 186, 128), rgb(210, 164, 106), rgb(178, 128, 76),
                       static_cast<float>(256.0 / n) * 0.5f, 0.05f, 1.0f, 7101, 0};
  // The grain at the device pixels; the brush maps it back onto the picture's pixels.
  QImage grain(size * scale, size * scale, QImage::Format_RGB32);
  for (int y = 0; y < grain.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(grain.scanLine(y));
    const float gy = (y + 0.5f) / scale;
    for (int x = 0; x < grain.width(); ++x) {
      const float gx = (x + 0.5f) / scale;
      row[x] = pack(shade(maple, gx, gy) * (1.08f - 0.16f * static_cast<float>((gx + gy - 1) / (2 * n))));
    }
  }
  QBrush grainBrush(grain);
  grainBrush.setTransform(QTransform::fromScale(1.0 / scale, 1.0 / scale));
  QPainter p(&img);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  const double margin = std::max(0.5, n * 0.03), radius = n * 0.16;
  const QRectF tile(margin, margin, n - 2 * margin, n - 2 * margin);
  p.setPen(QPen(QColor(104, 66, 34), std::max(1.0, n / 24)));
  p.setBrush(grainBrush);
  p.drawRoundedRect(tile, radius, radius);
  // Two corners of the board's squares; the outer one carries the piece.
  const double corner = n * 0.33, inner = n * 0.7, lineWidth = std::max(1.5, n * 0.075);
  const QColor groove(88, 52, 24);
  p.setPen(QPen(groove, lineWidth, Qt::SolidLine, Qt::SquareCap));
  p.drawLine(QPointF(corner, corner), QPointF(n - margin, corner));
  p.drawLine(QPointF(corner, corner), QPointF(corner, n - margin));
  if (size >= 32) {
    p.drawLine(QPointF(inner, inner), QPointF(n - margin, inner));
    p.drawLine(QPointF(inner, inner), QPointF(inner, n - margin));
  }
  const double r = n * 0.25;
  const QPointF c(corner, corner);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 20, 0, 80));
  p.drawEllipse(c + QPointF(n * 0.03, n * 0.045), r, r);
  QRadialGradient body(c - QPointF(r * 0.35, r * 0.4), r * 1.3);
  body.setColorAt(0, QColor(110, 102, 96));
  body.setColorAt(0.45, QColor(48, 42, 38));
  body.setColorAt(1, QColor(16, 14, 12));
  p.setPen(QPen(QColor(10, 8, 6), std::max(1.0, n / 36)));
  p.setBrush(body);
  p.drawEllipse(c, r, r);
  if (size >= 32) {  // the turned groove on the piece's top
    p.setPen(QPen(QColor(255, 255, 255, 50), std::max(1.0, n / 48)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.62, r * 0.62);
  }
  QRadialGradient shine(c - QPointF(r * 0.38, r * 0.42), r * 0.45);
  shine.setColorAt(0, QColor(255, 255, 255, 150));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  p.drawEllipse(c - QPointF(r * 0.38, r * 0.42), r * 0.45, r * 0.45);
  return img;
}

QImage drawIcon(int size, int scale) {
  const QImage big = drawIconFourfold(size);
  const int k = 4 / scale;
  QImage img(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      int sum[4] = {};
      for (int sy = 0; sy < k; ++sy) {
        const QRgb* from = reinterpret_cast<const QRgb*>(big.constScanLine(y * k + sy)) + x * k;
        for (int sx = 0; sx < k; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += (from[sx] >> (8 * c)) & 0xFF;
      }
      QRgb p = 0;
      for (int c = 0; c < 4; ++c) p |= static_cast<QRgb>((sum[c] + k * k / 2) / (k * k)) << (8 * c);
      row[x] = p;
    }
  }
  return img;
}

}  // namespace quarn::art
