// The board's drawing rules: the fast scanline code against the pixel-by-pixel
// reference, on synthetic pictures that reach every branch of the rules and on
// the game's own pictures.
#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <random>

#include "tests/qt/program_folder.h"
#include "tests/qt/render_reference.h"
#include "ui/render.h"
#include "tests/state_access.h"

namespace quarn::ui {
namespace {

namespace ref = reference;

// Both keys carry full alpha because pixel() on an RGB32 picture returns 0xFF in the top byte. The
// reference reads its keys from fixed pixels of the piece, so these two values need only differ
// from each other.
constexpr QRgb kPieceKey = 0xFFFF00FF;
constexpr QRgb kShadowKey = 0xFF00FFFF;

// The generator starts from the seed, so a repeated call with equal arguments gives an equal
// picture. The colour test leans on this: the scale-1 set it builds equals the one carried in
// at1x.
QImage noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(rng() % 256, rng() % 256, rng() % 256));
  return img;
}

// A piece picture of the logical size at the scale, with its key colour at
// (0, 0) and many see-through pixels scattered everywhere, so that every
// visited pixel of a rule can hit or miss.
QImage pieceWithKeys(int w, int h, unsigned seed, bool board, int scale = 1) {
  std::mt19937 rng(seed);
  // The noise gets the next seed, so that the choice of key pixels below does not run on the same
  // random numbers as the colours.
  QImage img = noise(w * scale, h * scale, seed + 1);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Of the ten values, 0 to 3 give the key that counts in this row, about 40% of the pixels.
      // On a board piece 4 gives the other key, about 10%, and the rest stay noise.
      const unsigned r = rng() % 10;
      // cachePicture compares with the piece key above logical row 20 and with the shadow key from
      // there down. The other key sown into each half shows up code that tests the wrong one.
      const bool upper = y < 20 * scale;
      const QRgb key = (!board || upper) ? kPieceKey : kShadowKey;
      if (r < 4) img.setPixel(x, y, key);
      else if (board && r == 4) img.setPixel(x, y, upper ? kShadowKey : kPieceKey);  // the other key
    }
  // Set after the loop, which may have put anything here. The rules take the piece key from this
  // corner; were it noise, the scattered key pixels would count as solid.
  img.setPixel(0, 0, kPieceKey);
  // The shadow key is read from the first device row of logical row 40: row 40 at scale 1, row 80
  // at scale 2.
  if (board) img.setPixel(0, 40 * scale, kShadowKey);
  // The ratio changes how a painter measures the picture, not its pixels; pixel() and setPixel()
  // go on counting device pixels.
  img.setDevicePixelRatio(scale);
  return img;
}

// Synthetic pictures at the scale. At scale 2 they are noise of their own, not
// the scale-1 set enlarged, and the scale-1 set rides along as at1x.
DesignPictures syntheticDesign(int design, unsigned seed, int scale = 1) {
  const int s = scale;
  DesignPictures p;
  p.design = design;
  p.scale = s;
  // The pictures get different seeds, so drawing from the wrong one, such as white for black,
  // shows as a difference.
  p.background = noise(kBackgroundWidth * s, kBackgroundHeight * s, seed);
  p.bar = noise(kBackgroundWidth * s, kBarStripHeight * s, seed + 2);
  p.boardBlack = pieceWithKeys(45, 41, seed + 3, true, s);
  p.boardWhite = pieceWithKeys(45, 41, seed + 4, true, s);
  // Row 40 of the black piece differs across the four pixels the fix evens out.
  for (int y = 40 * s; y < 41 * s; ++y)
    for (int x = 20 * s; x < 24 * s; ++x) p.boardBlack.setPixel(x, y, x == 20 * s ? kShadowKey : qRgb(9, y, x));
  p.stockBlack = pieceWithKeys(45, 45, seed + 5, false, s);
  p.stockWhite = pieceWithKeys(45, 45, seed + 6, false, s);
  p.dragBlack = pieceWithKeys(45, 45, seed + 7, false, s);
  p.dragWhite = pieceWithKeys(45, 45, seed + 8, false, s);
  // The inner call takes the default scale 1 and so makes no further at1x, which ends the
  // recursion. It passes the same seed, so at1x equals what syntheticDesign(design, seed) returns
  // by itself.
  if (s != 1) p.at1x = std::make_shared<DesignPictures>(syntheticDesign(design, seed));
  return p;
}


