// The drawing rules of the board, written pixel by pixel exactly as the rules
// read. The fast drawing code of ui/render.cpp must give the same pictures;
// the tests and the benchmarks compare against these.
//
// Each rule takes the scale its images are composed at (device pixels per
// logical pixel): the rule's positions and sizes are logical and multiplied
// by it, a logical row or column range [a, b] covering device pixels
// [a * scale, (b + 1) * scale).
#pragma once

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/render.h"

namespace quarn::ui::reference {

inline QRgb darken11(QRgb c) {
  auto part = [](int v) { return int(std::lround(v / 1.1)); };
  return qRgb(part(qRed(c)), part(qGreen(c)), part(qBlue(c)));
}

inline QRgb divide175(QRgb c) {
  auto part = [](int v) { return int(std::lround(v / 1.75)); };
  return qRgb(part(qRed(c)), part(qGreen(c)), part(qBlue(c)));
}

inline QRgb brighten(QRgb c, double factor) {
  auto part = [&](int v) { return std::min(255, int(v * factor)); };
  return qRgb(part(qRed(c)), part(qGreen(c)), part(qBlue(c)));
}

inline QRgb subtract(QRgb c, int s) {
  return qRgb(std::max(0, qRed(c) - s), std::max(0, qGreen(c) - s), std::max(0, qBlue(c) - s));
}

// Pass step 6: each column pixel is the canvas pixel behind it darkened; the
// left column reads (x, top + y), the right one (column left + x, top + y).
inline void columns(const QImage& canvas, QImage& left, QImage& right, int scale = 1) {
  const int s = scale;
  left = QImage(kColumnWidth * s, kColumnHeight * s, QImage::Format_RGB32);
  right = QImage(kColumnWidth * s, kColumnHeight * s, QImage::Format_RGB32);
  for (int y = 0; y < kColumnHeight * s; ++y)
    for (int x = 0; x <= kColumnWidth * s; ++x) {
      if (x >= kColumnWidth * s) continue;  // outside the picture nothing is set
      left.setPixel(x, y, darken11(canvas.pixel(x, kColumnTop * s + y)));
      right.setPixel(x, y, darken11(canvas.pixel(kRightColumnLeft * s + x, kColumnTop * s + y)));
    }
}

// Pass steps 7 and 8 on a column that holds its persistent picture.
// canvasLeft is the column's logical left edge on the canvas.
inline QImage stock(const QImage& columnPicture, const QImage& canvas, int canvasLeft, const QImage& piece,
                    bool plain, int pieces, int emptySlot, int scale = 1) {
  const int s = scale;
  QImage col = columnPicture.copy();
  int y = 15 * s;
  for (int k = 0; k < pieces; ++k, y += 50 * s) {
    if (k == emptySlot) continue;
    for (int py = 0; py < 45 * s; ++py)
      for (int px = 0; px < 45 * s; ++px)
        if (col.valid(5 * s + px, y + py)) col.setPixel(5 * s + px, y + py, piece.pixel(px, py));
    if (plain) continue;
    const QRgb key = col.pixel(5 * s, y);
    for (int x = 5 * s; x < 51 * s; ++x)
      for (int yy = y; yy < y + 46 * s; ++yy)
        if (col.valid(x, yy) && col.pixel(x, yy) == key)
          col.setPixel(x, yy, darken11(canvas.pixel(canvasLeft * s + x, kColumnTop * s + yy)));
  }
  return col;
}

// One cached picture: the side's board piece on point i over the board box.
// At scale s the shadow's marker row is logical row 20's first device row,
// the shadow fades by 8 / s a device pixel (the same length on screen), and
// the four-pixel fix levels each device row of row 40 over [20 s, 24 s) to
// the run's first pixel.
inline QImage cachePicture(const QImage& boardBox, const QImage& piece, int design, int i, int scale = 1) {
  const int s = scale;
  QImage work(kCellWidth * s, kCellHeight * s, QImage::Format_RGB32);
  work.fill(Qt::black);
  for (int y = 0; y < 41 * s; ++y)
    for (int x = 0; x < 45 * s; ++x) work.setPixel(x, y, piece.pixel(x, y));
  if (design >= 3 && design <= 6)
    for (int y = 40 * s; y < 41 * s; ++y)
      for (int x = 20 * s; x < 24 * s; ++x) work.setPixel(x, y, work.pixel(20 * s, y));
  const QRgb pieceKey = work.pixel(0, 0);
  const QRgb shadowKey = work.pixel(0, 40 * s);
  for (int y = 41 * s; y < 47 * s; ++y)
    for (int x = 0; x < 45 * s; ++x) work.setPixel(x, y, shadowKey);
  const QPoint cell = cellCorner(i) * s;
  for (int x = 0; x < 45 * s; ++x) {
    int shadow = 0;
    for (int y = 0; y < 47 * s; ++y) {
      if (y == 12 * s) y = 20 * s;
      if (y == 20 * s + 1) y = 29 * s;
      if (y != 20 * s && x >= 6 * s && x < 40 * s && y >= 5 * s && y < 36 * s) continue;
      QRgb background = boardBox.pixel(cell.x() + x, cell.y() + y);
      if (y == 20 * s && work.pixel(x, y) != shadowKey) {
        shadow = 40;
        continue;
      }
      background = subtract(background, shadow);
      if (y < 20 * s) {
        if (work.pixel(x, y) == pieceKey) {
          work.setPixel(x, y, background);
          if (shadow > 0) shadow -= 8 / s;
        }
      } else if (work.pixel(x, y) == shadowKey) {
        work.setPixel(x, y, background);
        if (shadow > 0) shadow -= 8 / s;
      }
    }
  }
  return work;
}

// renderGUI steps 1 and 2 for one bar: the strip stretched two pixels wider,
// then the dark edge (a line one logical pixel high).
inline QImage bar(const QImage& strip, int width, int height, int sourceTop, int edgeRow, int scale = 1) {
  const int s = scale;
  QImage out(width * s, height * s, QImage::Format_RGB32);
  out.fill(Qt::black);
  const int destWidth = strip.width() + 2 * s;
  for (int y = 0; y < height * s; ++y)
    for (int x = 0; x < std::min(width * s, destWidth); ++x)
      if (sourceTop * s + y < strip.height())
        out.setPixel(x, y, strip.pixel(x * strip.width() / destWidth, sourceTop * s + y));
  for (int y = edgeRow * s; y < (edgeRow + 1) * s; ++y)
    for (int x = 0; x < width * s; ++x) out.setPixel(x, y, divide175(out.pixel(x, y)));
  return out;
}

// The trail's mask, drawn as DrawMovingLine draws it: in logical pixels on a
// mask of the scale's device pixel ratio.
inline QImage trailMask(int from, int to, int scale = 1) {
  QImage mask(kMaskWidth * scale, kMaskHeight * scale, QImage::Format_RGB32);
  mask.fill(Qt::black);
  mask.setDevicePixelRatio(scale);
  const QPoint a = trailAnchor(from), b = trailAnchor(to);
  QPainter painter(&mask);
  painter.setPen(QPen(QColor(0, 255, 0), 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(a - QPoint(3, 3), b - QPoint(3, 3));
  painter.setPen(QPen(QColor(255, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(a - QPoint(2, 2), b - QPoint(2, 2));
  return mask;
}

// The trail's brightening over the board rectangle.
inline void trail(QImage& boardBox, int from, int to, int scale = 1) {
  const int s = scale;
  const QImage mask = trailMask(from, to, s);
  for (int y = 32 * s; y < 416 * s; ++y)
    for (int x = 63 * s; x < 595 * s; ++x) {
      const QRgb m = mask.pixel(x, y);
      if (m == qRgb(255, 0, 0))
        boardBox.setPixel(x, y, brighten(boardBox.pixel(x, y), 1.2));
      else if (m == qRgb(0, 255, 0))
        boardBox.setPixel(x, y, brighten(boardBox.pixel(x, y), 1.1));
    }
}

}  // namespace quarn::ui::reference
