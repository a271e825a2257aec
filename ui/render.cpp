// The board on screen. Every per-pixel rule here works on scanlines; the
// tests keep a literal pixel-by-pixel version of each rule beside it.
#include "ui/render.h"

#include "game/game_state.h"

#include <QPainter>

#include <algorithm>
#include <vector>


namespace quarn::ui {

namespace {

// Colour arithmetic on one part, as tables.
struct Tables {
  std::array<quint8, 256> div11{};    // v / 1.1 rounded (no ties exist for integers)
  std::array<quint8, 256> div175{};   // v / 1.75 rounded (no ties either)
  std::array<quint8, 256> mul12{};    // v * 1.2 truncated, capped at 255
  std::array<quint8, 256> mul11{};    // v * 1.1 truncated, capped at 255
  Tables() {
    for (int v = 0; v < 256; ++v) {
      div11[v] = static_cast<quint8>((20 * v + 11) / 22);
      div175[v] = static_cast<quint8>((8 * v + 7) / 14);
      mul12[v] = static_cast<quint8>(std::min(255, v * 12 / 10));
      mul11[v] = static_cast<quint8>(std::min(255, v * 11 / 10));
    }
  }
};
const Tables& tables() {
  static const Tables t;
  return t;
}

inline QRgb mapParts(QRgb c, const std::array<quint8, 256>& t) {
  return 0xFF000000u | (QRgb(t[qRed(c)]) << 16) | (QRgb(t[qGreen(c)]) << 8) | QRgb(t[qBlue(c)]);
}

inline QRgb* row(QImage& img, int y) { return reinterpret_cast<QRgb*>(img.scanLine(y)); }
inline const QRgb* row(const QImage& img, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); }

// Copies a rectangle of src at (sx, sy) into dst at (dx, dy), clipped to both.
void blit(const QImage& src, int sx, int sy, QImage& dst, int dx, int dy, int w, int h) {
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, src.width() - sx, dst.width() - dx});
  h = std::min({h, src.height() - sy, dst.height() - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) std::copy_n(row(src, sy + y) + sx, w, row(dst, dy + y) + dx);
}

// One stock column at scale s: canvasLeft is the column's logical left edge on the canvas.
void drawStock(QImage& column, const QImage& columnBackground, const QImage& canvas, int canvasLeft,
               const QImage& piece, bool plain, int pieces, int emptySlot, int s) {
  column = columnBackground.copy();
  const int size = kStockPieceSize * s, left = 5 * s;
  int y = 15 * s;
  const QRgb key = row(piece, 0)[0];  // the colour at (5, y) right after painting
  const Tables& t = tables();
  for (int k = 0; k < pieces; ++k, y += 50 * s) {
    if (k == emptySlot) continue;
    for (int py = 0; py < size && y + py < column.height(); ++py) {
      const QRgb* src = row(piece, py);
      QRgb* dst = row(column, y + py) + left;
      if (plain) {
        std::copy_n(src, size, dst);
        continue;
      }
      const QRgb* behind = row(canvas, kColumnTop * s + y + py) + canvasLeft * s + left;
      for (int px = 0; px < size; ++px) dst[px] = src[px] == key ? mapParts(behind[px], t.div11) : src[px];
    }
  }
}

// The title bar's strip stretched two logical pixels wider, from source row sourceTop.
void paintBar(QImage& bar, const QImage& strip, int sourceTop, int s) {
  const int srcWidth = strip.width(), destWidth = srcWidth + 2 * s;
  for (int y = 0; y < bar.height(); ++y) {
    QRgb* dst = row(bar, y);
    const int sy = sourceTop * s + y;
    if (sy >= strip.height()) continue;  // outside the strip nothing is painted
    const QRgb* src = row(strip, sy);
    for (int x = 0; x < std::min(bar.width(), destWidth); ++x) dst[x] = src[x * srcWidth / destWidth];
  }
}

// A bar's dark edge: one logical row, that is s rows of device pixels.
void darkEdge(QImage& bar, int logicalRow, int s) {
  const Tables& t = tables();
  for (int y = logicalRow * s; y < (logicalRow + 1) * s; ++y) {
    QRgb* edge = row(bar, y);
    for (int x = 0; x < bar.width(); ++x) edge[x] = mapParts(edge[x], t.div175);
  }
}

}  // namespace