// Equal pixel for pixel; names the first difference.
::testing::AssertionResult samePicture(const QImage& actual, const QImage& expected) {
  // Sizes are compared first because the loops below run over the actual picture's size and read
  // both. They are device pixels; the device pixel ratio is not compared, so tests that care about
  // it check it themselves.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sizes differ: " << actual.width() << "x" << actual.height() << " vs "
                                         << expected.width() << "x" << expected.height();
  // With both pictures in one format and the alpha byte forced to FF in the comparison, a
  // difference in colour is the sole thing that counts.
  const QImage a = actual.convertToFormat(QImage::Format_RGB32), e = expected.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) | 0xFF000000u) != (e.pixel(x, y) | 0xFF000000u))
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): "
                                             << QString::number(a.pixel(x, y), 16).toStdString() << " vs "
                                             << QString::number(e.pixel(x, y), 16).toStdString();
  return ::testing::AssertionSuccess();
}

// The design pictures to check at a scale: synthetic ones, and the game's own when built.
std::vector<DesignPictures> designsToCheck(bool plain, int scale = 1) {
  // Design 3 lies in the range 3 to 6 whose four pixels in row 40 are levelled, and design 0 lies
  // outside it, so both branches run even without the game's pictures.
  std::vector<DesignPictures> out{syntheticDesign(3, 11, scale), syntheticDesign(0, 23, scale)};
  if (haveAssets())
    for (int d : kDesigns) {
      DesignPictures p;
      QString missing;
      // This has to be EXPECT: the ASSERT macros return without a value, which does not compile in
      // a function that returns a vector.
      EXPECT_TRUE(loadDesignPictures(assetsDir(), d, plain, p, &missing, scale)) << missing.toStdString();
      out.push_back(p);
    }
  return out;
}

// The scales the window composes its images at.
constexpr int kScales[] = {1, 2};

TEST(RenderTest, CacheMatchesTheShadowRuleForEveryDesignAndColour) {
  for (int scale : kScales)
    for (const DesignPictures& p : designsToCheck(false, scale))
      for (int color : {0, 1}) {
        WindowImages w(scale);
        paintBackground(w, p);
        RenderBoardCache(w, p, color);
        // The reference reads the bare board from w.boardBox, so the box must hold the background
        // without pieces before the comparison.
        restoreBoardBox(w);
        for (int i = 0; i < 24; ++i) {
          SCOPED_TRACE(testing::Message() << "scale " << scale << " design " << p.design << " colour " << color
                                          << " point " << i);
          // Cache_S holds the human's pieces and Cache_W the computer's. Which picture a side gets
          // depends on the colour, hence the loop over both colours.
          EXPECT_TRUE(samePicture(
              w.Cache_S[i], ref::cachePicture(w.boardBox, boardPieceFor(p, color, kHuman), p.design, i, scale)));
          EXPECT_TRUE(samePicture(
              w.Cache_W[i], ref::cachePicture(w.boardBox, boardPieceFor(p, color, kComputer), p.design, i, scale)));
        }
      }
}

TEST(RenderTest, CacheShadowFadesUnderThePiece) {
  // A board piece that is solid above row 41 and see-through below: every
  // column gets the five shaded pixels 40, 32, 24, 16, 8 under the piece; at
  // scale 2 the same fade over ten device pixels, 40, 36, ..., 4.
  for (int scale : kScales) {
    // Design 0 is outside the levelled range 3 to 6, so row 40 stays as it is painted here.
    DesignPictures p = syntheticDesign(0, 5, scale);
    p.boardBlack.fill(qRgb(10, 10, 10));
    // The corner must differ from the solid colour. If it were (10, 10, 10) too, that colour would
    // be the key and the whole piece would be see-through.
    p.boardBlack.setPixel(0, 0, kPieceKey);
    for (int y = 40 * scale; y < 41 * scale; ++y)
      for (int x = 0; x < 45 * scale; ++x) p.boardBlack.setPixel(x, y, kShadowKey);
    WindowImages w(scale);
    // One flat colour gives the same expected values on any point, so point 7 stands for them all.
    // The lowest channel, 100, stays above the deepest shade of 40, so clamping at black cannot
    // hide an error.
    w.canvas.fill(qRgb(200, 150, 100));
    // Colour 0 puts the black board piece into Cache_S, which is why boardBlack is the picture
    // prepared above.
    RenderBoardCache(w, p, 0);
    const QImage& pic = w.Cache_S[7];
    // At scale 1, column 30 meets the solid marker row 20, which sets the shadow to 40. The solid
    // rows leave it unchanged, and row 40 is the first see-through one: 200 - 40 = 160 in red,
    // then 168 in row 41.
    for (int k = 0; k < 6 * scale; ++k) {
      // The loop runs past the end of the fade. At scale 1, k = 5 gives 0, the plain background;
      // at scale 2, k = 11 would give -4 and is held at 0.
      const int s = std::max(0, 40 - 8 / scale * k);
      EXPECT_EQ(pic.pixel(30 * scale, 40 * scale + k) | 0xFF000000u, qRgb(200 - s, 150 - s, 100 - s))
          << "scale " << scale << " row " << 40 * scale + k;
    }
  }
}

