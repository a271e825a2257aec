// The board as a player sees it in quarn-render's pictures of every design,
// at 1x and 2x: the pieces stand on the crossings of their lines, the lines
// run straight between the crossings, a slide's trail shows on every board,
// the stones read as the stones they are meant to be, and both piece colours
// stand off their stock trays. Every position here is found from the
// pictures' pixels; the tables only say where to look.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "tests/qt/program_folder.h"
#include "tests/qt/qt_test_app.h"
#include "ui/render.h"

namespace quarn::ui {
namespace {


struct Lab {
  double l = 0, a = 0, b = 0;
};

Lab toLab(QRgb c) {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) {
      const double s = v / 255.0;
      t[v] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  auto linear = [](int v) { return table[v]; };
  const double r = linear(qRed(c)), g = linear(qGreen(c)), b = linear(qBlue(c));
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double lightness(QRgb c) { return toLab(c).l; }

// The CIEDE2000 colour difference.
double deltaE2000(Lab p, Lab q) {
  constexpr double kPi = 3.14159265358979323846;
  auto deg = [](double r) { return r * 180 / kPi; };
  auto rad = [](double d) { return d * kPi / 180; };
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cm = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double cp1 = std::hypot(a1, p.b), cp2 = std::hypot(a2, q.b);
  auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dl = q.l - p.l, dc = cp2 - cp1;
  double dh = 0;
  if (cp1 * cp2 != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2));
  const double lm = (p.l + q.l) / 2, cpm = (cp1 + cp2) / 2;
  double hm = h1 + h2;
  if (cp1 * cp2 != 0) {
    if (std::fabs(h1 - h2) > 180) hm += h1 + h2 < 360 ? 360 : -360;
    hm /= 2;
  }
  const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                   0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
  const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
  const double sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t;
  const double rt = -2 * std::sqrt(std::pow(cpm, 7) / (std::pow(cpm, 7) + std::pow(25.0, 7))) *
                    std::sin(rad(60 * std::exp(-std::pow((hm - 275) / 25, 2))));
  return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) + rt * (dc / sc) * (dH / sh));
}

TEST(ArtBoardColour, DeltaE2000MatchesPublishedPairs) {
  // Pairs from Sharma, Wu and Dalal's test data for CIEDE2000.
  struct Case {
    Lab p, q;
    double expected;
  };
  const Case cases[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
  };
  for (const Case& c : cases) EXPECT_NEAR(deltaE2000(c.p, c.q), c.expected, 1e-3);
}

// The board's lines, as pairs of neighbouring points.
constexpr int kLinePairs[32][2] = {
    {1, 4},   {4, 2},   {2, 7},   {7, 3},   {3, 5},   {5, 0},   {0, 6},   {6, 1},   {10, 14}, {14, 12}, {12, 9},
    {9, 13},  {13, 15}, {15, 11}, {11, 8},  {8, 10},  {18, 16}, {16, 21}, {21, 22}, {22, 23}, {23, 17}, {17, 20},
    {20, 19}, {19, 18}, {4, 14},  {14, 16}, {5, 15},  {15, 17}, {6, 8},   {8, 19},  {7, 9},   {9, 22},
};

// A picture's lightness, sampled between pixels.
struct LightnessMap {
  explicit LightnessMap(const QImage& img) : w(img.width()), h(img.height()), l(static_cast<size_t>(w) * h) {
    for (int y = 0; y < h; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x) l[static_cast<size_t>(y) * w + x] = static_cast<float>(lightness(row[x]));
    }
  }
  float at(int x, int y) const { return l[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]; }
  // At a point in device pixels, pixel centres at half values.
  double sample(QPointF p) const {
    const double fx = p.x() - 0.5, fy = p.y() - 0.5;
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    const double tx = fx - x, ty = fy - y;
    return (at(x, y) * (1 - tx) + at(x + 1, y) * tx) * (1 - ty) + (at(x, y + 1) * (1 - tx) + at(x + 1, y + 1) * tx) * ty;
  }
  int w, h;
  std::vector<float> l;
};

class ArtBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    if (!haveRenderer()) GTEST_SKIP() << "quarn-render or the pictures are not built";
  }

  struct Shot {
    int design, scale;
    QStringList more;
  };
  static QString keyOf(const Shot& s) {
    return QString::number(s.scale) + ' ' + QString::number(s.design) + ' ' + s.more.join(' ');
  }
  static std::map<QString, QImage>& shots() {
    static std::map<QString, QImage> all;
    return all;
  }

  // Draws the pictures quarn-render gives for these shots, a few at a time.
  static void draw(const std::vector<Shot>& wanted) {
    static QTemporaryDir dir;
    static int made = 0;
    struct Running {
      QString key, out;
      std::unique_ptr<QProcess> process;
    };
    std::vector<Running> running;
    auto finish = [](Running& r) {
      const bool ran = r.process->waitForFinished(60000) && r.process->exitCode() == 0;
      EXPECT_TRUE(ran) << r.key.toStdString() << ": " << r.process->readAllStandardError().toStdString();
      shots().emplace(r.key, QImage(r.out).convertToFormat(QImage::Format_RGB32));
    };
    for (const Shot& s : wanted) {
      const QString key = keyOf(s);
      if (shots().count(key) ||
          std::any_of(running.begin(), running.end(), [&](const Running& r) { return r.key == key; }))
        continue;
      if (running.size() == 6) {
        finish(running.front());
        running.erase(running.begin());
      }
      Running r{key, dir.filePath(QString::number(made++) + QStringLiteral(".png")), std::make_unique<QProcess>()};
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(s.scale));
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      r.process->setProcessEnvironment(env);
      r.process->start(programDir() + QStringLiteral("/quarn-render"),
                       QStringList{"--design", QString::number(s.design)} + s.more + QStringList{"--out", r.out});
      running.push_back(std::move(r));
    }
    for (Running& r : running) finish(r);
  }

  // The window as quarn-render draws it at `scale` device pixels per pixel.
  static const QImage& shot(int design, int scale, const QStringList& more = {}) {
    const Shot s{design, scale, more};
    if (!shots().count(keyOf(s))) draw({s});
    return shots().at(keyOf(s));
  }
};

// Window position (logical pixels) of where a piece standing in point p's
// cell would touch the board: only where the search for its lines starts.
QPointF searchHint(int p) {
  const QPoint c = cellCorner(p) + QPoint(kBoardBoxLeft, kBoardBoxTop);
  return QPointF(c) + QPointF(22.5, 28.5);
}

// The centre line of one board line found in the picture: points along it
// (logical pixels) and the straight line fitted through them.
struct FoundLine {
  std::vector<QPointF> centres;
  QPointF point, direction;  // a point of the fitted line and its unit direction
};