int imageScaleFor(qreal devicePixelRatio) { return devicePixelRatio > 1.0 ? 2 : 1; }

QImage uncoveredImage(int width, int height, int scale) {
  // Plain memory, its pages faulting in as the pixels are first written.
  // Two ways to make that faster were measured on a virtual machine and made
  // start-up slower instead: mapping the pages ahead in one call
  // (MADV_POPULATE_WRITE) holds the process's memory-map lock while the
  // kernel clears them, about 20 ms for the 2x canvas, and the main thread,
  // loading Qt's libraries meanwhile, waited for it in every mmap; 2 MB pages
  // (MADV_HUGEPAGE) come from memory the machine has not touched yet, which
  // the host must first supply: the 2x frame came 30 ms later.
  QImage img(width * scale, height * scale, QImage::Format_RGB32);
  img.setDevicePixelRatio(scale);
  return img;
}

QImage scaledImage(int width, int height, int scale) {
  QImage img = uncoveredImage(width, height, scale);
  img.fill(Qt::black);
  return img;
}

WindowImages::WindowImages(int s, Start start) : scale(s) {
  if (start == Start::Unmade) return;
  const bool black = start == Start::Black;
  const auto make = [black](int width, int height, int scale) {
    return black ? scaledImage(width, height, scale) : uncoveredImage(width, height, scale);
  };
  canvas = make(kWindowWidth, kWindowHeight, s);
  if (!black) {
    // The background covers the rows from the title bar container's bottom;
    // the rows above and below it start black, as in a black canvas.
    const int top = kTitleContainerHeight * s, bottom = (kTitleContainerHeight + kBackgroundHeight) * s;
    for (int y = 0; y < top; ++y) std::fill_n(row(canvas, y), canvas.width(), qRgb(0, 0, 0));
    for (int y = bottom; y < canvas.height(); ++y) std::fill_n(row(canvas, y), canvas.width(), qRgb(0, 0, 0));
  }
  boardBox = make(kBoardBoxWidth, kBoardBoxHeight, s);
  leftColumnBackground = make(kColumnWidth, kColumnHeight, s);
  rightColumnBackground = make(kColumnWidth, kColumnHeight, s);
  leftColumn = make(kColumnWidth, kColumnHeight, s);
  rightColumn = make(kColumnWidth, kColumnHeight, s);
  titleBar = make(kTitleBarWidth, kTitleBarHeight, s);
  statusBar = make(kStatusBarWidth, kStatusBarHeight, s);
  if (s != 1) titleBarAt1x = make(kTitleBarWidth, kTitleBarHeight, 1);
  // work, mask and the piece cache are made black on first use (RenderBoardCache,
  // DrawMovingLine, UpdateBoard): none of them is in the first frame.
}

QImage& blackOnFirstUse(QImage& image, int width, int height, int scale) {
  if (image.isNull()) image = scaledImage(width, height, scale);
  return image;
}

QRgb darkenBy11(QRgb c) { return mapParts(c, tables().div11); }

QRgb subtractShade(QRgb c, int s) {
  return qRgb(std::max(0, qRed(c) - s), std::max(0, qGreen(c) - s), std::max(0, qBlue(c) - s));
}

// With "Color" 0 the player's pieces are black and the computer's white.
static bool isBlack(int color, PointValue side) { return (side == kHuman) == (color == 0); }

const QImage& boardPieceFor(const DesignPictures& p, int color, PointValue side) {
  return isBlack(color, side) ? p.boardBlack : p.boardWhite;
}
const QImage& stockPieceFor(const DesignPictures& p, int color, PointValue side) {
  return isBlack(color, side) ? p.stockBlack : p.stockWhite;
}
const QImage& dragPieceFor(const DesignPictures& p, int color) { return isBlack(color, kHuman) ? p.dragBlack : p.dragWhite; }

void paintBackground(WindowImages& w, const DesignPictures& p) {
  // Nothing else draws into the canvas: it changes only with the picture.
  if (w.canvasBackground == p.background.cacheKey()) return;
  w.canvasBackground = p.background.cacheKey();
  // A background read inside the canvas's black rows is the canvas: the
  // canvas takes it over, sharing its pixels, with nothing copied (nothing
  // draws into the canvas; were it drawn into, it would copy them first).
  if (!p.framedBackground.isNull() && p.framedBackground.size() == w.canvas.size() &&
      p.framedBackground.devicePixelRatio() == w.canvas.devicePixelRatio()) {
    w.canvas = p.framedBackground;
    return;
  }
  const int s = w.scale;
  blit(p.background, 0, 0, w.canvas, w.canvas.width() / 2 - kBackgroundWidth * s / 2, kTitleContainerHeight * s,
       kBackgroundWidth * s, kBackgroundHeight * s);
}

