// The points' neighbours by direction on the screen: from each point, the
// point joined to it by a line that lies up, down, left or right of it in the
// window. The board in perspective keeps every line either across the screen
// (the rows) or down it (the ring sides, slanted, and the two middle cross
// lines), so a point has at most one neighbour per direction. The keyboard's
// focus point walks this table.
#pragma once

#include <array>

#include "rules/board.h"

namespace quarn {

enum class ScreenDirection { Up, Down, Left, Right };
inline constexpr int kScreenDirections = 4;

// kScreenNeighbours[p][d]: the neighbour of point p in direction d (in the
// order of ScreenDirection), -1 where no line leaves p that way.
inline constexpr std::array<std::array<int, kScreenDirections>, kPoints> kScreenNeighbours{{
    //  up  down left right
    {6, -1, -1, 5},    // 0  outer, bottom-left corner
    {-1, 6, -1, 4},    // 1  outer, top-left corner
    {-1, 7, 4, -1},    // 2  outer, top-right corner
    {7, -1, 5, -1},    // 3  outer, bottom-right corner
    {-1, 14, 1, 2},    // 4  outer, top middle
    {15, -1, 0, 3},    // 5  outer, bottom middle
    {1, 0, -1, 8},     // 6  outer, left middle
    {2, 3, 9, -1},     // 7  outer, right middle
    {10, 11, 6, 19},   // 8  middle, left middle
    {12, 13, 22, 7},   // 9  middle, right middle
    {-1, 8, -1, 14},   // 10 middle, top-left corner
    {8, -1, -1, 15},   // 11 middle, bottom-left corner
    {-1, 9, 14, -1},   // 12 middle, top-right corner
    {9, -1, 15, -1},   // 13 middle, bottom-right corner
    {4, 16, 10, 12},   // 14 middle, top middle
    {17, 5, 11, 13},   // 15 middle, bottom middle
    {14, -1, 18, 21},  // 16 inner, top middle
    {-1, 15, 20, 23},  // 17 inner, bottom middle
    {-1, 19, -1, 16},  // 18 inner, top-left corner
    {18, 20, 8, -1},   // 19 inner, left middle
    {19, -1, -1, 17},  // 20 inner, bottom-left corner
    {-1, 22, 16, -1},  // 21 inner, top-right corner
    {21, 23, -1, 9},   // 22 inner, right middle
    {22, -1, 17, -1},  // 23 inner, bottom-right corner
}};

// Where the focus goes from p in direction d: the neighbour there, or p
// itself when no line leaves p that way (or p is no point).
constexpr int screenNeighbour(int p, ScreenDirection d) {
  if (!isPoint(p)) return p;
  const int n = kScreenNeighbours[static_cast<std::size_t>(p)][static_cast<std::size_t>(d)];
  return n < 0 ? p : n;
}

// The point the focus shows on first: the outer ring's top middle.
inline constexpr int kFirstFocusPoint = 4;

}  // namespace quarn
