/*
 * Composes a 950 x 670 window picture for each design from the PNG files in the assets folder,
 * saves it at full size and gathers reduced copies on one sheet. windowOf lays the bars and the
 * background first, then darkens edges and side columns, then adds stocks, board pieces and texts;
 * each step builds on the pixels the earlier ones left. standing blends a board piece with a copy
 * of the still empty board, so pieces do not influence one another. Pixels are reached as rows of
 * QRgb, which needs 32-bit images, hence the conversions to Format_RGB32.
 */
#include "sheet.h"

#include <cstdio>

#include <QPainter>

#include "designs.h"
#include "paint_kit.h"

namespace quarn::art {
namespace {

struct Cell {
  int x, y;
};
// Top left corners relative to the board area, which starts at (151, 101) in the window: entry 0
// puts its piece at (209, 469).
const Cell kCells[24] = {
    {58, 368},  {110, 22},  {494, 22},  {546, 368}, {302, 22},  {302, 368}, {90, 172},  {514, 172},
    {154, 172}, {450, 172}, {168, 65},  {146, 306}, {436, 65},  {458, 306}, {302, 65},  {302, 306},
    {302, 108}, {302, 248}, {226, 108}, {218, 172}, {214, 248}, {378, 108}, {386, 172}, {390, 248},
};

struct Sets {
  char board, stock;
};
// Designs without a case of their own, such as 1 or 7, share board set A and stock set Q.
Sets setsOf(int design) {
  switch (design) {
    case 0: case 9: case 10: return {'A', 'P'};
    case 4: return {'B', 'R'};
    case 5: return {'C', 'S'};
    case 6: return {'B', 'T'};
    default: return {'A', 'Q'};
  }
}

QRgb* line(QImage& img, int y) { return reinterpret_cast<QRgb*>(img.scanLine(y)); }

// A board piece standing on the board with the cut-out and shadow of the
// piece cache: only the rim of the picture is looked at.
QImage standing(const QImage& piece, const QImage& board, Cell cell) {
  QImage work(45, 47, QImage::Format_RGB32);
  // The temporary painter ends with this statement, so the pixels can be read directly afterwards.
  QPainter(&work).drawImage(0, 0, piece);
  // Both keys come from the left edge of the picture itself: the corner must be plain key, and row
  // 40 must start with the shadow key.
  const QRgb key = line(work, 0)[0], shadowKey = line(work, 40)[0];
  for (int y = 41; y < 47; ++y)
    for (int x = 0; x < 45; ++x) line(work, y)[x] = shadowKey;
  for (int x = 0; x < 45; ++x) {
    // Works down one column at a time, because the shadow depends on what the same column held at
    // row 20.
    int shadow = 0;
    for (int y = 0; y < 47; ++y) {
      // Visits rows 0 to 11, 20 and 29 to 46 only. Key pixels in the skipped rows, or in the inner
      // block tested below, would stay visible.
      if (y == 12) y = 20;
      if (y == 21) y = 29;
      if (y != 20 && x >= 6 && x <= 39 && y >= 5 && y <= 35) continue;
      const QRgb bg = reinterpret_cast<const QRgb*>(board.constScanLine(cell.y + y))[cell.x + x];
      QRgb& px = line(work, y)[x];
      // Row 20 decides whether the column casts a shadow. If the piece covers it, the shadow-key
      // pixels visited further down are darkened by 40, 32, 24, 16 and 8, then not at all: a
      // channel of 200 gives 160, 168, 176, 184, 192, 200.
      if (y == 20 && px != shadowKey) {
        shadow = 40;
        continue;
      }
      const QRgb darker = qRgb(std::max(0, qRed(bg) - shadow), std::max(0, qGreen(bg) - shadow),
                               std::max(0, qBlue(bg) - shadow));
      if ((y < 20 && px == key) || (y >= 20 && px == shadowKey)) {
        px = darker;
        if (shadow > 0) shadow -= 8;
      }
    }
  }
  return work;
}

QImage windowOf(const QDir& assets, int design) {
  const QString folder = QString("design%1/").arg(design);
  const QImage background = QImage(assets.filePath(folder + "background.png")).convertToFormat(QImage::Format_RGB32);
  const QImage bar = QImage(assets.filePath(folder + "bar.png")).convertToFormat(QImage::Format_RGB32);
  const Sets sets = setsOf(design);
  auto piece = [&](char set, bool white) {
    return QImage(assets.filePath(QString("pieces/%1_%2.png").arg(QChar(set)).arg(white ? "white" : "black")))
        .convertToFormat(QImage::Format_RGB32);
  };
  QImage win(950, 670, QImage::Format_RGB32);
  win.fill(design == 1 ? qRgb(32, 32, 32) : qRgb(64, 64, 64));
  QPainter p(&win);
  p.drawImage(QRect(1, 1, 948, 40), bar, QRect(0, 18, 950, 40));
  p.drawImage(QRect(1, 640, 948, 29), bar, QRect(0, 0, 950, 29));
  p.drawImage(0, 41, background);
  p.end();
  // Direct pixel writes start only after the painter has ended. The bar rows that touch the board
  // area, 40 and 640, become edge lines: a channel of 210 drops to 120.
  for (int x = 1; x < 949; ++x) {
    QRgb& t = line(win, 40)[x];
    t = qRgb(qRound(qRed(t) / 1.75), qRound(qGreen(t) / 1.75), qRound(qBlue(t) / 1.75));
    QRgb& s = line(win, 640)[x];
    s = qRgb(qRound(qRed(s) / 1.75), qRound(qGreen(s) / 1.75), qRound(qBlue(s) / 1.75));
  }
  // Darkened side columns with the stocks.
  for (int y = 41; y < 640; ++y)
    for (int x : {0, 895})
      for (int k = 0; k < 55; ++k) {
        QRgb& c = line(win, y)[x + k];
        c = qRgb(qRound(qRed(c) / 1.1), qRound(qGreen(c) / 1.1), qRound(qBlue(c) / 1.1));
      }
  const QImage stockBlack = piece(sets.stock, false), stockWhite = piece(sets.stock, true);
  for (int i = 0; i < 6; ++i)
    for (int side = 0; side < 2; ++side) {
      const QImage& s = side == 0 ? stockBlack : stockWhite;
      const int left = side == 0 ? 5 : 900, top = 41 + 15 + 50 * i;
      // The top left pixel names the transparent colour, so a piece pixel of exactly that colour
      // vanishes too. The loops read 45 x 45 pixels, which the stock pictures must provide.
      const QRgb key = reinterpret_cast<const QRgb*>(s.constScanLine(0))[0];
      for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) {
          const QRgb c = reinterpret_cast<const QRgb*>(s.constScanLine(y))[x];
          if (c != key) line(win, top + y)[left + x] = c;
        }
    }
  // A position with pieces of both colours.
  QImage board = win.copy(151, 101, 647, 443);
  const QImage boardBlack = piece(sets.board, false), boardWhite = piece(sets.board, true);
  const int blacks[] = {0, 4, 10, 19, 17}, whites[] = {3, 14, 22, 11, 7};
  QPainter onBoard(&win);
  for (int i : blacks) onBoard.drawImage(151 + kCells[i].x, 101 + kCells[i].y, standing(boardBlack, board, kCells[i]));
  for (int i : whites) onBoard.drawImage(151 + kCells[i].x, 101 + kCells[i].y, standing(boardWhite, board, kCells[i]));
  // The bar texts in the design's colours.
  QFont font;
  font.setFamilies({"DejaVu Sans"});
  font.setPixelSize(15);
  onBoard.setFont(font);
  onBoard.setPen(design == 0 || design == 9 ? QColor(24, 24, 24) : QColor(248, 248, 242));
  onBoard.drawText(454, 7 + 15, "Quarn");
  // The painter holds its own copy of the font, so the new size counts only after setFont is
  // called again.
  font.setPixelSize(11);
  onBoard.setFont(font);
  onBoard.drawText(9, 648 + 11, "0:42");
  onBoard.drawText(49, 648 + 11, "It\u00b4s your turn, you must set a piece.");
  return win;
}

}  // namespace