TEST(RenderTest, SideColumnsAndStocksMatchTheRules) {
  for (int scale : kScales)
    for (bool plain : {false, true})
      for (const DesignPictures& p : designsToCheck(plain, scale)) {
        WindowImages w(scale);
        RenderFlags f;
        f.plain = plain;
        // The background comes first because the columns are darkened copies of the canvas, and
        // the reference reads the same canvas.
        paintBackground(w, p);
        renderColumns(w, p, f);
        QImage left, right;
        if (plain) {
          // The flat colour is read from the scale-1 picture.
          left = QImage(kColumnWidth * scale, kColumnHeight * scale, QImage::Format_RGB32);
          // In plain mode one pixel of the white stock piece colours the whole column, so the
          // expected picture is a single fill.
          left.fill(colourSource(p).stockWhite.pixel(1, 1));
          right = left;
        } else {
          // Each channel is divided by 1.1 and rounded: 200 becomes 182.
          ref::columns(w.canvas, left, right, scale);
        }
        SCOPED_TRACE(testing::Message() << "scale " << scale << " design " << p.design << (plain ? " plain" : ""));
        // ASSERT, because the expected stocks below are built on these two pictures; a wrong
        // background would repeat itself in all the stock checks.
        ASSERT_TRUE(samePicture(w.leftColumnBackground, left));
        ASSERT_TRUE(samePicture(w.rightColumnBackground, right));
        for (int color : {0, 1})
          for (int pieces = 0; pieces <= 9; ++pieces) {
            SCOPED_TRACE(testing::Message() << "colour " << color << " pieces " << pieces);
            // With 6 pieces, slot 2 stays bare: the reference skips the square at logical row 15 +
            // 2 * 50 = 115 but still draws slots 3 to 5 in their places. -1 matches no slot.
            const int emptySlot = pieces == 6 ? 2 : -1;  // a stock redrawn without the dragged piece
            // The same images are drawn again for each count, so a piece left over from the call
            // before would show as a difference.
            drawHumanStock(w, p, f, color, pieces, emptySlot);
            drawComputerStock(w, p, f, color, pieces);
            EXPECT_TRUE(samePicture(w.leftColumn, ref::stock(left, w.canvas, 0, stockPieceFor(p, color, kHuman),
                                                             plain, pieces, emptySlot, scale)));
            EXPECT_TRUE(samePicture(w.rightColumn, ref::stock(right, w.canvas, kRightColumnLeft,
                                                              stockPieceFor(p, color, kComputer), plain, pieces, -1,
                                                              scale)));
          }
      }
}

// The canvas follows the background picture: after one design's it shows the
// next one's, black above and below it, whether it was made black or left
// to be covered by the first pass.
TEST(RenderTest, TheCanvasShowsTheLastBackgroundPainted) {
  for (int scale : kScales) {
    // The designs are painted one after another into the same images, so anything of the previous
    // design that survives is caught.
    const std::vector<DesignPictures> designs = designsToCheck(false, scale);
    WindowImages black(scale);
    WindowImages covered(scale, WindowImages::Start::ToBeCovered);
    for (WindowImages* w : {&black, &covered}) {
      for (const DesignPictures& p : designs) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << " design " << p.design
                                        << (w == &covered ? " to be covered" : ""));
        // Rows that the copy below does not reach keep what scaledImage gives them and stand for
        // the black bands. The background starts kTitleContainerHeight logical rows down.
        QImage expected = scaledImage(kWindowWidth, kWindowHeight, scale);
        for (int y = 0; y < p.background.height(); ++y)
          std::memcpy(expected.scanLine(kTitleContainerHeight * scale + y), p.background.constScanLine(y),
                      static_cast<std::size_t>(p.background.bytesPerLine()));
        paintBackground(*w, p);
        EXPECT_TRUE(samePicture(w->canvas, expected));
        // Checked apart from the pixels, since samePicture ignores the ratio.
        EXPECT_EQ(w->canvas.devicePixelRatio(), scale);
      }
    }
  }
}

