// How the pictures read in the window, measured on what quarn-render shows
// for every design: lines that stand out of the board's texture, pieces
// whose outline stands off the board or column behind them, a move trail
// that shows, a granite slab whose grain shrinks toward the far edge, and
// stock columns without seams.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "tests/qt/program_folder.h"
#include "tests/qt/qt_test_app.h"
#include "ui/render.h"

namespace quarn::ui {
namespace {


double luma(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }

// CIELAB lightness of an sRGB colour.
double lightness(QRgb c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
  return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

// The window as quarn-render draws it, once per set of arguments.
class ArtQuality : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    if (!haveRenderer()) GTEST_SKIP() << "quarn-render or the pictures are not built";
  }

  static QImage shot(int design, const QStringList& more) {
    static QTemporaryDir dir;
    static std::map<QString, QImage> shots;
    const QStringList args = QStringList{"--design", QString::number(design)} + more;
    const QString key = args.join(' ');
    auto it = shots.find(key);
    if (it != shots.end()) return it->second;
    const QString out = dir.filePath(QString::number(shots.size()) + QStringLiteral(".png"));
    QProcess p;
    p.start(programDir() + QStringLiteral("/quarn-render"), args + QStringList{"--out", out});
    const bool ran = p.waitForFinished(60000) && p.exitCode() == 0;
    EXPECT_TRUE(ran) << key.toStdString() << ": " << p.readAllStandardError().toStdString();
    const QImage img = QImage(out).convertToFormat(QImage::Format_RGB32);
    shots.emplace(key, img);
    return img;
  }
  static QImage emptyBoard(int design) { return shot(design, {}); }
};

// Window position of a board-box pixel.
QPointF onWindow(QPointF boardBox) { return boardBox + QPointF(kBoardBoxLeft, kBoardBoxTop); }
QPointF anchor(int point) { return onWindow(QPointF(trailAnchor(point))); }

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
  const QPointF q = a + d * t - p;
  return std::hypot(q.x(), q.y());
}

const int kLinePairs[32][2] = {
    {1, 4},   {4, 2},   {2, 7},   {7, 3},   {3, 5},   {5, 0},   {0, 6},   {6, 1},   {10, 14}, {14, 12}, {12, 9},
    {9, 13},  {13, 15}, {15, 11}, {11, 8},  {8, 10},  {18, 16}, {16, 21}, {21, 22}, {22, 23}, {23, 17}, {17, 20},
    {20, 19}, {19, 18}, {4, 14},  {14, 16}, {5, 15},  {15, 17}, {6, 8},   {8, 19},  {7, 9},   {9, 22},
};

double distanceToLines(QPointF p) {
  double best = 1e9;
  for (const auto& l : kLinePairs) best = std::min(best, distanceToSegment(p, anchor(l[0]), anchor(l[1])));
  return best;
}

// Inside the outer square of the board.
bool onPlayingField(QPointF p) {
  const QPolygonF square({anchor(1), anchor(2), anchor(3), anchor(0)});
  return square.containsPoint(p, Qt::OddEvenFill);
}

// The 99th percentile of the largest luma step from a pixel to its right or
// lower neighbour, over the board's surface clear of the lines and points.
double textureStep(const QImage& img) {
  std::vector<double> steps;
  for (int y = kBoardBoxTop + 40; y < kBoardBoxTop + 410; ++y)
    for (int x = kBoardBoxLeft + 70; x < kBoardBoxLeft + 590; ++x) {
      const QPointF p(x + 0.5, y + 0.5);
      if (!onPlayingField(p) || distanceToLines(p) < 9) continue;
      const double l = luma(img.pixel(x, y));
      steps.push_back(std::max(std::abs(luma(img.pixel(x + 1, y)) - l), std::abs(luma(img.pixel(x, y + 1)) - l)));
    }
  return percentile(steps, 0.99);
}

// How far each line stands off the board beside it: along the middle of the
// line, the strongest difference across its width against the median of the
// surface 6 to 8 pixels to either side; the weakest line's median counts.
double weakestLine(const QImage& img) {
  double weakest = 1e9;
  for (const auto& l : kLinePairs) {
    const QPointF a = anchor(l[0]), b = anchor(l[1]), d = b - a;
    const double len = std::hypot(d.x(), d.y());
    const QPointF along = d / len, across(-along.y(), along.x());
    std::vector<double> contrast;
    for (double s = 14; s < len - 14; s += 2) {
      const QPointF c = a + along * s;
      auto at = [&](double k) {
        const QPointF q = c + across * k;
        return luma(img.pixel(static_cast<int>(std::floor(q.x())), static_cast<int>(std::floor(q.y()))));
      };
      const double surface = percentile({at(-6), at(-7), at(-8), at(6), at(7), at(8)}, 0.5);
      double best = 0;
      for (double k : {-1.0, -0.5, 0.0, 0.5, 1.0}) best = std::max(best, std::abs(at(k) - surface));
      contrast.push_back(best);
    }
    weakest = std::min(weakest, percentile(contrast, 0.5));
  }
  return weakest;
}