bool writeReviewSheet(const QDir& assets, const QDir& out) {
  QDir().mkpath(out.absolutePath());
  QImage sheet(5 * 320 + 10, 2 * 226 + 10 + 140, QImage::Format_RGB32);
  sheet.fill(qRgb(40, 40, 40));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  int i = 0;
  for (const Design& d : designs()) {
    const QImage win = windowOf(assets, d.number);
    // A failed save ends the run at once; previews already written stay in the folder and no sheet
    // is made.
    if (!win.save(out.filePath(QString("preview%1.png").arg(d.number)))) return false;
    // Five designs to a row, each at about a third of its size: i = 7 lands in column 2, row 1, at
    // (645, 231). Two rows hold ten designs before the strip of pieces begins.
    p.drawImage(QRect(5 + (i % 5) * 320, 5 + (i / 5) * 226, 317, 223), win);
    ++i;
  }
  // Every piece picture at twice its size.
  int x = 5;
  for (const char set : {'A', 'B', 'C', 'P', 'Q', 'R', 'S', 'T', 'U', 'V'}) {
    for (const char* colour : {"black", "white"}) {
      const QImage piece(assets.filePath(QString("pieces/%1_%2.png").arg(QChar(set)).arg(colour)));
      p.drawImage(QRect(x, 2 * 226 + 15, piece.width() * 2 / 1, piece.height() * 2), piece);
      x += 80;
    }
  }
  p.end();
  return sheet.save(out.filePath("sheet.png"));
}

}  // namespace quarn::art
