// Where everything lies in the game window, in window pixels: the window and
// its bars, the stock columns and their drag handles, the board box and the
// cells of its 24 points, the pieces and the floating drag piece. Plain
// numbers without Qt, so the controller's hit tests, the driver's simulated
// drags and the Qt window's widgets all use the same values.
#pragma once

#include <array>

#include "rules/board.h"

namespace quarn {

// ---- The window and its bars -------------------------------------------------------

inline constexpr int kWindowWidth = 950;
inline constexpr int kWindowHeight = 670;
inline constexpr int kTitleContainerHeight = 41;  // the frame-coloured container at the top
inline constexpr int kTitleBarLeft = 1;           // the title bar proper inside it
inline constexpr int kTitleBarTop = 1;
inline constexpr int kTitleBarWidth = 948;
inline constexpr int kTitleBarHeight = 40;
inline constexpr int kStatusBarHeight = 29;
inline constexpr int kStatusBarTop = kWindowHeight - 1 - kStatusBarHeight;  // above the bottom line
inline constexpr int kStatusBarWidth = kWindowWidth;

// The design pictures: the background below the title container, and the
// strip both bars are cut from.
inline constexpr int kBackgroundWidth = 950;
inline constexpr int kBackgroundHeight = 605;
inline constexpr int kBarStripHeight = 60;

// ---- The stock columns and the player's drag handles ---------------------------------

inline constexpr int kColumnWidth = 55;
inline constexpr int kColumnTop = kTitleContainerHeight;
inline constexpr int kColumnHeight = kStatusBarTop - kColumnTop;
inline constexpr int kLeftColumnLeft = 1;                    // the player's stock
inline constexpr int kRightColumnLeft = kStatusBarWidth - 56;  // the computer's stock

// Stock handle k (0..8) lies at (kStockHandleLeft, stockHandleTop(k)) inside
// the left column, one per stock piece from the top.
inline constexpr int kStockHandleLeft = 7;
inline constexpr int kStockHandleSize = 41;
constexpr int stockHandleTop(int k) { return 12 + 50 * k; }

// A stock drag redraws the stock without the dragged piece once the pointer is
// this far right of the handle's corner, and shows the floating piece once its
// corner is this far right in the window (past the column).
inline constexpr int kStockRedrawPointerX = 60;
inline constexpr int kFloatingShownFromX = 57;

// ---- The board box and its points ------------------------------------------------------

inline constexpr int kBoardBoxWidth = 647;
inline constexpr int kBoardBoxHeight = 443;
inline constexpr int kBoardBoxLeft = (kWindowWidth - kBoardBoxWidth) / 2;  // 151
inline constexpr int kBoardBoxTop = kTitleContainerHeight + 60;                // 101

// Top-left corner of each point's cell inside the board box; every cell is
// 45 x 47 pixels. Row numbers the seven screen rows from back (1) to front (7).
struct PointCell {
  int x;
  int y;
  int row;
};
inline constexpr int kCellWidth = 45;
inline constexpr int kCellHeight = 47;
inline constexpr std::array<PointCell, kPoints> kPointCells{{
    {58, 368, 7},  {110, 22, 1},  {494, 22, 1},  {546, 368, 7}, {302, 22, 1},
    {302, 368, 7}, {90, 172, 4},  {514, 172, 4}, {154, 172, 4}, {450, 172, 4},
    {168, 65, 2},  {146, 306, 6}, {436, 65, 2},  {458, 306, 6}, {302, 65, 2},
    {302, 306, 6}, {302, 108, 3}, {302, 248, 5}, {226, 108, 3}, {218, 172, 4},
    {214, 248, 5}, {378, 108, 3}, {386, 172, 4}, {390, 248, 5},
}};

// Where the lines of each point meet on the board picture (board-box pixels):
// the ends of the move trail. A piece standing in its cell touches the board
// at the cell's corner plus kFootOffset, and its lines cross there, so the
// piece stands on its point. Each crossing is nudged by at most 2 pixels
// (kFootNudge) so that the three points of every mill lie on one straight
// line: the cells are not an exact perspective grid, and with the offset
// alone the middle points of the sides would sit 2.5 to 4 pixels off their
// lines. A pixel's crossing is its centre, (x + 0.5, y + 0.5).
struct BoardSpot {
  int x;
  int y;
};
inline constexpr BoardSpot kFootOffset{22, 28};
inline constexpr std::array<int, kPoints> kFootNudge{
    0, 1, -1, 0, 0, 0, -2, 2, 2, -2, -2, -2, 2, 2, 0, 0, 0, 0, -1, 2, 0, 1, -2, 0,
};
inline constexpr std::array<BoardSpot, kPoints> kTrailAnchors = [] {
  std::array<BoardSpot, kPoints> a{};
  for (int p = 0; p < kPoints; ++p)
    a[p] = {kPointCells[p].x + kFootOffset.x + kFootNudge[p], kPointCells[p].y + kFootOffset.y};
  return a;
}();

// The trail's brightening mask.
inline constexpr int kMaskWidth = 600;
inline constexpr int kMaskHeight = 420;

// ---- Pieces -------------------------------------------------------------------------------

inline constexpr int kBoardPieceWidth = 45;
inline constexpr int kBoardPieceHeight = 41;
inline constexpr int kStockPieceSize = 45;

// The click targets over the pieces: the computer's are 41 pixels square, the
// player's grow by screen row 1..7 (index 0 unused).
inline constexpr int kPieceControlSize = 41;
inline constexpr std::array<int, 8> kClickTargetSize{0, 41, 42, 43, 44, 45, 46, 47};

// The floating piece under the pointer: the drag picture on its background,
// 50 pixels square (the bare stock picture in plain mode). The pointer holds
// it kGripOffset pixels right of and below its corner, so a drop lands on the
// cell whose corner lies within that distance of the floating piece's.
inline constexpr int kFloatingPieceSize = 50;
inline constexpr int kGripOffset = 20;
// The patch of the board painted over when a piece is lifted off its point.
inline constexpr int kLiftedPatchSize = 50;

}  // namespace quarn