TEST_F(ArtQuality, ThePlayingLinesStandOutOfTheBoardsTexture) {
  for (int d : kDesigns) {
    const QImage img = emptyBoard(d);
    const double texture = textureStep(img), line = weakestLine(img);
    EXPECT_GE(line, 2 * texture) << "design " << d << ": weakest line " << line << ", texture step " << texture;
  }
}

// The outline of a piece: its opaque pixels next to a see-through one, each
// with that neighbour's window pixel.
struct RimPair {
  QPoint rim, outside;
};
std::vector<RimPair> rimOf(const QImage& piece, bool board, QPoint at) {
  const QRgb upper = piece.pixel(0, 0), lower = board ? piece.pixel(0, 40) : upper;
  auto seeThrough = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= piece.width() || y >= piece.height()) return true;
    return piece.pixel(x, y) == (y < 20 ? upper : lower);
  };
  std::vector<RimPair> rim;
  for (int y = 0; y < piece.height(); ++y)
    for (int x = 0; x < piece.width(); ++x) {
      if (seeThrough(x, y)) continue;
      const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k)
        if (seeThrough(nx[k], ny[k])) rim.push_back({at + QPoint(x, y), at + QPoint(nx[k], ny[k])});
    }
  return rim;
}

// The mean lightness difference along the outline. A lit upper edge and a
// shaded lower one together make a piece stand off any surface, light or
// dark, so the whole outline counts rather than each pixel on its own.
double rimContrast(const QImage& img, const std::vector<RimPair>& rim) {
  double sum = 0;
  for (const RimPair& r : rim) sum += std::abs(lightness(img.pixel(r.rim)) - lightness(img.pixel(r.outside)));
  return rim.empty() ? 0 : sum / static_cast<double>(rim.size());
}

TEST_F(ArtQuality, EveryPieceStandsOffTheBoardOrColumnAroundIt) {
  // Pieces on far, near, middle and line-free spots; the other colour
  // swaps them, so both colours stand on every one of these points.
  const QString board = QStringLiteral("221211201012221120000111");
  for (int d : kDesigns) {
    DesignPictures pictures;
    ASSERT_TRUE(loadDesignPictures(assetsDir(), d, false, pictures, nullptr));
    for (int color : {0, 1}) {
      const QImage img = shot(d, {"--color", QString::number(color), "--board", board, "--human-placed", "3",
                                  "--computer-placed", "3"});
      for (int i = 0; i < 24; ++i) {
        if (board[i] == '0') continue;
        const PointValue side = board[i] == '1' ? kHuman : kComputer;
        const QImage& piece = boardPieceFor(pictures, color, side);
        const QPoint cell = cellCorner(i) + QPoint(kBoardBoxLeft, kBoardBoxTop);
        const double c = rimContrast(img, rimOf(piece.convertToFormat(QImage::Format_RGB32), true, cell));
        EXPECT_GE(c, 15) << "design " << d << ", colour " << color << ", point " << i << " ("
                         << (&piece == &pictures.boardBlack ? "black" : "white") << ")";
      }
      for (PointValue side : {kHuman, kComputer}) {
        const QImage piece = stockPieceFor(pictures, color, side).convertToFormat(QImage::Format_RGB32);
        const int left = (side == kHuman ? kLeftColumnLeft : kRightColumnLeft) + 5;
        for (int k = 0; k < 6; ++k) {
          const double c = rimContrast(img, rimOf(piece, false, QPoint(left, kColumnTop + 15 + 50 * k)));
          EXPECT_GE(c, 15) << "design " << d << ", colour " << color << ", stock of "
                           << (side == kHuman ? "the player" : "the computer") << ", slot " << k;
        }
      }
    }
  }
}

