// The piece pictures: board pieces with their two key colours, stock and
// drag pieces on a flat key colour.
#pragma once

#include <vector>

#include <QImage>

#include "paint_kit.h"

namespace quarn::art {

enum class PieceLook { Classic, Stone, Metal };

struct PieceSet {
  char name;
  bool onBoard;   // 45 x 41 with a shadow key, else 45 x 45 seen more from above
  PieceLook look;
  QRgb key;       // the colour that counts as transparent (a stock set's plain background)
};

constexpr QRgb kBoardPieceKey = 0xFFFF00FFu;   // magenta
constexpr QRgb kBoardShadowKey = 0xFF00FF00u;  // green

const std::vector<PieceSet>& pieceSets();

// The piece at `scale` device pixels per picture pixel (1 or 2).
QImage drawPiece(const PieceSet& set, bool white, int scale);

}  // namespace quarn::art