// Across the line, every quarter pixel, the line's centre is where the
// picture bends most sharply against the pixels two to either side, toward
// the line's own tone (`polarity` -1 for a dark groove, +1 for a light
// inlay): the middle of the narrow groove or inlay, not the edge of its
// chamfer or shade.
FoundLine findLine(const LightnessMap& map, int scale, QPointF a, QPointF b, double polarity) {
  const QPointF d = b - a;
  const double len = std::hypot(d.x(), d.y());
  const QPointF along = d / len, across(-along.y(), along.x());
  FoundLine found;
  for (double t = 12; t <= len - 12; t += 1) {
    const QPointF c = a + along * t;
    auto f = [&](double k) { return map.sample((c + across * k) * scale); };
    double best = -1, bestK = 0;
    std::vector<double> score;
    for (double k = -5; k <= 5.001; k += 0.25) {
      const double s = polarity * (2 * f(k) - f(k - 2) - f(k + 2));
      score.push_back(s);
      if (s > best) best = s, bestK = k;
    }
    const size_t i = static_cast<size_t>(std::lround((bestK + 5) / 0.25));
    if (i > 0 && i + 1 < score.size()) {  // the peak between the quarter pixels
      const double l = score[i - 1], m = score[i], r = score[i + 1], den = l - 2 * m + r;
      if (den < 0) bestK += 0.25 * 0.5 * (l - r) / den;
    }
    found.centres.push_back(c + across * bestK);
  }
  // The straight line closest to the centres (total least squares).
  QPointF mean;
  for (const QPointF& p : found.centres) mean += p;
  mean /= static_cast<double>(found.centres.size());
  double sxx = 0, sxy = 0, syy = 0;
  for (const QPointF& p : found.centres) {
    const QPointF q = p - mean;
    sxx += q.x() * q.x(), sxy += q.x() * q.y(), syy += q.y() * q.y();
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  found.point = mean;
  found.direction = QPointF(std::cos(angle), std::sin(angle));
  return found;
}

struct Crossings {
  std::array<QPointF, 24> at;
  std::array<FoundLine, 32> lines;
};

// Each point's crossing: the spot closest to the fitted lines of all its
// segments.
Crossings findCrossings(const QImage& emptyBoard, int scale) {
  const LightnessMap map(emptyBoard);
  // The lines' tone: the dips at the points are filled with it; lighter or
  // darker than the surface around them, summed over all points.
  double tone = 0;
  for (int p = 0; p < 24; ++p) {
    std::vector<double> ring;
    for (int k = 0; k < 64; ++k) {
      const double a = k * 6.283185 / 64;
      ring.push_back(map.sample((searchHint(p) + QPointF(14 * std::cos(a), 14 * std::sin(a))) * scale));
    }
    std::nth_element(ring.begin(), ring.begin() + 32, ring.end());
    tone += map.sample(searchHint(p) * scale) - ring[32];
  }
  Crossings c;
  for (int i = 0; i < 32; ++i)
    c.lines[i] = findLine(map, scale, searchHint(kLinePairs[i][0]), searchHint(kLinePairs[i][1]), tone < 0 ? -1 : 1);
  for (int p = 0; p < 24; ++p) {
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
    for (int i = 0; i < 32; ++i) {
      if (kLinePairs[i][0] != p && kLinePairs[i][1] != p) continue;
      const QPointF n(-c.lines[i].direction.y(), c.lines[i].direction.x());
      const double k = QPointF::dotProduct(n, c.lines[i].point);
      a11 += n.x() * n.x(), a12 += n.x() * n.y(), a22 += n.y() * n.y();
      b1 += n.x() * k, b2 += n.y() * k;
    }
    const double det = a11 * a22 - a12 * a12;
    c.at[p] = QPointF((b1 * a22 - b2 * a12) / det, (a11 * b2 - a12 * b1) / det);
  }
  return c;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
  const QPointF q = a + d * t - p;
  return std::hypot(q.x(), q.y());
}

TEST_F(ArtBoard, PiecesStandOnTheCrossingsOfTheirStraightLines) {
  std::vector<Shot> wanted;
  for (int d : kDesigns)
    for (int scale : {1, 2}) wanted.push_back({d, scale, {}});
  draw(wanted);
  double worstPoint = 0, worstSegment = 0;
  for (int d : kDesigns) {
    DesignPictures pictures;
    ASSERT_TRUE(loadDesignPictures(assetsDir(), d, false, pictures, nullptr));
    const QImage piece = pictures.boardBlack.convertToFormat(QImage::Format_RGB32);
    // The piece's outline: its pixels that are not the see-through keys.
    const QRgb upper = piece.pixel(0, 0), lower = piece.pixel(0, piece.height() - 1);
    auto opaque = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < piece.width() && y < piece.height() && piece.pixel(x, y) != upper &&
             piece.pixel(x, y) != lower;
    };
    int top = piece.height(), bottom = -1, left = piece.width(), right = -1;
    for (int y = 0; y < piece.height(); ++y)
      for (int x = 0; x < piece.width(); ++x)
        if (opaque(x, y)) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(bottom, top);
    const double pieceCentreX = (left + right + 1) / 2.0, pieceMiddleY = (top + bottom + 1) / 2.0;
    for (int scale : {1, 2}) {
      const Crossings c = findCrossings(shot(d, scale), scale);
      for (int p = 0; p < 24; ++p) {
        const QPointF inCell = c.at[p] - QPointF(cellCorner(p) + QPoint(kBoardBoxLeft, kBoardBoxTop));
        const double off = std::fabs(inCell.x() - pieceCentreX);
        worstPoint = std::max(worstPoint, off);
        EXPECT_LE(off, 2.5) << "design " << d << " at " << scale << "x, point " << p << ": crossing "
                            << inCell.x() << ", " << inCell.y() << " in its cell";
        EXPECT_TRUE(inCell.y() >= pieceMiddleY && opaque(static_cast<int>(std::floor(inCell.x())),
                                                          static_cast<int>(std::floor(inCell.y()))))
            << "design " << d << " at " << scale << "x, point " << p << ": crossing " << inCell.x() << ", "
            << inCell.y() << " is not in the lower half of the piece";
      }
      for (int i = 0; i < 32; ++i) {
        const QPointF a = c.at[kLinePairs[i][0]], b = c.at[kLinePairs[i][1]];
        double off = 0;
        QPointF worstAt;
        for (const QPointF& q : c.lines[i].centres)
          if (distanceToSegment(q, a, b) > off) off = distanceToSegment(q, a, b), worstAt = q;
        worstSegment = std::max(worstSegment, off);
        EXPECT_LE(off, 1.5) << "design " << d << " at " << scale << "x, line " << kLinePairs[i][0] << "-"
                            << kLinePairs[i][1] << ": " << off << " px off at " << worstAt.x() << ", " << worstAt.y();
      }
    }
  }
  std::printf("worst crossing %.2f px off the piece's centre, worst line %.2f px off its segment\n", worstPoint,
              worstSegment);
}