void restoreBoardBox(WindowImages& w) {
  const int s = w.scale;
  blit(w.canvas, kBoardBoxLeft * s, kBoardBoxTop * s, w.boardBox, 0, 0, kBoardBoxWidth * s, kBoardBoxHeight * s);
}

void paintBackgroundOver(WindowImages& w, int point, int width, int height) {
  if (point < 0 || point >= 24) return;
  const int s = w.scale;
  const QPoint c = cellCorner(point) * s;
  blit(w.canvas, kBoardBoxLeft * s + c.x(), kBoardBoxTop * s + c.y(), w.boardBox, c.x(), c.y(), width * s, height * s);
}

void renderColumns(WindowImages& w, const DesignPictures& p, const RenderFlags& f) {
  const int s = w.scale;
  if (f.plain) {
    // A colour read from a picture: from the scale-1 picture at every scale.
    w.columnFlat = QColor::fromRgb(row(colourSource(p).stockWhite, 1)[1]);
    w.leftColumnBackground.fill(w.columnFlat);
    w.rightColumnBackground.fill(w.columnFlat);
  } else {
    w.columnFlat = QColor();
    const Tables& t = tables();
    for (int y = 0; y < kColumnHeight * s; ++y) {
      const QRgb* src = row(std::as_const(w.canvas), kColumnTop * s + y);
      QRgb* left = row(w.leftColumnBackground, y);
      QRgb* right = row(w.rightColumnBackground, y);
      for (int x = 0; x < kColumnWidth * s; ++x) {
        left[x] = mapParts(src[x], t.div11);
        right[x] = mapParts(src[kRightColumnLeft * s + x], t.div11);
      }
    }
  }
  w.leftColumn = w.leftColumnBackground.copy();
  w.rightColumn = w.rightColumnBackground.copy();
}

void drawHumanStock(WindowImages& w, const DesignPictures& p, const RenderFlags& f, int color, int pieces,
                    int emptySlot) {
  drawStock(w.leftColumn, w.leftColumnBackground, w.canvas, 0, stockPieceFor(p, color, kHuman), f.plain, pieces,
            emptySlot, w.scale);
}

void drawComputerStock(WindowImages& w, const DesignPictures& p, RenderFlags& f, int color, int pieces) {
  drawStock(w.rightColumn, w.rightColumnBackground, w.canvas, kRightColumnLeft, stockPieceFor(p, color, kComputer),
            f.plain, pieces, -1, w.scale);
  if (pieces > 0) f.StockDrawnColor = color;
}

PassResult RenderPass(WindowImages& w, const DesignPictures& p, RenderFlags& f, const GameState& s, int color,
                      bool dragTimerRunning) {
  if (f.SkipNextRender) {
    f.SkipNextRender = 0;
    return PassResult::Skipped;
  }
  paintBackground(w, p);
  restoreBoardBox(w);
  UpdateBoard(w, s, dragTimerRunning);
  if (f.LayoutFrozen || s.QuitEarly) return PassResult::BoardOnly;
  renderColumns(w, p, f);
  drawHumanStock(w, p, f, color, kPiecesPerSide - s.pos().HumanPlaced);
  drawComputerStock(w, p, f, color, kPiecesPerSide - s.pos().ComputerPlaced);
  return PassResult::Full;
}