TEST_F(ArtQuality, TheLongTrailBrightensItsPath) {
  for (int d : kDesigns) {
    const QImage before = emptyBoard(d), after = shot(d, {"--trail", "1,13"});
    // The stripe runs two pixels up and left of the anchors, four wide.
    const QPointF a = anchor(1) - QPointF(2, 2), b = anchor(13) - QPointF(2, 2);
    double raise = 0;
    int count = 0;
    for (int y = static_cast<int>(a.y()) + 8; y < static_cast<int>(b.y()) - 8; ++y)
      for (int x = static_cast<int>(a.x()); x < static_cast<int>(b.x()); ++x)
        if (distanceToSegment(QPointF(x + 0.5, y + 0.5), a, b) <= 1.5) {
          raise += luma(after.pixel(x, y)) - luma(before.pixel(x, y));
          ++count;
        }
    ASSERT_GT(count, 300);
    EXPECT_GE(raise / count, 12) << "design " << d;
  }
}

// The grain size of a patch, in pixels: the lag at which the patch's
// autocorrelation (luma less the patch mean) falls to one half, along the
// rows and along the columns, as the geometric mean of the two, so a grain
// squeezed in either direction by the perspective counts.
double grainSize(const QImage& img, const QRect& area, const std::function<bool(QPointF)>& keep) {
  const int w = area.width(), h = area.height();
  // Luma less its mean over the 41 x 41 pixels around (several crystals
  // wide, so the crystals themselves stay in): the slow cloud and
  // the light across the slab are no grain.
  const int r = 20;
  std::vector<double> value(static_cast<size_t>(w) * h, 0);
  std::vector<char> use(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const int gx = area.left() + x, gy = area.top() + y;
      use[i] = keep(QPointF(gx + 0.5, gy + 0.5));
      if (!use[i]) continue;
      double sum = 0;
      for (int ky = -r; ky <= r; ++ky)
        for (int kx = -r; kx <= r; ++kx) sum += luma(img.pixel(gx + kx, gy + ky));
      value[i] = luma(img.pixel(gx, gy)) - sum / ((2 * r + 1) * (2 * r + 1));
    }
  auto correlation = [&](int dx, int dy) {
    double cross = 0, a2 = 0, b2 = 0;
    for (int y = 0; y + dy < h; ++y)
      for (int x = 0; x + dx < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x, j = static_cast<size_t>(y + dy) * w + x + dx;
        if (!use[i] || !use[j]) continue;
        cross += value[i] * value[j];
        a2 += value[i] * value[i];
        b2 += value[j] * value[j];
      }
    return a2 > 0 && b2 > 0 ? cross / std::sqrt(a2 * b2) : 0;
  };
  auto halfWidth = [&](int dx, int dy) {  // first lag below one half, interpolated
    double previous = 1;
    for (int lag = 1; lag < 20; ++lag) {
      const double c = correlation(dx * lag, dy * lag);
      if (c < 0.5) return lag - 1 + (previous - 0.5) / (previous - c);
      previous = c;
    }
    return 20.0;
  };
  return std::sqrt(halfWidth(1, 0) * halfWidth(0, 1));
}

// The slab's far edge is about 0.8 as wide on the screen as its near edge
// and more squeezed still in depth, so its crystals must look smaller there.
TEST_F(ArtQuality, TheGranitesGrainShrinksTowardTheFarEdge) {
  const QImage img = emptyBoard(10);
  auto clear = [](QPointF p) { return onPlayingField(p) && distanceToLines(p) > 7; };
  const QRect far(kBoardBoxLeft + 150, kBoardBoxTop + 55, 355, 28);
  const QRect near(kBoardBoxLeft + 100, kBoardBoxTop + 342, 460, 52);
  const double farSize = grainSize(img, far, clear), nearSize = grainSize(img, near, clear);
  EXPECT_LE(farSize, 0.8 * nearSize) << "far " << farSize << ", near " << nearSize;
}

TEST_F(ArtQuality, StockColumnsHaveNoSeams) {
  for (int d : kDesigns) {
    const QImage img = emptyBoard(d);
    for (int left : {kLeftColumnLeft, kRightColumnLeft}) {
      double previous = -1, worst = 0;
      for (int y = kColumnTop; y < kColumnTop + kColumnHeight; ++y) {
        double sum = 0;
        for (int x = left; x < left + kColumnWidth; ++x) sum += luma(img.pixel(x, y));
        const double mean = sum / kColumnWidth;
        if (previous >= 0) worst = std::max(worst, std::abs(mean - previous));
        previous = mean;
      }
      EXPECT_LE(worst, 6) << "design " << d << ", column at " << left;
    }
  }
}

}  // namespace
}  // namespace quarn::ui