TEST(RenderTest, ComputerStockSetsStockDrawnColorOnlyWhenItPaintsAPiece) {
  const DesignPictures p = syntheticDesign(3, 3);
  WindowImages w;
  RenderFlags f;
  paintBackground(w, p);
  renderColumns(w, p, f);
  // Starts at 1 so that a write by the calls below, which draw colour 0, can be seen.
  f.StockDrawnColor = 1;
  drawComputerStock(w, p, f, 0, 0);  // all nine placed: the darkened background alone
  EXPECT_EQ(f.StockDrawnColor, 1);
  EXPECT_TRUE(samePicture(w.rightColumn, w.rightColumnBackground));
  drawComputerStock(w, p, f, 0, 1);
  EXPECT_EQ(f.StockDrawnColor, 0);
  // The human's stock is drawn in colour 1 with all nine pieces. If it wrote the flag too, the 0
  // left by the computer's stock would turn into 1.
  drawHumanStock(w, p, f, 1, 9);
  EXPECT_EQ(f.StockDrawnColor, 0);
}

TEST(RenderTest, BarsMatchTheRulesAndGiveTheOverlayColour) {
  for (int scale : kScales)
    for (const DesignPictures& p : designsToCheck(false, scale)) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " design " << p.design);
      WindowImages w(scale);
      renderGUI(w, p);
      // The title bar takes the strip from logical row 18 on and has its dark edge in the last
      // row; the status bar starts at row 0 and is dark there. The edge divides each channel by
      // 1.75, so 175 becomes 100.
      EXPECT_TRUE(samePicture(w.titleBar, ref::bar(p.bar, kTitleBarWidth, kTitleBarHeight, 18, kTitleBarHeight - 1, scale)));
      EXPECT_TRUE(samePicture(w.statusBar, ref::bar(p.bar, kStatusBarWidth, kStatusBarHeight, 0, 0, scale)));
      // The overlay colour is the pixel of the title bar as it is at scale 1.
      const QImage title = ref::bar(colourSource(p).bar, kTitleBarWidth, kTitleBarHeight, 18, kTitleBarHeight - 1);
      EXPECT_TRUE(samePicture(titleBarColours(w), title));
      // QColor::rgb() returns an opaque value, so the expected pixel is given full alpha before
      // the comparison.
      EXPECT_EQ(w.overlayColour.rgb(), title.pixel(450, 15) | 0xFF000000u);
    }
}

TEST(RenderTest, ColoursReadFromPicturesAreTheSameAtEveryScale) {
  // The overlay colour, the bar text colours of inactiveSyms and the flat
  // column colour of plain mode, at scale 1 and 2. The synthetic 2x pictures
  // are noise of their own, so reading them would give other colours.
  std::vector<std::pair<DesignPictures, DesignPictures>> pairs;
  // The shared seed 31 makes at1x of the second set equal to the first set. The colours can
  // therefore agree if they are read from at1x, and would differ if read from the scale-2 noise.
  for (int d : {5, 9}) pairs.emplace_back(syntheticDesign(d, 31), syntheticDesign(d, 31, 2));
  if (haveAssets())
    for (int d : kDesigns) {
      DesignPictures p1, p2;
      ASSERT_TRUE(loadDesignPictures(assetsDir(), d, true, p1, nullptr, 1));
      ASSERT_TRUE(loadDesignPictures(assetsDir(), d, true, p2, nullptr, 2));
      pairs.emplace_back(p1, p2);
    }
  for (const auto& [p1, p2] : pairs) {
    SCOPED_TRACE(testing::Message() << "design " << p1.design);
    WindowImages w1(1), w2(2);
    RenderFlags f;
    f.plain = true;
    // The pairs hold pointers, so the calls fill w1 and w2 themselves. Both must be drawn before
    // the comparisons, which read the colours the drawing leaves in them.
    for (auto [w, p] : {std::pair{&w1, &p1}, std::pair{&w2, &p2}}) {
      renderGUI(*w, *p);
      renderColumns(*w, *p, f);
    }
    EXPECT_EQ(w1.overlayColour, w2.overlayColour);
    EXPECT_EQ(inactiveSymColour(w1, p1.design), inactiveSymColour(w2, p2.design));
    EXPECT_EQ(w1.columnFlat, w2.columnFlat);
  }
}

