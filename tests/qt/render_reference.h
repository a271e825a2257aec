// The drawing rules of the board, written pixel by pixel exactly as the rules
// read. The fast drawing code of ui/render.cpp must give the same pictures;
// the tests and the benchmarks compare against these.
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
inline void columns(const QImage& canvas, QImage& left, QImage& right) {
  left = QImage(kColumnWidth, kColumnHeight, QImage::Format_RGB32);
  right = QImage(kColumnWidth, kColumnHeight, QImage::Format_RGB32);
  for (int y = 0; y < kColumnHeight; ++y)
    for (int x = 0; x <= kColumnWidth; ++x) {
      if (x >= kColumnWidth) continue;  // outside the picture nothing is set
      left.setPixel(x, y, darken11(canvas.pixel(x, kColumnTop + y)));
      right.setPixel(x, y, darken11(canvas.pixel(kRightColumnLeft + x, kColumnTop + y)));
    }
}

// Pass steps 7 and 8 on a column that holds its persistent picture.
inline QImage stock(const QImage& columnPicture, const QImage& canvas, int canvasLeft, const QImage& piece,
                    bool plain, int pieces, int emptySlot) {
  QImage col = columnPicture.copy();
  int y = 15;
  for (int k = 0; k < pieces; ++k, y += 50) {
    if (k == emptySlot) continue;
    for (int py = 0; py < 45; ++py)
      for (int px = 0; px < 45; ++px)
        if (col.valid(5 + px, y + py)) col.setPixel(5 + px, y + py, piece.pixel(px, py));
    if (plain) continue;
    const QRgb key = col.pixel(5, y);
    for (int x = 5; x <= 50; ++x)
      for (int yy = y; yy <= y + 45; ++yy)
        if (col.valid(x, yy) && col.pixel(x, yy) == key)
          col.setPixel(x, yy, darken11(canvas.pixel(canvasLeft + x, kColumnTop + yy)));
  }
  return col;
}

// One cached picture: the side's board piece on point i over the board box.
inline QImage cachePicture(const QImage& boardBox, const QImage& piece, int design, int i) {
  QImage work(kCellWidth, kCellHeight, QImage::Format_RGB32);
  work.fill(Qt::black);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 45; ++x) work.setPixel(x, y, piece.pixel(x, y));
  if (design >= 3 && design <= 6)
    for (int x = 20; x <= 23; ++x) work.setPixel(x, 40, work.pixel(20, 40));
  const QRgb pieceKey = work.pixel(0, 0);
  const QRgb shadowKey = work.pixel(0, 40);
  for (int y = 41; y <= 46; ++y)
    for (int x = 0; x < 45; ++x) work.setPixel(x, y, shadowKey);
  const QPoint cell = kPointCells[i];
  for (int x = 0; x <= 44; ++x) {
    int shadow = 0;
    for (int y = 0; y <= 46; ++y) {
      if (y == 12) y = 20;
      if (y == 21) y = 29;
      if (y != 20 && x >= 6 && x <= 39 && y >= 5 && y <= 35) continue;
      QRgb background = boardBox.pixel(cell.x() + x, cell.y() + y);
      if (y == 20 && work.pixel(x, y) != shadowKey) {
        shadow = 40;
        continue;
      }
      background = subtract(background, shadow);
      if (y < 20) {
        if (work.pixel(x, y) == pieceKey) {
          work.setPixel(x, y, background);
          if (shadow > 0) shadow -= 8;
        }
      } else if (work.pixel(x, y) == shadowKey) {
        work.setPixel(x, y, background);
        if (shadow > 0) shadow -= 8;
      }
    }
  }
  return work;
}

// renderGUI steps 1 and 2 for one bar: the strip stretched two pixels wider,
// then the dark edge.
inline QImage bar(const QImage& strip, int width, int height, int sourceTop, int edgeRow) {
  QImage out(width, height, QImage::Format_RGB32);
  out.fill(Qt::black);
  const int destWidth = strip.width() + 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < std::min(width, destWidth); ++x)
      if (sourceTop + y < strip.height()) out.setPixel(x, y, strip.pixel(x * strip.width() / destWidth, sourceTop + y));
  for (int x = 0; x < width; ++x) out.setPixel(x, edgeRow, divide175(out.pixel(x, edgeRow)));
  return out;
}

// The trail's mask, drawn as DrawMovingLine draws it.
inline QImage trailMask(int from, int to) {
  QImage mask(kMaskWidth, kMaskHeight, QImage::Format_RGB32);
  mask.fill(Qt::black);
  const QPoint a = kTrailAnchors[from], b = kTrailAnchors[to];
  QPainter painter(&mask);
  painter.setPen(QPen(QColor(0, 255, 0), 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(a - QPoint(3, 3), b - QPoint(3, 3));
  painter.setPen(QPen(QColor(255, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(a - QPoint(2, 2), b - QPoint(2, 2));
  return mask;
}

// The trail's brightening over the board rectangle.
inline void trail(QImage& boardBox, int from, int to) {
  const QImage mask = trailMask(from, to);
  for (int y = 32; y <= 415; ++y)
    for (int x = 63; x <= 594; ++x) {
      const QRgb m = mask.pixel(x, y);
      if (m == qRgb(255, 0, 0))
        boardBox.setPixel(x, y, brighten(boardBox.pixel(x, y), 1.2));
      else if (m == qRgb(0, 255, 0))
        boardBox.setPixel(x, y, brighten(boardBox.pixel(x, y), 1.1));
    }
}

}  // namespace quarn::ui::reference
