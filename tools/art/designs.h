// The ten designs: background with the board in perspective, and the bar strip.
#pragma once

#include <vector>

#include <QImage>

#include "materials.h"

namespace quarn::art {

constexpr int kBackgroundWidth = 950, kBackgroundHeight = 605;
constexpr int kBarWidth = 950, kBarHeight = 60;
constexpr int kBoardBoxX = 151, kBoardBoxY = 60;  // the board box inside the background

struct Point2 {
  double x = 0, y = 0;
};

// Where the lines of point 0..23 cross, in board-box pixels (the move
// trail's anchors of game/geometry.h).
Point2 anchor(int point);
// The board's lines, as pairs of neighbouring points.
extern const int kLines[32][2];

enum class LineStyle {
  Engraved,  // dark groove with a light lower-right edge
  Inlaid,    // a light inlay with a dark lower-right shadow
};

struct Design {
  int number = 0;
  Material board;
  Material table;
  LineStyle lines = LineStyle::Engraved;
  Rgb inlay;             // inlay colour (Inlaid only)
  bool varnish = false;  // a soft gloss on the slab
  Material bar;
  // The felt lining of the stock trays: a deep colour, so that black pieces
  // stand off it by its hue and white ones by its depth.
  Rgb tray;
};

const std::vector<Design>& designs();

// At `scale` device pixels per picture pixel (1 or 2): the same picture
// sampled at that density.
QImage drawBackground(const Design& d, int scale);
QImage drawBar(const Design& d, int scale);

}  // namespace quarn::art
