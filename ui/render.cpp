// The board on screen. Every per-pixel rule here works on scanlines; the
// tests keep a literal pixel-by-pixel version of each rule beside it.
#include "ui/render.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

namespace quarn::ui {

const std::array<QPoint, 24> kPointCells{{
    {58, 368}, {110, 22}, {494, 22}, {546, 368}, {302, 22}, {302, 368}, {90, 172}, {514, 172},
    {154, 172}, {450, 172}, {168, 65}, {146, 306}, {436, 65}, {458, 306}, {302, 65}, {302, 306},
    {302, 108}, {302, 248}, {226, 108}, {218, 172}, {214, 248}, {378, 108}, {386, 172}, {390, 248},
}};

const std::array<QPoint, 24> kTrailAnchors{{
    {78, 400}, {131, 49}, {525, 49}, {577, 400}, {329, 49}, {329, 400}, {108, 201}, {548, 201},
    {177, 201}, {479, 201}, {189, 89}, {163, 334}, {468, 89}, {493, 334}, {329, 89}, {329, 334},
    {329, 137}, {329, 275}, {248, 137}, {244, 201}, {240, 275}, {408, 137}, {411, 201}, {415, 275},
}};

namespace {

struct DesignRow {
  int design;
  char boardSet, stockSet, stockSetPlain, dragSet;
  QRgb titleText, frameLine, computerLabel;
};

constexpr QRgb kDarkText = 0xFF181818;   // 24, 24, 24
constexpr QRgb kLightText = 0xFFF8F8F2;  // 248, 248, 242
constexpr QRgb kFrame = 0xFF404040;      // 64, 64, 64

constexpr std::array<DesignRow, 10> kDesignTable{{
    {0, 'A', 'P', 'P', 'U', kDarkText, kFrame, 0xFF202020},
    {1, 'A', 'Q', 'Q', 'U', kLightText, 0xFF202020, 0xFFFFFFFF},
    {3, 'A', 'Q', 'Q', 'U', kLightText, kFrame, 0xFFFFFFFF},
    {4, 'B', 'R', 'R', 'T', kLightText, kFrame, 0xFFFFFFFF},
    {5, 'C', 'S', 'S', 'V', kLightText, kFrame, 0xFFFFFFFF},
    {6, 'B', 'T', 'R', 'T', kLightText, kFrame, 0xFFFFFFFF},
    {7, 'A', 'Q', 'Q', 'U', kLightText, kFrame, 0xFFFFFFFF},
    {8, 'A', 'Q', 'Q', 'U', kLightText, kFrame, 0xFFFFFFFF},
    {9, 'A', 'P', 'P', 'U', kDarkText, kFrame, 0xFFFFFFFF},
    {10, 'A', 'P', 'P', 'U', kLightText, kFrame, 0xFFFFFFFF},
}};

const DesignRow& rowOf(int design) {
  for (const DesignRow& r : kDesignTable)
    if (r.design == design) return r;
  return kDesignTable[2];  // design 3, the default
}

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

// A picture in the given size and format; a missing or odd-sized file is
// padded with black so the drawing code never reads outside a picture.
QImage normalised(const QImage& img, int w, int h) {
  QImage out(w, h, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (img.isNull()) return out;
  QImage src = img.convertToFormat(QImage::Format_RGB32);
  const int cw = std::min(w, src.width()), ch = std::min(h, src.height());
  for (int y = 0; y < ch; ++y) std::copy_n(row(std::as_const(src), y), cw, row(out, y));
  return out;
}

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

void drawStock(QImage& column, const QImage& columnBackground, const QImage& canvas, int canvasLeft,
               const QImage& piece, bool plain, int pieces, int emptySlot, int* painted) {
  column = columnBackground.copy();
  int y = 15;
  const QRgb key = row(piece, 0)[0];  // the colour at (5, y) right after painting
  const Tables& t = tables();
  for (int k = 0; k < pieces; ++k, y += 50) {
    if (k == emptySlot) continue;
    ++*painted;
    for (int py = 0; py < kStockPieceSize && y + py < column.height(); ++py) {
      const QRgb* src = row(piece, py);
      QRgb* dst = row(column, y + py) + 5;
      if (plain) {
        std::copy_n(src, kStockPieceSize, dst);
        continue;
      }
      const QRgb* behind = row(canvas, kColumnTop + y + py) + canvasLeft + 5;
      for (int px = 0; px < kStockPieceSize; ++px) dst[px] = src[px] == key ? mapParts(behind[px], t.div11) : src[px];
    }
  }
}

}  // namespace

WindowImages::WindowImages() {
  for (QImage* img : {&canvas, &boardBox, &leftColumnBackground, &rightColumnBackground, &leftColumn, &rightColumn,
                      &titleBar, &statusBar, &work, &mask})
    img->fill(Qt::black);
  for (auto* cache : {&Cache_S, &Cache_W})
    for (QImage& img : *cache) {
      img = QImage(kCellWidth, kCellHeight, QImage::Format_RGB32);
      img.fill(Qt::black);
    }
}

bool isDesign(int design) { return std::find(kDesigns.begin(), kDesigns.end(), design) != kDesigns.end(); }

DesignColours designColours(int design, bool plain) {
  const DesignRow& r = rowOf(design);
  DesignColours c;
  c.titleText = QColor::fromRgb(r.titleText);
  c.frameLine = QColor::fromRgb(r.frameLine);
  c.computerLabel = QColor::fromRgb(r.computerLabel);
  c.boardSet = r.boardSet;
  c.stockSet = plain ? r.stockSetPlain : r.stockSet;
  c.dragSet = r.dragSet;
  return c;
}

bool loadDesignPictures(const QString& assetsDir, int design, bool plain, DesignPictures& out,
                        QString* missingFile) {
  const DesignColours c = designColours(design, plain);
  const int d = rowOf(design).design;
  bool ok = true;
  auto load = [&](const QString& relative, int w, int h) {
    const QString path = assetsDir + QLatin1Char('/') + relative;
    QImage img(path);
    if (img.isNull()) {
      if (ok && missingFile) *missingFile = QFileInfo(path).absoluteFilePath();
      ok = false;
    }
    return normalised(img, w, h);
  };
  const QString designDir = QStringLiteral("design%1/").arg(d);
  auto pieces = [](char set, const char* colour) {
    return QStringLiteral("pieces/%1_%2.png").arg(QLatin1Char(set)).arg(QLatin1String(colour));
  };
  out.design = d;
  out.background = load(designDir + QStringLiteral("background.png"), kBackgroundWidth, kBackgroundHeight);
  out.bar = load(designDir + QStringLiteral("bar.png"), kBackgroundWidth, kBarStripHeight);
  out.boardBlack = load(pieces(c.boardSet, "black"), kBoardPieceWidth, kBoardPieceHeight);
  out.boardWhite = load(pieces(c.boardSet, "white"), kBoardPieceWidth, kBoardPieceHeight);
  out.stockBlack = load(pieces(c.stockSet, "black"), kStockPieceSize, kStockPieceSize);
  out.stockWhite = load(pieces(c.stockSet, "white"), kStockPieceSize, kStockPieceSize);
  out.dragBlack = load(pieces(c.dragSet, "black"), kStockPieceSize, kStockPieceSize);
  out.dragWhite = load(pieces(c.dragSet, "white"), kStockPieceSize, kStockPieceSize);
  return ok;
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
  blit(p.background, 0, 0, w.canvas, w.canvas.width() / 2 - kBackgroundWidth / 2, kTitleContainerHeight,
       kBackgroundWidth, kBackgroundHeight);
}

void restoreBoardBox(WindowImages& w) {
  blit(w.canvas, kBoardBoxLeft, kBoardBoxTop, w.boardBox, 0, 0, kBoardBoxWidth, kBoardBoxHeight);
}

void paintBackgroundOver(WindowImages& w, int point, int width, int height) {
  if (point < 0 || point >= 24) return;
  const QPoint c = kPointCells[point];
  blit(w.canvas, kBoardBoxLeft + c.x(), kBoardBoxTop + c.y(), w.boardBox, c.x(), c.y(), width, height);
}

void renderColumns(WindowImages& w, const DesignPictures& p, const RenderFlags& f) {
  if (f.plain) {
    w.columnFlat = QColor::fromRgb(row(p.stockWhite, 1)[1]);
    w.leftColumnBackground.fill(w.columnFlat);
    w.rightColumnBackground.fill(w.columnFlat);
  } else {
    w.columnFlat = QColor();
    const Tables& t = tables();
    for (int y = 0; y < kColumnHeight; ++y) {
      const QRgb* src = row(std::as_const(w.canvas), kColumnTop + y);
      QRgb* left = row(w.leftColumnBackground, y);
      QRgb* right = row(w.rightColumnBackground, y);
      for (int x = 0; x < kColumnWidth; ++x) {
        left[x] = mapParts(src[x], t.div11);
        right[x] = mapParts(src[kRightColumnLeft + x], t.div11);
      }
    }
  }
  w.leftColumn = w.leftColumnBackground.copy();
  w.rightColumn = w.rightColumnBackground.copy();
}

void drawHumanStock(WindowImages& w, const DesignPictures& p, const RenderFlags& f, int color, int pieces,
                    int emptySlot) {
  int painted = 0;
  drawStock(w.leftColumn, w.leftColumnBackground, w.canvas, 0, stockPieceFor(p, color, kHuman), f.plain, pieces,
            emptySlot, &painted);
}

void drawComputerStock(WindowImages& w, const DesignPictures& p, RenderFlags& f, int color, int pieces) {
  int painted = 0;
  drawStock(w.rightColumn, w.rightColumnBackground, w.canvas, kRightColumnLeft, stockPieceFor(p, color, kComputer),
            f.plain, pieces, -1, &painted);
  if (painted > 0) f.StockDrawnColor = color;
}

PassResult RenderPass(WindowImages& w, const DesignPictures& p, RenderFlags& f, GameState& s, int color,
                      bool dragTimerRunning) {
  if (f.SkipNextRender) {
    f.SkipNextRender = 0;
    return PassResult::Skipped;
  }
  paintBackground(w, p);
  restoreBoardBox(w);
  UpdateBoard(w, f, s, dragTimerRunning);
  if (f.LayoutFrozen) return PassResult::BoardOnly;
  if (s.QuitEarly) {
    s.QuitEarly = 0;
    return PassResult::BoardOnly;
  }
  renderColumns(w, p, f);
  drawHumanStock(w, p, f, color, kPiecesPerSide - s.HumanPlaced);
  drawComputerStock(w, p, f, color, kPiecesPerSide - s.ComputerPlaced);
  return PassResult::Full;
}

void RenderBoardCache(WindowImages& w, const DesignPictures& p, int color) {
  // The rows the shadow scan visits; inside columns 6..39 the rows 5..35 are left out.
  static constexpr int kOuterRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 29, 30, 31,
                                       32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
  static constexpr int kInnerRows[] = {0, 1, 2, 3, 4, 20, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
  const bool fourPixelFix = p.design >= 3 && p.design <= 6;
  for (PointValue side : {kHuman, kComputer}) {
    restoreBoardBox(w);
    const QImage& piece = boardPieceFor(p, color, side);
    auto& cache = side == kHuman ? w.Cache_S : w.Cache_W;
    for (int i = 0; i < 24; ++i) {
      QImage& work = w.work;
      for (int y = 0; y < kBoardPieceHeight; ++y) std::copy_n(row(piece, y), kBoardPieceWidth, row(work, y));
      if (fourPixelFix) {
        QRgb* r40 = row(work, 40);
        std::fill(r40 + 21, r40 + 24, r40[20]);
      }
      const QRgb pieceKey = row(work, 0)[0];
      const QRgb shadowKey = row(work, 40)[0];
      for (int y = kBoardPieceHeight; y < kCellHeight; ++y) std::fill_n(row(work, y), kCellWidth, shadowKey);

      std::array<QRgb*, kCellHeight> rows;
      std::array<const QRgb*, kCellHeight> behind;
      const QPoint cell = kPointCells[i];
      for (int y = 0; y < kCellHeight; ++y) {
        rows[y] = row(work, y);
        behind[y] = row(std::as_const(w.boardBox), cell.y() + y) + cell.x();
      }
      for (int x = 0; x < kCellWidth; ++x) {
        int shadow = 0;
        const bool inner = x >= 6 && x <= 39;
        const int* ys = inner ? kInnerRows : kOuterRows;
        const int count = inner ? int(std::size(kInnerRows)) : int(std::size(kOuterRows));
        for (int k = 0; k < count; ++k) {
          const int y = ys[k];
          QRgb& px = rows[y][x];
          if (y == 20 && px != shadowKey) {
            shadow = 40;
            continue;
          }
          const QRgb key = y < 20 ? pieceKey : shadowKey;
          if (px == key) {
            px = subtractShade(behind[y][x], shadow);
            if (shadow > 0) shadow -= 8;
          }
        }
      }
      cache[i] = work.copy();
    }
  }
}

void UpdateBoard(WindowImages& w, RenderFlags&, GameState& s, bool dragTimerRunning) {
  for (int i = 0; i < 24; ++i) {
    if (i == s.AnimFromPoint || (i == s.DragFromPoint && dragTimerRunning)) continue;
    const PointValue v = s.Board[i];
    if (v != kHuman && v != kComputer) continue;
    const QImage& pic = v == kHuman ? w.Cache_S[i] : w.Cache_W[i];
    blit(pic, 0, 0, w.boardBox, kPointCells[i].x(), kPointCells[i].y(), kCellWidth, kCellHeight);
  }
  s.AnimFromPoint = kNone;
}

void renderGUI(WindowImages& w, const DesignPictures& p) {
  // The strip is stretched two pixels wider than it is.
  const int srcWidth = p.bar.width(), destWidth = srcWidth + 2;
  auto paintBar = [&](QImage& bar, int sourceTop) {
    for (int y = 0; y < bar.height(); ++y) {
      QRgb* dst = row(bar, y);
      const int sy = sourceTop + y;
      if (sy >= p.bar.height()) continue;  // outside the strip nothing is painted
      const QRgb* src = row(p.bar, sy);
      for (int x = 0; x < std::min(bar.width(), destWidth); ++x) dst[x] = src[x * srcWidth / destWidth];
    }
  };
  paintBar(w.titleBar, 18);
  paintBar(w.statusBar, 0);
  const Tables& t = tables();
  auto darkEdge = [&](QImage& bar, int y) {
    QRgb* edge = row(bar, y);
    for (int x = 0; x < bar.width(); ++x) edge[x] = mapParts(edge[x], t.div175);
  };
  darkEdge(w.titleBar, kTitleBarHeight - 1);
  darkEdge(w.statusBar, 0);
  w.overlayColour = QColor::fromRgb(row(std::as_const(w.titleBar), 15)[450]);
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
  const QPoint a = kTrailAnchors[from], b = kTrailAnchors[to];
  const QPoint greenFrom = a - QPoint(3, 3), greenTo = b - QPoint(3, 3);
  const QPoint redFrom = a - QPoint(2, 2), redTo = b - QPoint(2, 2);
  // The mask is black between calls: each call paints its two strokes, reads
  // them back and clears exactly the pixels it found, so no call has to clear
  // the whole canvas.
  {
    QPainter painter(&w.mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 255, 0), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(greenFrom, greenTo);
    painter.setPen(QPen(QColor(255, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(redFrom, redTo);
  }
  // The brightening is applied inside the board rectangle only; the strokes
  // between any two anchors lie inside it.
  constexpr int kLeft = 63, kRight = 594, kTop = 32, kBottom = 415;
  constexpr int kReach = 4;  // the pen's half width, with a pixel and more to spare
  const int y0 = std::max(kTop, std::min(greenFrom.y(), greenTo.y()) - kReach);
  const int y1 = std::min(kBottom, std::max(redFrom.y(), redTo.y()) + kReach);
  const Tables& t = tables();
  constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlack = 0xFF000000;
  for (int y = y0; y <= y1; ++y) {
    int lo = kMaskWidth, hi = -1;
    widenToStroke(greenFrom, greenTo, y, kReach, lo, hi);
    widenToStroke(redFrom, redTo, y, kReach, lo, hi);
    lo = std::max(lo, kLeft);
    hi = std::min(hi, kRight);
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

QColor inactiveSymColour(const WindowImages& w, int design) {
  const QRgb c = design == 5 ? row(w.titleBar, 30)[410] : row(w.titleBar, 15)[450];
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
  painter.drawEllipse(kPointCells[point] + QPoint(20, 20), 35, 35);
  painter.restore();
}

}  // namespace quarn::ui
