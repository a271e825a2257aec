// The pictures drawn by quarn-art keep what the renderer relies on: sizes,
// key colours where the piece cache and the stock columns read them, board
// lines through every point, and colours the bar texts can be read on.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/geometry.h"

namespace {

const QString kAssets = QStringLiteral(QUARN_PROGRAM_DIR "/assets/");
const int kDesigns[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
const char kBoardSets[] = {'A', 'B', 'C'};
const char kStockSets[] = {'P', 'Q', 'R', 'S', 'T', 'U', 'V'};
// Clearly different: a key colour blended into the piece's edge would be closer.
constexpr int kClearly = 30;

QImage load(const QString& relative) {
  return QImage(kAssets + relative).convertToFormat(QImage::Format_ARGB32);
}
// The piece's picture at 1x, or with scale 2 the one for screens with twice the pixels.
QString pieceFile(char set, bool white, int scale = 1) {
  return QString("pieces/%1_%2%3.png").arg(QChar(set)).arg(white ? "white" : "black").arg(scale == 2 ? "@2x" : "");
}
int difference(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}
double luma(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }

// A board piece is transparent where it holds the piece key above row 20 and
// the shadow key from row 20 down (row 40 in a 2x picture); a stock piece
// wherever it holds its key.
struct Keys {
  QRgb upper, lower;
  int split = 20;
  bool transparent(const QImage& img, int x, int y) const { return img.pixel(x, y) == at(y); }
  QRgb at(int y) const { return y < split ? upper : lower; }
};

// Transparent pixels that cannot be reached from the picture's border through
// other transparent pixels: key colour enclosed by the piece.
int enclosedKeyPixels(const QImage& img, const Keys& keys) {
  const int w = img.width(), h = img.height();
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  std::vector<std::pair<int, int>> todo;
  for (int x = 0; x < w; ++x) todo.insert(todo.end(), {{x, 0}, {x, h - 1}});
  for (int y = 0; y < h; ++y) todo.insert(todo.end(), {{0, y}, {w - 1, y}});
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] || !keys.transparent(img, x, y)) continue;
    seen[y * w + x] = 1;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  int enclosed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) enclosed += keys.transparent(img, x, y) && !seen[y * w + x];
  return enclosed;
}

// Piece pixels next to a transparent pixel whose colour is close to its key.
int blendedEdgePixels(const QImage& img, const Keys& keys) {
  int blended = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (keys.transparent(img, x, y)) continue;
      const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= img.width() || ny[k] >= img.height()) continue;
        if (keys.transparent(img, nx[k], ny[k]) && difference(img.pixel(x, y), keys.at(ny[k])) < kClearly) {
          ++blended;
          break;
        }
      }
    }
  return blended;
}

TEST(ArtContract, EveryPictureIsThereWithItsSize) {
  struct Expected {
    QString file;
    int width, height;
  };
  std::vector<Expected> all = {{"dialogs/start.png", 222, 292}, {"dialogs/result.png", 641, 292}};
  for (int d : kDesigns) {
    all.push_back({QString("design%1/background.png").arg(d), 950, 605});
    all.push_back({QString("design%1/bar.png").arg(d), 950, 60});
  }
  for (bool white : {false, true}) {
    for (char set : kBoardSets) all.push_back({pieceFile(set, white), 45, 41});
    for (char set : kStockSets) all.push_back({pieceFile(set, white), 45, 45});
  }
  for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) all.push_back({QString("icon/quarn_%1.png").arg(n), n, n});
  // Every picture also at twice the pixels.
  for (size_t i = 0, n = all.size(); i < n; ++i)
    all.push_back({QString(all[i].file).replace(".png", "@2x.png"), 2 * all[i].width, 2 * all[i].height});
  for (const Expected& e : all) {
    const QImage img(kAssets + e.file);
    ASSERT_FALSE(img.isNull()) << qPrintable(e.file);
    EXPECT_EQ(img.size(), QSize(e.width, e.height)) << qPrintable(e.file);
  }
}