// The move trail against the board without it, on an empty board, in
// lightness: the mean gain over the stripe's middle (1.5 pixels either side
// of its axis, two up and left of the crossings), clear of the points, and
// the spread of the bare surface beside the path (7.5 to 10 pixels from it,
// away from every line and its chamfer).
struct TrailGain {
  double gain = 0, surfaceSpread = 0;
};

TrailGain trailGain(const QImage& before, const QImage& after, int scale, int from, int to) {
  const LightnessMap lb(before), la(after);
  auto onWindow = [](int p) { return QPointF(trailAnchor(p) + QPoint(kBoardBoxLeft, kBoardBoxTop)) + QPointF(0.5, 0.5); };
  const QPointF a = onWindow(from), b = onWindow(to), sa = a - QPointF(2, 2), sb = b - QPointF(2, 2);
  auto nearAnyLine = [&](QPointF q, double r) {
    for (const auto& l : kLinePairs)
      if (distanceToSegment(q, onWindow(l[0]), onWindow(l[1])) < r) return true;
    return false;
  };
  double gain = 0, sum = 0, sum2 = 0;
  int n = 0, m = 0;
  const QRectF box = QRectF(a, b).normalized().adjusted(-12, -12, 12, 12);
  for (int y = static_cast<int>(box.top() * scale); y < box.bottom() * scale; ++y)
    for (int x = static_cast<int>(box.left() * scale); x < box.right() * scale; ++x) {
      const QPointF q((x + 0.5) / scale, (y + 0.5) / scale);
      const double fromEnds = std::min(std::hypot(q.x() - a.x(), q.y() - a.y()), std::hypot(q.x() - b.x(), q.y() - b.y()));
      if (fromEnds < 10) continue;
      if (distanceToSegment(q, sa, sb) <= 1.5) {
        gain += la.at(x, y) - lb.at(x, y);
        ++n;
      }
      const double fromPath = distanceToSegment(q, a, b);
      if (fromPath <= 10 && !nearAnyLine(q, 7.5)) {
        sum += lb.at(x, y), sum2 += lb.at(x, y) * lb.at(x, y);
        ++m;
      }
    }
  TrailGain g;
  if (n == 0 || m < 2) return g;
  g.gain = gain / n;
  g.surfaceSpread = std::sqrt(std::max(0.0, sum2 / m - (sum / m) * (sum / m)));
  return g;
}

QStringList trailArgs(int from, int to) { return {"--trail", QString("%1,%2").arg(from).arg(to)}; }