TEST(RenderTest, TrailsMatchTheRuleAndCrossingsAreBrightenedTwice) {
  for (int scale : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const DesignPictures p = syntheticDesign(3, 41, scale);
    WindowImages w(scale);
    paintBackground(w, p);
    restoreBoardBox(w);
    // A copy of its own, needed to the end of the test: the crossing check works out its colours
    // from the board as it was before the first trail.
    const QImage before = w.boardBox.copy();
    QImage expected = before.copy();

    DrawMovingLine(w, false, 6, 8);
    ref::trail(expected, 6, 8, scale);
    EXPECT_TRUE(samePicture(w.boardBox, expected));
    // Without this the test would also pass if neither side drew anything.
    EXPECT_FALSE(samePicture(w.boardBox, before));

    // 10 -> 15 crosses 18 -> 23 on the inner square.
    DrawMovingLine(w, false, 10, 15);
    DrawMovingLine(w, false, 18, 20);
    // The order and the separate steps matter because brighten cuts off the fraction each time: 99
    // becomes 118, then 141, while a single step by 1.44 would give 142.
    ref::trail(expected, 10, 15, scale);
    ref::trail(expected, 18, 20, scale);
    EXPECT_TRUE(samePicture(w.boardBox, expected));
    const QImage maskA = ref::trailMask(10, 15, scale), maskB = ref::trailMask(18, 20, scale);
    // The first trail has brightened its own pixels already. The crossing check leaves them out,
    // since there the result would not be two steps from before.
    const QImage maskFirst = ref::trailMask(6, 8, scale);
    int twice = 0;
    for (int y = 32 * scale; y < 416 * scale; ++y)
      for (int x = 63 * scale; x < 595 * scale; ++x)
        if (maskA.pixel(x, y) == qRgb(255, 0, 0) && maskB.pixel(x, y) == qRgb(255, 0, 0) &&
            maskFirst.pixel(x, y) == qRgb(0, 0, 0)) {
          ++twice;
          // Red in a mask means a factor of 1.2 and green 1.1. The pixels chosen here are red in
          // both masks, so 1.2 applies twice.
          EXPECT_EQ(w.boardBox.pixel(x, y) | 0xFF000000u, ref::brighten(ref::brighten(before.pixel(x, y), 1.2), 1.2));
        }
    // Guards the loop above: with no common pixel it would have checked nothing.
    EXPECT_GT(twice, 0) << "the two trails do not cross";
  }
}

TEST(RenderTest, PlainModeDrawsNoTrail) {
  const DesignPictures p = syntheticDesign(3, 41);
  WindowImages w;
  paintBackground(w, p);
  restoreBoardBox(w);
  const QImage before = w.boardBox.copy();
  // The second argument is plain mode. The trail test passes false here and sees the board change.
  DrawMovingLine(w, true, 0, 6);
  EXPECT_TRUE(samePicture(w.boardBox, before));
}

// GoogleTest builds the fixture anew for each test, so flags, game state and board box changed by
// one test do not reach the next.
struct RenderBoardTest : ::testing::Test {
  DesignPictures p = syntheticDesign(3, 77);
  WindowImages w;
  RenderFlags f;
  GameState s;
  void SetUp() override {
    // The background has to be on the canvas before the cache is made, since a cached cell
    // contains the board seen through and around the piece.
    paintBackground(w, p);
    RenderBoardCache(w, p, 0);
    // With these two pieces, Cache_S[4] and Cache_W[17] are the pictures the tests expect in those
    // cells.
    posOf(s).Board[4] = kHuman;
    posOf(s).Board[17] = kComputer;
  }
  // Returns a copy of the cell, so one taken before a drawing call still shows the old pixels
  // afterwards.
  QImage cell(int i) const { return w.boardBox.copy(cellRect(i)); }
};

TEST_F(RenderBoardTest, UpdateBoardLeavesAnimFromPointOutUntilAPassHasUsedIt) {
  restoreBoardBox(w);
  // Taken from the bare board, this is what the cell must still look like while its piece is left
  // out.
  const QImage emptyCell = cell(4);
  s.AnimFromPoint = 4;
  UpdateBoard(w, s, false);
  EXPECT_TRUE(samePicture(cell(4), emptyCell));
  EXPECT_TRUE(samePicture(cell(17), w.Cache_W[17]));
  // The first argument says whether the pass was skipped. Reporting a drawn pass ends the hiding:
  // AnimFromPoint goes back to kNone and the next UpdateBoard paints the piece.
  s.passDrawn(false, f.LayoutFrozen != 0);
  EXPECT_EQ(s.AnimFromPoint, kNone);
  UpdateBoard(w, s, false);
  EXPECT_TRUE(samePicture(cell(4), w.Cache_S[4]));
}

