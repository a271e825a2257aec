// The board's pixel work against the pixel-by-pixel reference of the rules:
// the piece cache of a game start, the side columns and stocks of a rendering
// pass, and one move trail; each at scale 1 and at scale 2.
#include <benchmark/benchmark.h>

#include <QImage>
#include <array>
#include <memory>
#include <random>

#include "tests/qt/render_reference.h"
#include "ui/render.h"

namespace {

using namespace quarn;
using namespace quarn::ui;

// The same seed gives the same pixels in each run, so timings from different runs cover equal
// input. Scale 2 draws its own noise at the doubled size; it is not scale 1 enlarged.
QImage noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    // Format_RGB32 keeps each pixel as one 32-bit QRgb, which is why a row can be written through
    // this pointer instead of pixel by pixel.
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgb(rng() % 256, rng() % 256, rng() % 256);
  }
  return img;
}

// A piece picture: an opaque disc on its key colour, the lower part on the shadow key.
QImage piece(int w, int h, QRgb colour, int scale) {
  QImage img(w * scale, h * scale, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // The radius comes from the width alone: a 45 x 41 picture has its centre at (22, 20) and r
      // = 22, so the disc is cut off at the top and bottom edges.
      const int dx = x - img.width() / 2, dy = y - img.height() / 2, r = img.width() / 2;
      const bool inside = dx * dx + dy * dy <= r * r;
      // h is the height before scaling, so 41 picks out the board pieces at both scales. Their
      // shadow key starts at row 20 of 41, or row 40 of 82 at scale 2; the 45 x 45 pictures get
      // only the first key.
      img.setPixel(x, y, inside ? colour : (h == 41 && y >= 20 * scale ? qRgb(0, 255, 255) : qRgb(255, 0, 255)));
    }
  // From here on Qt treats a 90 x 82 picture as 45 x 41 logical units. The loops above count real
  // pixels and are not affected.
  img.setDevicePixelRatio(scale);
  return img;
}

// Both sets are built on the first call and live until the process ends, so the returned reference
// stays valid. The scale must be 1 or 2, as it is used as an index.
const DesignPictures& pictures(int scale) {
  static const std::array<DesignPictures, 2> p = [] {
    std::array<DesignPictures, 2> out;
    for (int s : {1, 2}) {
      DesignPictures& d = out[s - 1];
      d.design = 4;
      d.scale = s;
      d.background = noise(kBackgroundWidth * s, kBackgroundHeight * s, 1);
      d.bar = noise(kBackgroundWidth * s, kBarStripHeight * s, 2);
      d.boardBlack = piece(45, 41, qRgb(30, 30, 30), s);
      d.boardWhite = piece(45, 41, qRgb(230, 230, 220), s);
      d.stockBlack = d.dragBlack = piece(45, 45, qRgb(30, 30, 30), s);
      d.stockWhite = d.dragWhite = piece(45, 45, qRgb(230, 230, 220), s);
    }
    // This has to follow the loop, when the scale 1 set is complete. QImage shares its pixels
    // between copies, so the second set costs little memory.
    out[1].at1x = std::make_shared<DesignPictures>(out[0]);
    return out;
  }();
  return p[scale - 1];
}

// The windows are shared and writable: what one benchmark draws is still there when the next one
// at the same scale begins.
WindowImages& windowWithBackground(int scale) {
  static std::array<WindowImages, 2> w = [] {
    std::array<WindowImages, 2> out{WindowImages(1), WindowImages(2)};
    for (WindowImages& images : out) {
      // The canvas must be painted first, because the board box is then filled from it.
      paintBackground(images, pictures(images.scale));
      restoreBoardBox(images);
    }
    return out;
  }();
  return w[scale - 1];
}