void RenderBoardCache(WindowImages& w, const DesignPictures& p, int color) {
  const int s = w.scale;
  const int cellWidth = kCellWidth * s, cellHeight = kCellHeight * s;
  const int pieceWidth = kBoardPieceWidth * s, pieceHeight = kBoardPieceHeight * s;
  const int markerRow = 20 * s;  // the row that starts a column's shadow
  // The rows the shadow scan visits: 0..11, 20 and 29..46, and inside the
  // columns 6..39 only 0..4, 20 and 36..46 (logical rows, each s device rows).
  std::vector<int> outerRows, innerRows;
  for (int y = 0; y < cellHeight; ++y) {
    if (y < 12 * s || y == markerRow || y >= 29 * s) outerRows.push_back(y);
    if (y < 5 * s || y == markerRow || y >= 36 * s) innerRows.push_back(y);
  }
  // The shadow fades over five logical pixels below the piece: 8 levels a
  // pixel at scale 1, 8 / s a device pixel at scale s, so it has the same
  // length on screen.
  const int fade = 8 / s;
  const bool fourPixelFix = p.design >= 3 && p.design <= 6;
  std::vector<QRgb*> rows(cellHeight);
  std::vector<const QRgb*> behind(cellHeight);
  for (PointValue side : {kHuman, kComputer}) {
    restoreBoardBox(w);
    const QImage& piece = boardPieceFor(p, color, side);
    auto& cache = side == kHuman ? w.Cache_S : w.Cache_W;
    for (int i = 0; i < 24; ++i) {
      QImage& work = blackOnFirstUse(w.work, kCellWidth, kCellHeight, s);
      for (int y = 0; y < pieceHeight; ++y) std::copy_n(row(piece, y), pieceWidth, row(work, y));
      if (fourPixelFix) {
        // Pixels 20..23 of the piece's last row (40) take the colour of pixel
        // 20. At scale s, on each of row 40's s device rows, the run of device
        // pixels [20 s, 24 s) takes the colour of its first pixel.
        for (int y = 40 * s; y < 41 * s; ++y) {
          QRgb* r40 = row(work, y);
          std::fill(r40 + 20 * s + 1, r40 + 24 * s, r40[20 * s]);
        }
      }
      const QRgb pieceKey = row(work, 0)[0];
      const QRgb shadowKey = row(work, 40 * s)[0];
      for (int y = pieceHeight; y < cellHeight; ++y) std::fill_n(row(work, y), cellWidth, shadowKey);

      const QPoint cell = cellCorner(i) * s;
      for (int y = 0; y < cellHeight; ++y) {
        rows[y] = row(work, y);
        behind[y] = row(std::as_const(w.boardBox), cell.y() + y) + cell.x();
      }
      for (int x = 0; x < cellWidth; ++x) {
        int shadow = 0;
        const bool inner = x >= 6 * s && x < 40 * s;
        for (const int y : inner ? innerRows : outerRows) {
          QRgb& px = rows[y][x];
          if (y == markerRow && px != shadowKey) {
            shadow = 40;
            continue;
          }
          const QRgb key = y < markerRow ? pieceKey : shadowKey;
          if (px == key) {
            px = subtractShade(behind[y][x], shadow);
            if (shadow > 0) shadow -= fade;
          }
        }
      }
      cache[i] = work.copy();
    }
  }
}

void UpdateBoard(WindowImages& w, const GameState& s, bool dragTimerRunning) {
  for (int i = 0; i < 24; ++i) {
    if (i == s.AnimFromPoint || (i == s.DragFromPoint && dragTimerRunning)) continue;
    const PointValue v = s.pos().Board[i];
    if (v != kHuman && v != kComputer) continue;
    QImage& pic = blackOnFirstUse(v == kHuman ? w.Cache_S[i] : w.Cache_W[i], kCellWidth, kCellHeight, w.scale);
    const QPoint cell = cellCorner(i) * w.scale;
    blit(pic, 0, 0, w.boardBox, cell.x(), cell.y(), pic.width(), pic.height());
  }
}

void renderGUI(WindowImages& w, const DesignPictures& p) {
  const int s = w.scale;
  paintBar(w.titleBar, p.bar, 18, s);
  paintBar(w.statusBar, p.bar, 0, s);
  darkEdge(w.titleBar, kTitleBarHeight - 1, s);
  darkEdge(w.statusBar, 0, s);
  // The colours read from the title bar come from it as it is at scale 1.
  if (s != 1) {
    paintBar(w.titleBarAt1x, colourSource(p).bar, 18, 1);
    darkEdge(w.titleBarAt1x, kTitleBarHeight - 1, 1);
  }
  w.overlayColour = QColor::fromRgb(row(titleBarColours(w), 15)[450]);
}

