// The 2x pictures are the 1x drawings sampled at twice the density, not
// enlargements: each 2 x 2 block of a 2x picture averages to the 1x pixel
// under it, within a few levels.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QString kAssets = QStringLiteral(QUARN_PROGRAM_DIR "/assets/");

// Every picture of the game, without ".png"; true where it has key colours
// (its pixel (0, 0) and, for board pieces, its bottom-left pixel count as transparent).
struct Picture {
  QString name;
  bool keyed;
};

std::vector<Picture> allPictures() {
  std::vector<Picture> all = {{"dialogs/start", false}, {"dialogs/result", false}};
  for (int d : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}) {
    all.push_back({QString("design%1/background").arg(d), false});
    all.push_back({QString("design%1/bar").arg(d), false});
  }
  for (char set : {'A', 'B', 'C', 'P', 'Q', 'R', 'S', 'T', 'U', 'V'})
    for (const char* colour : {"black", "white"}) all.push_back({QString("pieces/%1_%2").arg(set).arg(colour), true});
  for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) all.push_back({QString("icon/quarn_%1").arg(n), false});
  return all;
}

struct Comparison {
  std::vector<int> differences;  // per channel, of the blocks compared
  int outlineBlocks = 0;         // keyed: blocks part key, part piece (they lie on the outline)
  int strayBlocks = 0;           // keyed: blocks of the other kind than the 1x pixel, away from the outline
};

// The 1x picture against the 2 x 2 averages of the 2x picture, on
// premultiplied channels (alpha included). With keys, blocks are compared
// where the 1x pixel and all four 2x pixels are piece.
Comparison compare(const QImage& one, const QImage& two, bool keyed) {
  Comparison c;
  const QRgb upperKey = one.pixel(0, 0), lowerKey = one.pixel(0, one.height() - 1);
  auto isKey = [&](QRgb p) { return keyed && (p == upperKey || p == lowerKey); };
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x) {
      const QRgb p = one.pixel(x, y);
      const QRgb q[4] = {two.pixel(2 * x, 2 * y), two.pixel(2 * x + 1, 2 * y), two.pixel(2 * x, 2 * y + 1),
                         two.pixel(2 * x + 1, 2 * y + 1)};
      if (keyed) {
        const int keys = static_cast<int>(std::count_if(std::begin(q), std::end(q), isKey));
        if (isKey(p) ? keys == 4 : keys == 0) {
          if (isKey(p)) continue;
        } else {
          // The 2x outline may fall half a picture pixel either side: only
          // next to a 1x pixel of the other kind.
          bool besideOther = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (nx >= 0 && ny >= 0 && nx < one.width() && ny < one.height())
                besideOther |= isKey(one.pixel(nx, ny)) != isKey(p);
            }
          ++(besideOther ? c.outlineBlocks : c.strayBlocks);
          continue;
        }
      }
      for (const int shift : {24, 16, 8, 0}) {
        int sum = 0;
        for (QRgb v : q) sum += (v >> shift) & 0xFF;
        c.differences.push_back(std::abs((sum + 2) / 4 - static_cast<int>((p >> shift) & 0xFF)));
      }
    }
  return c;
}

TEST(ArtTwice, EveryPictureHasATwiceAsDenseOneThatAveragesToIt) {
  for (const Picture& pic : allPictures()) {
    SCOPED_TRACE(qPrintable(pic.name));
    const QImage one = QImage(kAssets + pic.name + ".png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage two = QImage(kAssets + pic.name + "@2x.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    ASSERT_EQ(two.size(), one.size() * 2);
    Comparison c = compare(one, two, pic.keyed);
    ASSERT_FALSE(c.differences.empty());
    std::sort(c.differences.begin(), c.differences.end());
    double mean = 0;
    for (int d : c.differences) mean += d;
    mean /= static_cast<double>(c.differences.size());
    const int p99 = c.differences[c.differences.size() * 99 / 100];
    EXPECT_LE(mean, 3.0);
    EXPECT_LE(p99, 12);
    EXPECT_EQ(c.strayBlocks, 0);
    std::printf("%-24s mean %.2f  p99 %2d  max %3d  outline blocks %d\n", qPrintable(pic.name), mean, p99,
                c.differences.back(), c.outlineBlocks);
  }
}

// A 2x picture that were only the 1x one enlarged would have four equal
// pixels in every block; the 2x pictures carry detail of their own.
TEST(ArtTwice, TheTwiceAsDensePicturesAreNotEnlargements) {
  for (const Picture& pic : allPictures()) {
    const QImage two = QImage(kAssets + pic.name + "@2x.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(two.isNull()) << qPrintable(pic.name);
    int uneven = 0, blocks = 0;
    for (int y = 0; y + 1 < two.height(); y += 2)
      for (int x = 0; x + 1 < two.width(); x += 2, ++blocks) {
        const QRgb a = two.pixel(x, y);
        uneven += a != two.pixel(x + 1, y) || a != two.pixel(x, y + 1) || a != two.pixel(x + 1, y + 1);
      }
    EXPECT_GT(uneven, blocks / 10) << qPrintable(pic.name);
  }
}

}  // namespace