TEST(ArtContract, BoardPiecesAreOpaqueWhereThePieceCacheNeverLooks) {
  for (int scale : {1, 2})
  for (char set : kBoardSets)
    for (bool white : {false, true}) {
      SCOPED_TRACE(qPrintable(pieceFile(set, white, scale)));
      const QImage img = load(pieceFile(set, white, scale));
      const Keys keys{img.pixel(0, 0), img.pixel(0, img.height() - 1), 20 * scale};
      EXPECT_NE(keys.upper, keys.lower);
      int keyInSkippedArea = 0, otherKey = 0;
      for (int dy = 0; dy < img.height(); ++dy)
        for (int dx = 0; dx < img.width(); ++dx) {
          const QRgb c = img.pixel(dx, dy);
          const int x = dx / scale, y = dy / scale;  // in the 1x picture's pixels
          const bool key = c == keys.upper || c == keys.lower;
          const bool skippedRow = (y >= 12 && y <= 19) || (y >= 21 && y <= 28);
          const bool skippedRect = x >= 6 && x <= 39 && y >= 5 && y <= 35;
          keyInSkippedArea += key && (skippedRow || skippedRect);
          // Above row 20 only the piece key is transparent, from row 20 down only the shadow key.
          otherKey += c == (y < 20 ? keys.lower : keys.upper);
        }
      EXPECT_EQ(keyInSkippedArea, 0);
      EXPECT_EQ(otherKey, 0);
      EXPECT_EQ(enclosedKeyPixels(img, keys), 0);
      EXPECT_EQ(blendedEdgePixels(img, keys), 0);
    }
}

TEST(ArtContract, StockAndDragPiecesStandOnTheirFlatKeyColour) {
  for (int scale : {1, 2})
  for (char set : kStockSets) {
    // Plain mode paints both pictures uncut on the white one's pixel (1, 1).
    const QRgb plainBackground = load(pieceFile(set, true)).pixel(1, 1);
    for (bool white : {false, true}) {
      SCOPED_TRACE(qPrintable(pieceFile(set, white, scale)));
      const QImage img = load(pieceFile(set, white, scale));
      const Keys keys{img.pixel(0, 0), img.pixel(0, 0)};
      EXPECT_EQ(keys.upper, plainBackground);
      int piece = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) piece += img.pixel(x, y) != keys.upper;
      EXPECT_GT(piece, img.width() * img.height() / 2);
      EXPECT_EQ(enclosedKeyPixels(img, keys), 0);
      EXPECT_EQ(blendedEdgePixels(img, keys), 0) << "only the exact key colour surrounds the piece";
    }
  }
}

TEST(ArtContract, BlackPiecesAreDarkAndWhitePiecesLight) {
  std::vector<char> sets(std::begin(kBoardSets), std::end(kBoardSets));
  sets.insert(sets.end(), std::begin(kStockSets), std::end(kStockSets));
  for (char set : sets)
    for (bool white : {false, true}) {
      const QImage img = load(pieceFile(set, white));
      const QRgb upper = img.pixel(0, 0), lower = img.pixel(0, img.height() - 1);
      double sum = 0;
      int count = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (img.pixel(x, y) != upper && img.pixel(x, y) != lower) {
            sum += luma(img.pixel(x, y));
            ++count;
          }
      ASSERT_GT(count, 0);
      if (white) {
        EXPECT_GT(sum / count, 160) << qPrintable(pieceFile(set, white));
      } else {
        EXPECT_LT(sum / count, 90) << qPrintable(pieceFile(set, white));
      }
    }
}

