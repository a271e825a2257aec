// The window's geometry (game/geometry.h) as Qt values, for the widgets and
// the drawing code.
#pragma once

#include <QPoint>
#include <QRect>

#include "game/geometry.h"

namespace quarn::ui {

// The top-left corner of point p's cell inside the board box.
inline QPoint cellCorner(int p) { return {quarn::kPointCells[p].x, quarn::kPointCells[p].y}; }
inline QRect cellRect(int p) { return {cellCorner(p), QSize(quarn::kCellWidth, quarn::kCellHeight)}; }
// The board box in window pixels.
inline constexpr QRect kBoardBoxRect{quarn::kBoardBoxLeft, quarn::kBoardBoxTop, quarn::kBoardBoxWidth,
                                     quarn::kBoardBoxHeight};

}  // namespace quarn::ui