TEST_F(RenderBoardTest, UpdateBoardLeavesTheDraggedPieceOnlyWhileTheDragTimerRuns) {
  s.DragFromPoint = 17;
  restoreBoardBox(w);
  const QImage emptyCell = cell(17);
  // The last argument says that the drag timer runs. DragFromPoint stays 17 for both calls, so
  // this argument alone decides whether the piece is shown.
  UpdateBoard(w, s, true);
  EXPECT_TRUE(samePicture(cell(17), emptyCell));
  UpdateBoard(w, s, false);
  EXPECT_TRUE(samePicture(cell(17), w.Cache_W[17]));
}

TEST_F(RenderBoardTest, RenderPassStopsWhereItsFlagsSay) {
  // The first three fields are set before the pass; the others are what must hold after it.
  struct Case {
    int skip, frozen, quitEarly;
    PassResult result;
    bool columnsDrawn;
    int quitEarlyAfter;
  };
  // The second and third rows both end as BoardOnly, and QuitEarly tells them apart: a frozen
  // layout leaves it at 1, while the pass that stops because of it uses it up and leaves 0.
  const Case cases[] = {
      {1, 0, 0, PassResult::Skipped, false, 0},
      {0, 1, 1, PassResult::BoardOnly, false, 1},  // frozen stops before QuitEarly is looked at
      {0, 0, 1, PassResult::BoardOnly, false, 0},
      {0, 0, 0, PassResult::Full, true, 0},
  };
  for (const Case& c : cases) {
    // New images for each case, because columns drawn by an earlier one would spoil the test for
    // black. The caches are copied in, as the pass paints the pieces from them.
    WindowImages fresh;
    fresh.Cache_S = w.Cache_S;
    fresh.Cache_W = w.Cache_W;
    // f and s outlive a case, so all three flags are set again each time.
    f.SkipNextRender = c.skip;
    f.LayoutFrozen = c.frozen;
    s.QuitEarly = c.quitEarly;
    EXPECT_EQ(RenderPass(fresh, p, f, s, 0, false), c.result);
    // Comes before the checks on the flags, because QuitEarly is judged after both the pass and
    // this report of it.
    s.passDrawn(c.result == PassResult::Skipped, f.LayoutFrozen != 0);
    EXPECT_EQ(f.SkipNextRender, 0);
    EXPECT_EQ(s.QuitEarly, c.quitEarlyAfter);
    // Columns that the pass did not reach must still be as black as they start out.
    QImage black(kColumnWidth, kColumnHeight, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(!samePicture(fresh.leftColumn, black), c.columnsDrawn);
    if (c.result != PassResult::Skipped) {
      // The expected board is put together by hand from the separate steps, background, bare box,
      // then pieces, so the pass is checked against its parts.
      WindowImages board;
      paintBackground(board, p);
      restoreBoardBox(board);
      board.Cache_S = w.Cache_S;
      board.Cache_W = w.Cache_W;
      UpdateBoard(board, s, false);
      EXPECT_TRUE(samePicture(fresh.boardBox, board.boardBox));
    }
  }
}

TEST(RenderTest, LoadingNamesTheMissingPicture) {
  QTemporaryDir dir;
  DesignPictures p;
  QString missing;
  EXPECT_FALSE(loadDesignPictures(dir.path(), 4, false, p, &missing));
  // Only the end of the path is compared, since the temporary folder has a different name in each
  // run.
  EXPECT_TRUE(missing.endsWith(QStringLiteral("design4/background.png"))) << missing.toStdString();
  // Missing pictures still come in their sizes, so drawing never reads outside them.
  EXPECT_EQ(p.background.size(), QSize(kBackgroundWidth, kBackgroundHeight));
  EXPECT_EQ(p.boardBlack.size(), QSize(45, 41));
}

TEST(RenderTest, AtScale2EachPictureComesFromIts2xFileOrIsDoubled) {
  QTemporaryDir dir;
  DesignPictures single;
  // Design 4 takes its board, stock and drag pieces from the sets B, R and T, so these eight files
  // are all that the load below needs.
  for (const char* name : {"design4/background", "design4/bar", "pieces/B_black", "pieces/B_white", "pieces/R_black",
                           "pieces/R_white", "pieces/T_black", "pieces/T_white"}) {
    const bool background = QByteArray(name).endsWith("background"), bar = QByteArray(name).endsWith("bar");
    const QSize size = background ? QSize(kBackgroundWidth, kBackgroundHeight)
                       : bar      ? QSize(kBackgroundWidth, kBarStripHeight)
                       : QByteArray(name).startsWith("pieces/B") ? QSize(45, 41)
                                                                 : QSize(45, 45);
    // QImage::save does not create folders, so the parent folder of each file has to exist first.
    QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
    // The hash of the name serves as seed to give each file its own noise. PNG keeps pixels
    // exactly, so the loaded pictures can be compared pixel for pixel.
    ASSERT_TRUE(noise(size.width(), size.height(), qHash(QByteArray(name))).save(dir.filePath(name) + ".png"));
  }
  // Noise of its own rather than the small picture enlarged; otherwise a loader that ignored the
  // @2x file and doubled the other would pass.
  const QImage background2x = noise(kBackgroundWidth * 2, kBackgroundHeight * 2, 99);
  ASSERT_TRUE(background2x.save(dir.filePath(QStringLiteral("design4/background@2x.png"))));

  DesignPictures p1, p2;
  ASSERT_TRUE(loadDesignPictures(dir.path(), 4, false, p1, nullptr, 1));
  ASSERT_TRUE(loadDesignPictures(dir.path(), 4, false, p2, nullptr, 2));
  EXPECT_EQ(p2.scale, 2);
  EXPECT_TRUE(samePicture(p2.background, background2x));
  EXPECT_TRUE(samePicture(p2.bar, pixelDoubled(p1.bar)));  // no bar@2x.png: the stand-in
  EXPECT_TRUE(samePicture(p2.boardBlack, pixelDoubled(p1.boardBlack)));
  for (const QImage* img : {&p2.background, &p2.bar, &p2.boardBlack, &p2.stockWhite, &p2.dragWhite})
    EXPECT_EQ(img->devicePixelRatio(), 2.0);
  // ASSERT, because the next lines go through this pointer.
  ASSERT_TRUE(p2.at1x);
  EXPECT_TRUE(samePicture(p2.at1x->background, p1.background));
  EXPECT_TRUE(samePicture(p2.at1x->stockWhite, p1.stockWhite));

  // A missing picture is named at scale 2 as at scale 1, and comes in its size.
  QTemporaryDir empty;
  QString missing;
  EXPECT_FALSE(loadDesignPictures(empty.path(), 4, false, p2, &missing, 2));
  EXPECT_TRUE(missing.endsWith(QStringLiteral("design4/background.png"))) << missing.toStdString();
  EXPECT_EQ(p2.background.size(), QSize(kBackgroundWidth * 2, kBackgroundHeight * 2));
}

TEST(RenderTest, DesignTableAndPieceSets) {
  EXPECT_EQ(designColours(6, false).stockSet, 'T');
  // The second argument is plain mode, in which design 6 changes its stock set from T to R.
  EXPECT_EQ(designColours(6, true).stockSet, 'R');
  EXPECT_EQ(designColours(5, false).boardSet, 'C');
  EXPECT_EQ(designColours(5, false).dragSet, 'V');
  EXPECT_EQ(designColours(0, false).titleText, QColor(24, 24, 24));
  EXPECT_EQ(designColours(0, false).computerLabel, QColor(32, 32, 32));
  EXPECT_EQ(designColours(1, false).frameLine, QColor(32, 32, 32));
  EXPECT_EQ(designColours(9, false).computerLabel, QColor(255, 255, 255));
  EXPECT_EQ(designColours(2, false).stockSet, designColours(3, false).stockSet);  // unknown reads as 3
  // The table checks above need no files and have run by now; what follows compares loaded
  // pictures.
  if (!haveAssets()) return;
  // Design 6 in plain mode takes its stock pieces from set R.
  DesignPictures plain6, r4;
  ASSERT_TRUE(loadDesignPictures(assetsDir(), 6, true, plain6, nullptr));
  // Design 4 has set R as its stock pieces outside plain mode, so it supplies the picture to
  // compare with.
  ASSERT_TRUE(loadDesignPictures(assetsDir(), 4, false, r4, nullptr));
  EXPECT_TRUE(samePicture(plain6.stockWhite, r4.stockWhite));
}

TEST(RenderTest, RenderToolWritesTheWindowAndTheCache) {
  const QString tool = programDir() + QStringLiteral("/quarn-render");
  if (!haveRenderer()) GTEST_SKIP() << "quarn-render or the pictures are not built";
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("w.png"));
  auto run = [&](const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    // EXPECT, since the lambda returns an int and ASSERT would not compile in it. The tool gets up
    // to 60 seconds.
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.exitCode();
  };
  // The board is a string of 24 digits, one for each point.
  ASSERT_EQ(run({"--design", "4", "--board", "120000000000000000000000", "--human-placed", "3", "--computer-placed",
                 "2", "--trail", "1,4", "--out", out, "--cache-out", dir.filePath(QStringLiteral("cache"))}),
            0);
  const QImage shot(out);
  EXPECT_EQ(shot.size(), QSize(kWindowWidth, kWindowHeight));
  // The first picture of the human's cache and the last of the computer's, so both sets and both
  // ends of the numbering are touched.
  EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("cache/S00.png"))).isNull());
  EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("cache/W23.png"))).isNull());
  // One fault in each list: a design the tool does not know, no output file, a board of 2 digits
  // instead of 24, and a trail to point 24 when the last is 23. Design 2 is refused here although
  // designColours reads it as 3.
  for (const QStringList& bad : {QStringList{"--design", "2", "--out", out}, QStringList{"--design", "3"},
                                 QStringList{"--design", "3", "--board", "12", "--out", out},
                                 QStringList{"--design", "3", "--trail", "1,24", "--out", out}})
    EXPECT_EQ(run(bad), 2) << bad.join(' ').toStdString();
}