// Each pair runs at scale 1 (BM_X) and at scale 2 (BM_At2x_X).
#define QUARN_AT_BOTH_SCALES(name)                                   \
  void BM_##name(benchmark::State& state) { name(state, 1); }        \
  BENCHMARK(BM_##name)->Unit(benchmark::kMicrosecond);               \
  void BM_At2x_##name(benchmark::State& state) { name(state, 2); }   \
  BENCHMARK(BM_At2x_##name)->Unit(benchmark::kMicrosecond);

void RenderBoardCache(benchmark::State& state, int scale) {
  WindowImages& w = windowWithBackground(scale);
  for (auto _ : state) {
    // The qualified name calls the renderer, not the benchmark of the same name around it.
    quarn::ui::RenderBoardCache(w, pictures(scale), 0);
    benchmark::DoNotOptimize(w.Cache_W[23].constBits());
  }
}
QUARN_AT_BOTH_SCALES(RenderBoardCache)

void RenderBoardCache_Reference(benchmark::State& state, int scale) {
  WindowImages& w = windowWithBackground(scale);
  const DesignPictures& p = pictures(scale);
  for (auto _ : state) {
    // The pictures are made from the shared board box, where a trail may have been left, so each
    // iteration first brings back the bare board.
    restoreBoardBox(w);
    for (quarn::PointValue side : {quarn::kHuman, quarn::kComputer})
      for (int i = 0; i < 24; ++i) {
        QImage pic = reference::cachePicture(w.boardBox, boardPieceFor(p, 0, side), p.design, i, scale);
        benchmark::DoNotOptimize(pic.constBits());
      }
  }
}
// The macro puts the scale in front of the name, so BM_At2x_RenderBoardCache finds
// BM_At2x_RenderBoardCache_Reference by its prefix and is never set against the scale 1 reference.
QUARN_AT_BOTH_SCALES(RenderBoardCache_Reference)

// Side columns and both full stocks, once the background is on the canvas.
void RenderPass(benchmark::State& state, int scale) {
  WindowImages& w = windowWithBackground(scale);
  const DesignPictures& p = pictures(scale);
  RenderFlags f;
  for (auto _ : state) {
    renderColumns(w, p, f);
    drawHumanStock(w, p, f, 0, 9);
    drawComputerStock(w, p, f, 0, 9);
    benchmark::DoNotOptimize(w.rightColumn.constBits());
  }
}
QUARN_AT_BOTH_SCALES(RenderPass)

void RenderPass_Reference(benchmark::State& state, int scale) {
  WindowImages& w = windowWithBackground(scale);
  const DesignPictures& p = pictures(scale);
  QImage left, right;
  for (auto _ : state) {
    reference::columns(w.canvas, left, right, scale);
    QImage l = reference::stock(left, w.canvas, 0, p.stockBlack, false, 9, -1, scale);
    QImage r = reference::stock(right, w.canvas, kRightColumnLeft, p.stockWhite, false, 9, -1, scale);
    benchmark::DoNotOptimize(l.constBits());
    benchmark::DoNotOptimize(r.constBits());
  }
}
QUARN_AT_BOTH_SCALES(RenderPass_Reference)

void DrawMovingLine(benchmark::State& state, int scale) {
  WindowImages& w = windowWithBackground(scale);
  for (auto _ : state) {
    // The box is not restored between iterations, so the time covers the trail alone, drawn over
    // the one before. The reference does the same between the same two points.
    quarn::ui::DrawMovingLine(w, false, 0, 6);
    benchmark::DoNotOptimize(w.boardBox.constBits());
  }
}
QUARN_AT_BOTH_SCALES(DrawMovingLine)

void DrawMovingLine_Reference(benchmark::State& state, int scale) {
  WindowImages& w = windowWithBackground(scale);
  for (auto _ : state) {
    reference::trail(w.boardBox, 0, 6, scale);
    benchmark::DoNotOptimize(w.boardBox.constBits());
  }
}
QUARN_AT_BOTH_SCALES(DrawMovingLine_Reference)

}  // namespace
