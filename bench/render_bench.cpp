// The board's pixel work against the pixel-by-pixel reference of the rules:
// the piece cache of a game start, the side columns and stocks of a rendering
// pass, and one move trail.
#include <benchmark/benchmark.h>

#include <QImage>
#include <random>

#include "tests/qt/render_reference.h"
#include "ui/render.h"

namespace {

using namespace quarn::ui;

QImage noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgb(rng() % 256, rng() % 256, rng() % 256);
  }
  return img;
}

// A piece picture: an opaque disc on its key colour, the lower part on the shadow key.
QImage piece(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      const bool inside = dx * dx + dy * dy <= (w / 2) * (w / 2);
      img.setPixel(x, y, inside ? colour : (h == 41 && y >= 20 ? qRgb(0, 255, 255) : qRgb(255, 0, 255)));
    }
  return img;
}

const DesignPictures& pictures() {
  static const DesignPictures p = [] {
    DesignPictures d;
    d.design = 4;
    d.background = noise(kBackgroundWidth, kBackgroundHeight, 1);
    d.bar = noise(kBackgroundWidth, kBarStripHeight, 2);
    d.boardBlack = piece(45, 41, qRgb(30, 30, 30));
    d.boardWhite = piece(45, 41, qRgb(230, 230, 220));
    d.stockBlack = d.dragBlack = piece(45, 45, qRgb(30, 30, 30));
    d.stockWhite = d.dragWhite = piece(45, 45, qRgb(230, 230, 220));
    return d;
  }();
  return p;
}

WindowImages& windowWithBackground() {
  static WindowImages w = [] {
    WindowImages images;
    paintBackground(images, pictures());
    restoreBoardBox(images);
    return images;
  }();
  return w;
}

void BM_RenderBoardCache(benchmark::State& state) {
  WindowImages& w = windowWithBackground();
  for (auto _ : state) {
    RenderBoardCache(w, pictures(), 0);
    benchmark::DoNotOptimize(w.Cache_W[23].constBits());
  }
}
BENCHMARK(BM_RenderBoardCache)->Unit(benchmark::kMicrosecond);

void BM_RenderBoardCache_Reference(benchmark::State& state) {
  WindowImages& w = windowWithBackground();
  for (auto _ : state) {
    restoreBoardBox(w);
    for (quarn::PointValue side : {quarn::kHuman, quarn::kComputer})
      for (int i = 0; i < 24; ++i) {
        QImage pic = reference::cachePicture(w.boardBox, boardPieceFor(pictures(), 0, side), pictures().design, i);
        benchmark::DoNotOptimize(pic.constBits());
      }
  }
}
BENCHMARK(BM_RenderBoardCache_Reference)->Unit(benchmark::kMicrosecond);

// Side columns and both full stocks, once the background is on the canvas.
void BM_RenderPass(benchmark::State& state) {
  WindowImages& w = windowWithBackground();
  RenderFlags f;
  for (auto _ : state) {
    renderColumns(w, pictures(), f);
    drawHumanStock(w, pictures(), f, 0, 9);
    drawComputerStock(w, pictures(), f, 0, 9);
    benchmark::DoNotOptimize(w.rightColumn.constBits());
  }
}
BENCHMARK(BM_RenderPass)->Unit(benchmark::kMicrosecond);

void BM_RenderPass_Reference(benchmark::State& state) {
  WindowImages& w = windowWithBackground();
  QImage left, right;
  for (auto _ : state) {
    reference::columns(w.canvas, left, right);
    QImage l = reference::stock(left, w.canvas, 0, pictures().stockBlack, false, 9, -1);
    QImage r = reference::stock(right, w.canvas, kRightColumnLeft, pictures().stockWhite, false, 9, -1);
    benchmark::DoNotOptimize(l.constBits());
    benchmark::DoNotOptimize(r.constBits());
  }
}
BENCHMARK(BM_RenderPass_Reference)->Unit(benchmark::kMicrosecond);

void BM_DrawMovingLine(benchmark::State& state) {
  WindowImages& w = windowWithBackground();
  for (auto _ : state) {
    DrawMovingLine(w, false, 0, 6);
    benchmark::DoNotOptimize(w.boardBox.constBits());
  }
}
BENCHMARK(BM_DrawMovingLine)->Unit(benchmark::kMicrosecond);

void BM_DrawMovingLine_Reference(benchmark::State& state) {
  WindowImages& w = windowWithBackground();
  for (auto _ : state) {
    reference::trail(w.boardBox, 0, 6);
    benchmark::DoNotOptimize(w.boardBox.constBits());
  }
}
BENCHMARK(BM_DrawMovingLine_Reference)->Unit(benchmark::kMicrosecond);

}  // namespace