TEST_F(ArtBoard, ASlidesTrailShowsOnEveryBoard) {
  std::vector<Shot> wanted;
  for (int d : kDesigns)
    for (int scale : {1, 2}) {
      wanted.push_back({d, scale, {}});
      for (const auto& [from, to] : {std::pair{1, 4}, std::pair{14, 16}, std::pair{20, 17}})
        wanted.push_back({d, scale, trailArgs(from, to)});
      if (scale == 1) wanted.insert(wanted.end(), {{d, 1, trailArgs(1, 13)}, {d, 1, trailArgs(6, 7)}});
    }
  draw(wanted);
  double worst = 1e9;
  int worstDesign = -1;
  for (int d : kDesigns)
    for (int scale : {1, 2}) {
      std::printf("design %2d at %dx, slides:", d, scale);
      for (const auto& [from, to] : {std::pair{1, 4}, std::pair{14, 16}, std::pair{20, 17}}) {
        const TrailGain g = trailGain(shot(d, scale), shot(d, scale, trailArgs(from, to)), scale, from, to);
        std::printf(" %d-%d gains %.1f L* (surface spread %.1f)", from, to, g.gain, g.surfaceSpread);
        EXPECT_GE(g.gain, 8) << "design " << d << " at " << scale << "x, slide " << from << "-" << to;
        EXPECT_GE(g.gain, 2 * g.surfaceSpread) << "design " << d << " at " << scale << "x, slide " << from << "-"
                                               << to << ": gain " << g.gain << ", surface spread " << g.surfaceSpread;
        if (g.gain - 2 * g.surfaceSpread < worst) worst = g.gain - 2 * g.surfaceSpread, worstDesign = d;
      }
      std::printf("\n");
    }
  std::printf("weakest slide trail: design %d, %.1f L* above twice the surface's spread\n", worstDesign, worst);
  for (int d : kDesigns) {  // jumps cross the bare surface: reported, not held to the slides' measure
    const TrailGain long1 = trailGain(shot(d, 1), shot(d, 1, trailArgs(1, 13)), 1, 1, 13);
    const TrailGain short1 = trailGain(shot(d, 1), shot(d, 1, trailArgs(6, 7)), 1, 6, 7);
    std::printf("design %2d jumps: 1-13 gains %.1f L*, 6-7 gains %.1f L*\n", d, long1.gain, short1.gain);
  }
}

// The board's surface inside the playing field, clear of every line, its
// chamfer and the points: where a stone's own texture shows.
bool onBareSurface(QPointF q) {
  auto crossing = [](int p) { return QPointF(trailAnchor(p) + QPoint(kBoardBoxLeft, kBoardBoxTop)) + QPointF(0.5, 0.5); };
  for (const auto& l : kLinePairs)
    if (distanceToSegment(q, crossing(l[0]), crossing(l[1])) < 8) return false;
  const QPolygonF square({crossing(1), crossing(2), crossing(3), crossing(0)});
  return square.containsPoint(q, Qt::OddEvenFill);
}

// Lightness less its mean over the 41 x 41 pixels around, over the bare
// surface of a window rectangle (logical pixels) at `scale`.
struct Grain {
  int w = 0, h = 0;
  std::vector<double> value;
  std::vector<char> use;
};
Grain grainOf(const QImage& img, int scale, QRect area) {
  const LightnessMap map(img);
  Grain g;
  g.w = area.width() * scale, g.h = area.height() * scale;
  g.value.assign(static_cast<size_t>(g.w) * g.h, 0);
  g.use.assign(g.value.size(), 0);
  const int r = 20 * scale;
  // Sums over the rows of the window first, then across them.
  const int x0 = area.left() * scale - r, y0 = area.top() * scale - r, cw = g.w + 2 * r, ch = g.h + 2 * r;
  std::vector<double> rowSum(static_cast<size_t>(cw) * ch);
  for (int y = 0; y < ch; ++y) {
    double sum = 0;
    for (int k = 0; k < 2 * r + 1; ++k) sum += map.at(x0 + k, y0 + y);
    for (int x = 0; x < g.w; ++x) {
      rowSum[static_cast<size_t>(y) * cw + x] = sum;
      if (x + 1 < g.w) sum += map.at(x0 + x + 2 * r + 1, y0 + y) - map.at(x0 + x, y0 + y);
    }
  }
  for (int x = 0; x < g.w; ++x) {
    double sum = 0;
    for (int k = 0; k < 2 * r + 1; ++k) sum += rowSum[static_cast<size_t>(k) * cw + x];
    for (int y = 0; y < g.h; ++y) {
      const size_t i = static_cast<size_t>(y) * g.w + x;
      const int px = area.left() * scale + x, py = area.top() * scale + y;
      g.use[i] = onBareSurface(QPointF((px + 0.5) / scale, (py + 0.5) / scale));
      g.value[i] = map.at(px, py) - sum / ((2.0 * r + 1) * (2 * r + 1));
      if (y + 1 < g.h) sum += rowSum[static_cast<size_t>(y + 2 * r + 1) * cw + x] - rowSum[static_cast<size_t>(y) * cw + x];
    }
  }
  return g;
}