// The columns of row y that a stroke of the given half width along p..q can
// cover, widened to [lo, hi]: the part of the segment within reach of the row,
// plus the reach on either side and a pixel for the rasteriser's rounding.
static void widenToStroke(QPoint p, QPoint q, int y, int reach, int& lo, int& hi) {
  if (p.y() > q.y()) std::swap(p, q);
  const int ya = std::max(p.y(), y - reach), yb = std::min(q.y(), y + reach);
  if (ya > yb) return;
  int xa = p.x(), xb = q.x();
  if (p.y() != q.y()) {
    const int dy = q.y() - p.y(), dx = q.x() - p.x();
    xa = p.x() + (ya - p.y()) * dx / dy;
    xb = p.x() + (yb - p.y()) * dx / dy;
  }
  lo = std::min(lo, std::min(xa, xb) - reach - 1);
  hi = std::max(hi, std::max(xa, xb) + reach + 1);
}

void DrawMovingLine(WindowImages& w, bool plain, int from, int to) {
  if (from < 0 || from >= 24 || to < 0 || to >= 24) return;
  // The mask only guides the brightening, which plain mode leaves out.
  if (plain) return;
  const QPoint a = trailAnchor(from), b = trailAnchor(to);
  const QPoint greenFrom = a - QPoint(3, 3), greenTo = b - QPoint(3, 3);
  const QPoint redFrom = a - QPoint(2, 2), redTo = b - QPoint(2, 2);
  // The mask is black between calls: each call paints its two strokes, reads
  // them back and clears exactly the pixels it found, so no call has to clear
  // the whole canvas. The painter works in logical pixels; at scale s the
  // mask's device pixel ratio makes the strokes s times as wide and long.
  {
    QPainter painter(&blackOnFirstUse(w.mask, kMaskWidth, kMaskHeight, w.scale));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 255, 0), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(greenFrom, greenTo);
    painter.setPen(QPen(QColor(255, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(redFrom, redTo);
  }
  // The brightening is applied inside the board rectangle only (logical
  // pixels 63..594 x 32..415); the strokes between any two anchors lie inside it.
  const int s = w.scale;
  const int left = 63 * s, right = 595 * s - 1, top = 32 * s, bottom = 416 * s - 1;
  const int reach = 4 * s;  // the pen's half width, with a pixel and more to spare
  const QPoint gFrom = greenFrom * s, gTo = greenTo * s, rFrom = redFrom * s, rTo = redTo * s;
  const int y0 = std::max(top, std::min(gFrom.y(), gTo.y()) - reach);
  const int y1 = std::min(bottom, std::max(rFrom.y(), rTo.y()) + reach);
  const Tables& t = tables();
  constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlack = 0xFF000000;
  for (int y = y0; y <= y1; ++y) {
    int lo = w.mask.width(), hi = -1;
    widenToStroke(gFrom, gTo, y, reach, lo, hi);
    widenToStroke(rFrom, rTo, y, reach, lo, hi);
    lo = std::max(lo, left);
    hi = std::min(hi, right);
    QRgb* m = row(w.mask, y);
    QRgb* px = row(w.boardBox, y);
    for (int x = lo; x <= hi; ++x) {
      const QRgb c = m[x];
      if (c == kBlack) continue;
      if (c == kRed)
        px[x] = mapParts(px[x], t.mul12);
      else if (c == kGreen)
        px[x] = mapParts(px[x], t.mul11);
      m[x] = kBlack;
    }
  }
}

const QImage& titleBarColours(const WindowImages& w) { return w.scale == 1 ? w.titleBar : w.titleBarAt1x; }

QColor inactiveSymColour(const WindowImages& w, int design) {
  const QImage& bar = titleBarColours(w);
  const QRgb c = design == 5 ? row(bar, 30)[410] : row(bar, 15)[450];
  const bool dark = design == 0 || design == 9;
  auto part = [&](int v) { return dark ? v * 67 / 100 : v * 3 / 4; };
  return QColor(part(qRed(c)), part(qGreen(c)), part(qBlue(c)));
}

void drawPointRing(QPainter& painter, int point) {
  if (point < 0 || point >= 24) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(64, 208, 64), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(cellCorner(point) + QPoint(20, 20), 35, 35);
  painter.restore();
}

void drawFocusRing(QPainter& painter, int point) {
  if (point < 0 || point >= 24) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(kFocusRingColour, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(cellCorner(point) + QPoint(20, 20), kFocusRingRadius, kFocusRingRadius);
  painter.restore();
}

}  // namespace quarn::ui
