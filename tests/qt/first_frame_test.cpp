// The first frame composed ahead on its own thread: it is the window's own
// first rendering pass and bars, and the window takes it only when it asks
// for exactly that frame.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "qt_test_app.h"
#include "ui/first_frame.h"
#include "ui/main_window.h"
#include "tests/state_access.h"

namespace quarn::ui {
namespace {

const QString kAssets = QStringLiteral(QUARN_PROGRAM_DIR "/assets");

// Equal pixel for pixel (RGB32: the alpha byte means nothing), with the
// same device pixel ratio; names the first difference.
::testing::AssertionResult sameImage(const char* name, const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.devicePixelRatio() != b.devicePixelRatio())
    return ::testing::AssertionFailure() << name << ": sizes or ratios differ";
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if ((ra[x] | 0xFF000000u) != (rb[x] | 0xFF000000u))
        return ::testing::AssertionFailure() << name << ": first difference at (" << x << ", " << y << ")";
  }
  return ::testing::AssertionSuccess();
}

void expectSameImages(const WindowImages& a, const WindowImages& b) {
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_TRUE(sameImage("canvas", a.canvas, b.canvas));
  EXPECT_TRUE(sameImage("board box", a.boardBox, b.boardBox));
  EXPECT_TRUE(sameImage("left column background", a.leftColumnBackground, b.leftColumnBackground));
  EXPECT_TRUE(sameImage("right column background", a.rightColumnBackground, b.rightColumnBackground));
  EXPECT_TRUE(sameImage("left column", a.leftColumn, b.leftColumn));
  EXPECT_TRUE(sameImage("right column", a.rightColumn, b.rightColumn));
  EXPECT_TRUE(sameImage("title bar", a.titleBar, b.titleBar));
  EXPECT_TRUE(sameImage("status bar", a.statusBar, b.statusBar));
  EXPECT_TRUE(sameImage("title bar at 1x", a.titleBarAt1x, b.titleBarAt1x));
  EXPECT_EQ(a.columnFlat, b.columnFlat);
  EXPECT_EQ(a.overlayColour, b.overlayColour);
}

struct Case {
  int design;
  bool plain;
  int color;
  int scale;
};

// The thread's images start uncovered, not black: every pixel the window
// shows must still be the pass's, at both scales and in plain mode.
TEST(FirstFrame, IsTheFirstRenderingPassAndBarsOfAFreshGame) {
  for (const Case& c : {Case{3, false, 1, 1}, Case{5, false, 0, 2}, Case{9, true, 1, 2}, Case{0, false, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "design " << c.design << (c.plain ? " plain" : "") << " colour " << c.color
                                    << " scale " << c.scale);
    FirstFrame ahead({kAssets, c.design, c.plain, c.color, c.scale});
    const std::unique_ptr<ComposedFrame> frame = ahead.take();
    ASSERT_TRUE(frame);

    DesignPictures pictures;
    ASSERT_TRUE(loadDesignPictures(kAssets, c.design, c.plain, pictures, nullptr, c.scale));
    WindowImages images(c.scale);
    RenderFlags flags;
    flags.plain = c.plain;
    const GameState fresh;
    EXPECT_EQ(RenderPass(images, pictures, flags, fresh, c.color, false), PassResult::Full);
    renderGUI(images, pictures);
    expectSameImages(frame->images, images);
    EXPECT_EQ(frame->flagsAfter.StockDrawnColor, flags.StockDrawnColor);
    EXPECT_FALSE(ahead.take());  // handed over once
  }
}

// The scale the desktop sets (its Xft.dpi, read on the composing thread)
// replaces the key's: the frame, the icon and the key follow it.
TEST(FirstFrame, ComposesAtTheScaleTheDesktopSets) {
  EXPECT_EQ(likelyImageScale(192), 2);
  EXPECT_EQ(likelyImageScale(144), 2);
  FirstFrame ahead({kAssets, 3, false, 1, 1}, [] { return likelyImageScale(192); });
  EXPECT_EQ(ahead.key().scale, 2);
  const std::unique_ptr<ComposedFrame> frame = ahead.take();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->images.scale, 2);
  EXPECT_EQ(frame->images.canvas.devicePixelRatio(), 2.0);
  // The icon's files at 2x come with those at 1x.
  FirstFrame atOne({kAssets, 3, false, 1, 1});
  EXPECT_GT(ahead.takeIconPictures().size(), atOne.takeIconPictures().size());
}

TEST(FirstFrame, MissingPicturesGiveNoFrame) {
  FirstFrame ahead({QStringLiteral("/nonexistent/assets"), 3, false, 1, 1});
  EXPECT_FALSE(ahead.take());
}

// A window that shows design 5 with "Color" 1 (at scale 1 offscreen, at 2
// with QT_SCALE_FACTOR=2).
struct Window {
  MemorySettings settings;
  std::unique_ptr<MainWindow> window;
  explicit Window(FirstFrame* ahead) {
    ensureApplication();
    writeNumber(settings, settings::kDesign, 5);
    writeNumber(settings, settings::kColor, 1);
    window = std::make_unique<MainWindow>(settings, kAssets, false, ahead);
  }
  void firstPass(GameState& s) {
    window->RenderPass(s);
    window->renderGUI();
  }
};

TEST(FirstFrame, WindowTakesOnlyTheFrameItWouldComposeAndLooksTheSameEitherWay) {
  struct Offer {
    const char* what;
    FirstFrameKey key;
    int humanPlaced;  // the board of the window's first pass
    bool taken;
  };
  const int scale = Window(nullptr).window->images().scale, other = 3 - scale;
  const Offer offers[] = {
      {"the same frame", {kAssets, 5, false, 1, scale}, 0, true},
      {"another design", {kAssets, 3, false, 1, scale}, 0, false},
      {"another colour", {kAssets, 5, false, 0, scale}, 0, false},
      {"plain mode", {kAssets, 5, true, 1, scale}, 0, false},
      {"another scale", {kAssets, 5, false, 1, other}, 0, false},
      {"taken, but the first pass draws another board", {kAssets, 5, false, 1, scale}, 4, true},
  };
  for (const Offer& o : offers) {
    SCOPED_TRACE(o.what);
    FirstFrame ahead(o.key);
    Window with(&ahead);
    EXPECT_EQ(ahead.take() == nullptr, o.taken);

    Window without(nullptr);
    GameState a, b;
    posOf(a).HumanPlaced = posOf(b).HumanPlaced = o.humanPlaced;
    with.firstPass(a);
    without.firstPass(b);
    expectSameImages(with.window->images(), without.window->images());
    EXPECT_EQ(with.window->flags().StockDrawnColor, without.window->flags().StockDrawnColor);
    EXPECT_EQ(with.window->overlayColour(), without.window->overlayColour());
    // The title bar's icon, from the pictures read ahead or from the files.
    EXPECT_TRUE(sameImage("icon", static_cast<QLabel*>(with.window->iconArea())->pixmap().toImage(),
                          static_cast<QLabel*>(without.window->iconArea())->pixmap().toImage()));
  }
}

}  // namespace
}  // namespace quarn::ui