double correlation(const Grain& g, int dx, int dy) {
  double cross = 0, a2 = 0, b2 = 0;
  for (int y = 0; y + dy < g.h; ++y)
    for (int x = 0; x + dx < g.w; ++x) {
      const size_t i = static_cast<size_t>(y) * g.w + x, j = static_cast<size_t>(y + dy) * g.w + x + dx;
      if (!g.use[i] || !g.use[j]) continue;
      cross += g.value[i] * g.value[j];
      a2 += g.value[i] * g.value[i];
      b2 += g.value[j] * g.value[j];
    }
  return a2 > 0 && b2 > 0 ? cross / std::sqrt(a2 * b2) : 1;
}

TEST_F(ArtBoard, GraniteIsAGrainOfSmallCrystals) {
  // Design 10's slab, near and far: at three pixels the lightness has
  // mostly forgotten itself along the rows and along the columns.
  for (int scale : {1, 2})
    for (const QRect& area : {QRect(kBoardBoxLeft + 120, kBoardBoxTop + 300, 420, 80),
                              QRect(kBoardBoxLeft + 160, kBoardBoxTop + 55, 320, 60)}) {
      const Grain g = grainOf(shot(10, scale), scale, area);
      const double along = correlation(g, 3 * scale, 0), down = correlation(g, 0, 3 * scale);
      std::printf("granite at %dx, rows from %d: correlation at 3 px %.2f along, %.2f down\n", scale, area.top(),
                  along, down);
      EXPECT_LT(along, 0.5) << scale << "x, rows from " << area.top();
      EXPECT_LT(down, 0.5) << scale << "x, rows from " << area.top();
    }
}

TEST_F(ArtBoard, SlateHasNoStreaksAlongItsRows) {
  // Design 5's slab: the means of its rows vary no more than those of its
  // columns, over the bare surface.
  for (int scale : {1, 2}) {
    const LightnessMap map(shot(5, scale));
    const QRect area(kBoardBoxLeft + 140, kBoardBoxTop + 60, 360, 320);
    std::vector<double> rowSum(area.height() * scale), colSum(area.width() * scale);
    std::vector<int> rowN(rowSum.size()), colN(colSum.size());
    for (int y = 0; y < area.height() * scale; ++y)
      for (int x = 0; x < area.width() * scale; ++x) {
        const int px = area.left() * scale + x, py = area.top() * scale + y;
        if (!onBareSurface(QPointF((px + 0.5) / scale, (py + 0.5) / scale))) continue;
        rowSum[y] += map.at(px, py), ++rowN[y];
        colSum[x] += map.at(px, py), ++colN[x];
      }
    auto spreadOfMeans = [](const std::vector<double>& sum, const std::vector<int>& n) {
      std::vector<double> m;
      for (size_t i = 0; i < sum.size(); ++i)
        if (n[i] > 20) m.push_back(sum[i] / n[i]);
      double a = 0, b = 0;
      for (double v : m) a += v, b += v * v;
      return std::sqrt(std::max(0.0, b / m.size() - (a / m.size()) * (a / m.size())));
    };
    const double rows = spreadOfMeans(rowSum, rowN), cols = spreadOfMeans(colSum, colN);
    std::printf("slate at %dx: spread of row means %.2f, of column means %.2f\n", scale, rows, cols);
    EXPECT_LE(rows, 1.2 * cols) << scale << "x";
  }
}