TEST(RenderTest, TheWindowDrawsAtTheScreensRatio) {
  // quarn-render draws the real window; QT_SCALE_FACTOR sets the screen's ratio.
  const QString tool = programDir() + QStringLiteral("/quarn-render");
  if (!haveRenderer()) GTEST_SKIP() << "quarn-render or the pictures are not built";
  QTemporaryDir dir;
  // Each ratio needs a process of its own, because Qt reads QT_SCALE_FACTOR when the application
  // starts and the test's application is already running.
  auto render = [&](const QString& factor) {
    const QString out = dir.filePath(QStringLiteral("w%1.png").arg(factor));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    // The offscreen platform needs no display, and the screen's own ratio does not mix with the
    // factor.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(tool, {"--design", "3", "--board", "120000000000000000000021", "--trail", "1,4", "--selected", "0",
                   "--out", out});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    return QImage(out).convertToFormat(QImage::Format_RGB32);
  };
  const QImage one = render(QStringLiteral("1")), two = render(QStringLiteral("2")), mid = render(QStringLiteral("1.5"));
  ASSERT_EQ(one.size(), QSize(kWindowWidth, kWindowHeight));
  ASSERT_EQ(two.size(), QSize(kWindowWidth * 2, kWindowHeight * 2));
  // A ratio that is not whole: 1425 / 1.5 = 950 and 1005 / 1.5 = 670, the logical window size.
  ASSERT_EQ(mid.size(), QSize(1425, 1005));
  // Over the board box and the columns (no text there): the 2 x 2 average of
  // the scale-2 frame is the scale-1 frame within a few levels, and the scale-2
  // frame is not the scale-1 frame with its pixels doubled (when the art has
  // its @2x pictures).
  const QRect area(kLeftColumnLeft, kColumnTop, kWindowWidth - 2, kColumnHeight);
  double sum = 0;
  // count goes up by 3 a pixel, one for each colour channel, so sum / count is the mean difference
  // of a channel. nonUniformBlocks goes up by at most 1 a pixel.
  int count = 0, nonUniformBlocks = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb a = two.pixel(2 * x, 2 * y), b = two.pixel(2 * x + 1, 2 * y), c = two.pixel(2 * x, 2 * y + 1),
                 d = two.pixel(2 * x + 1, 2 * y + 1);
      // A doubled picture has four equal pixels in each block, so a block that differs inside
      // shows detail that scale 1 cannot hold.
      if (a != b || a != c || a != d) ++nonUniformBlocks;
      const QRgb e = one.pixel(x, y);
      // Adding 2 rounds the average to the nearest level: 10, 10, 11, 11 gives 44 / 4 = 11, where
      // plain division would give 10.
      auto part = [](int p, int q, int r, int t) { return (p + q + r + t + 2) / 4; };
      sum += std::abs(part(qRed(a), qRed(b), qRed(c), qRed(d)) - qRed(e)) +
             std::abs(part(qGreen(a), qGreen(b), qGreen(c), qGreen(d)) - qGreen(e)) +
             std::abs(part(qBlue(a), qBlue(b), qBlue(c), qBlue(d)) - qBlue(e));
      count += 3;
    }
  EXPECT_LT(sum / count, 4.0);
  if (QFileInfo::exists(assetsDir() + QStringLiteral("/design3/background@2x.png"))) {
    // count / 3 is the number of pixels compared, so more than a quarter of the blocks must hold
    // finer detail: over 100 for 400 pixels.
    EXPECT_GT(nonUniformBlocks, count / 3 / 4);
  }
}

}  // namespace
}  // namespace quarn::ui