TEST(ArtContract, TheBoardLinesMeetAtEveryPoint) {
  // Where the lines of each point meet, in board-box pixels; the board box
  // lies at (151, 60) of the background.
  for (int d : kDesigns) {
    const QImage bg = load(QString("design%1/background.png").arg(d));
    for (int i = 0; i < 24; ++i) {
      const int x = quarn::kTrailAnchors[i].x + 151, y = quarn::kTrailAnchors[i].y + 60;
      // The board surface around the point: the median of a ring, which the
      // lines cross only in a few places.
      std::vector<QRgb> ring;
      for (int k = 0; k < 64; ++k) {
        const double a = k * 6.283185 / 64;
        ring.push_back(bg.pixel(x + qRound(14 * std::cos(a)), y + qRound(14 * std::sin(a))));
      }
      std::vector<double> l;
      for (QRgb c : ring) l.push_back(luma(c));
      std::nth_element(l.begin(), l.begin() + 32, l.end());
      const double surface = l[32];
      EXPECT_GT(std::abs(luma(bg.pixel(x, y)) - surface), 20) << "design " << d << " point " << i;
    }
  }
}

TEST(ArtContract, TheBoardIsLighterThanTheTableAroundIt) {
  for (int d : kDesigns) {
    const QImage bg = load(QString("design%1/background.png").arg(d));
    auto meanLuma = [&](QRect r) {
      double sum = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) sum += luma(bg.pixel(x, y));
      return sum / (r.width() * r.height());
    };
    const double board = meanLuma(QRect(151 + 200, 60 + 110, 260, 240));
    const double leftColumn = meanLuma(QRect(0, 0, 55, 605)), rightColumn = meanLuma(QRect(895, 0, 55, 605));
    EXPECT_GT(board, leftColumn) << "design " << d;
    EXPECT_GT(board, rightColumn) << "design " << d;
  }
}

TEST(ArtContract, TitleAndStatusTextsReadOnTheirBars) {
  for (int d : kDesigns) {
    const QImage bar = load(QString("design%1/bar.png").arg(d));
    const double text = (d == 0 || d == 9) ? 24 : 248;
    for (const QRect& cut : {QRect(0, 18, 950, 40), QRect(0, 0, 950, 29)}) {
      double sum = 0;
      for (int y = cut.top(); y <= cut.bottom(); ++y)
        for (int x = 0; x < 950; ++x) sum += luma(bar.pixel(x, y));
      EXPECT_GT(std::abs(sum / (950.0 * cut.height()) - text), 110) << "design " << d << " rows from " << cut.top();
    }
  }
}

TEST(ArtContract, DialogBackgroundsAreTheDialogBrownWithOnlyTheLogo) {
  const QRect logo(64, 4, 94, 33);
  for (const char* file : {"dialogs/start.png", "dialogs/result.png"}) {
    SCOPED_TRACE(file);
    const QImage img = load(file);
    const bool start = QString(file).contains("start");
    double r = 0, g = 0, b = 0;
    int count = 0, farFromBrown = 0, lightInLogo = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (start && logo.contains(x, y)) {
          lightInLogo += luma(c) > 140;
          continue;
        }
        r += qRed(c), g += qGreen(c), b += qBlue(c);
        ++count;
        farFromBrown += difference(c, qRgb(58, 42, 30)) > 60;
      }
    EXPECT_NEAR(r / count, 58, 4);
    EXPECT_NEAR(g / count, 42, 4);
    EXPECT_NEAR(b / count, 30, 4);
    EXPECT_EQ(farFromBrown, 0) << "no text outside the logo";
    if (start) {
      EXPECT_GT(lightInLogo, 50) << "the logo";
    }
  }
}

TEST(ArtContract, TheIconShowsADarkPieceOnALightBoardAtEverySize) {
  for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QImage icon = load(QString("icon/quarn_%1.png").arg(n));
    int dark = 0, light = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const QRgb c = icon.pixel(x, y);
        if (qAlpha(c) < 255) continue;
        dark += luma(c) < 70;
        light += luma(c) > 130;
      }
    EXPECT_LT(qAlpha(icon.pixel(0, 0)), 255) << n << ": rounded corners";
    EXPECT_GT(dark, n * n / 12) << n;
    EXPECT_GT(light, n * n / 5) << n;
  }
}

}  // namespace