// Mean colour, in CIELAB, of the given pixels of a picture.
Lab meanLab(const QImage& img, const std::vector<QPoint>& pixels) {
  Lab m;
  for (const QPoint& p : pixels) {
    const Lab c = toLab(img.pixel(p));
    m.l += c.l, m.a += c.a, m.b += c.b;
  }
  const double n = static_cast<double>(std::max<size_t>(1, pixels.size()));
  return {m.l / n, m.a / n, m.b / n};
}

TEST_F(ArtBoard, BothPieceColoursStandOffTheirStockTrays) {
  std::vector<Shot> wanted;
  for (int d : kDesigns)
    for (int scale : {1, 2}) {
      wanted.push_back({d, scale, {"--human-placed", "9", "--computer-placed", "9"}});
      for (int color : {0, 1})
        wanted.push_back(
            {d, scale, {"--color", QString::number(color), "--human-placed", "0", "--computer-placed", "0"}});
    }
  draw(wanted);
  double worst = 1e9;
  QString worstAt;
  for (int d : kDesigns) {
    DesignPictures pictures;
    ASSERT_TRUE(loadDesignPictures(assetsDir(), d, false, pictures, nullptr));
    for (int scale : {1, 2}) {
      // The trays bare (every piece placed) and full.
      const QImage& bare = shot(d, scale, {"--human-placed", "9", "--computer-placed", "9"});
      for (int color : {0, 1}) {
        const QImage& full = shot(d, scale, {"--color", QString::number(color), "--human-placed", "0",
                                             "--computer-placed", "0"});
        for (PointValue side : {kHuman, kComputer}) {
          const QImage piece = stockPieceFor(pictures, color, side).convertToFormat(QImage::Format_RGB32);
          const QRgb key = piece.pixel(0, 0);
          int top = piece.height(), bottom = -1;
          for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
              if (piece.pixel(x, y) != key) top = std::min(top, y), bottom = std::max(bottom, y);
          // The top face: the piece's upper part, inside its outline.
          std::vector<QPoint> face, under;
          for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x) {
              if (piece.pixel(x, y) == key) continue;
              bool inner = true;
              for (int k = -2; k <= 2 && inner; ++k)
                inner = x + k >= 0 && y + k >= 0 && x + k < piece.width() && y + k < piece.height() &&
                        piece.pixel(x + k, y) != key && piece.pixel(x, y + k) != key;
              if (inner && y < top + 0.6 * (bottom - top)) face.emplace_back(x, y);
              under.emplace_back(x, y);
            }
          const int left = side == kHuman ? kLeftColumnLeft + 5 : kRightColumnLeft + 5;
          // The pieces of the stock that the window shows, as the stock drawing places them.
          for (int k = 0; k < kPiecesPerSide; ++k) {
            const QPoint at(left, kColumnTop + 15 + 50 * k);
            auto onWindow = [&](const std::vector<QPoint>& v) {
              std::vector<QPoint> out;
              for (const QPoint& p : v)
                for (int sy = 0; sy < scale; ++sy)
                  for (int sx = 0; sx < scale; ++sx) out.emplace_back((at + p) * scale + QPoint(sx, sy));
              return out;
            };
            const Lab top = meanLab(full, onWindow(face)), tray = meanLab(bare, onWindow(under));
            const double e = deltaE2000(top, tray);
            const bool white = (color == 1) == (side == kHuman);
            const QString where = QString("design %1 at %2x, %3 piece in the %4 column, slot %5")
                                      .arg(d)
                                      .arg(scale)
                                      .arg(white ? "white" : "black")
                                      .arg(side == kHuman ? "left" : "right")
                                      .arg(k);
            if (e < worst) worst = e, worstAt = where;
            EXPECT_GE(e, 20) << where.toStdString() << ": top face L* " << top.l << ", tray L* " << tray.l
                             << ", difference " << e;
          }
        }
      }
    }
  }
  std::printf("weakest stock piece: %s, CIEDE2000 %.1f from its tray\n", qPrintable(worstAt), worst);
}

}  // namespace
}  // namespace quarn::ui
