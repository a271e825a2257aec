// The board of Nine Men's Morris as this game numbers it: 24 points, the 16
// mills in their scan order, the neighbour relation and the point cells.
// Plain data and small pure functions; no state and no Qt.
#pragma once

#include <array>
#include <cstdint>

namespace quarn {

// What one point holds. The side numbers never change with the colours shown.
using PointValue = std::uint8_t;
inline constexpr PointValue kEmpty = 0;
inline constexpr PointValue kHuman = 1;     // the player ("Schwarz")
inline constexpr PointValue kComputer = 2;  // the computer ("Weiss")

inline constexpr int kPoints = 24;
inline constexpr int kNoPoint = 99;    // "no point" in selections and exclusions
inline constexpr int kNone = -99;      // "none" in the drag state and stamps
inline constexpr int kPiecesPerSide = 9;
// In the moving phase a side with this many pieces jumps instead of sliding,
// and a side with fewer has lost.
inline constexpr int kJumpingPieces = 3;
// With the move limit on, the game ends after this many moves of the player.
inline constexpr int kMoveLimit = 50;
// After this many computer turns without a mill the computer offers a draw;
// declined, the count goes back to kGiveUpOfferAgain, so the offer comes
// again seven turns later.
inline constexpr int kGiveUpOfferTurns = 15;
inline constexpr int kGiveUpOfferAgain = 8;

using BoardArray = std::array<PointValue, kPoints>;
// Per point, the index 0..8 of the piece control standing there.
using PieceArray = std::array<int, kPoints>;

using Mill = std::array<int, 3>;
inline constexpr int kMills = 16;

// The 16 mills in scan order (#1 first). Every scan over mills uses this order.
inline constexpr std::array<Mill, kMills> kMillTable{{
    {1, 4, 2}, {1, 6, 0}, {0, 5, 3}, {2, 7, 3},
    {10, 14, 12}, {12, 9, 13}, {11, 15, 13}, {10, 8, 11},
    {18, 16, 21}, {21, 22, 23}, {20, 17, 23}, {18, 19, 20},
    {4, 14, 16}, {22, 9, 7}, {17, 15, 5}, {6, 8, 19},
}};

// Neighbours of each point in ascending order; -1 pads the shorter lists.
inline constexpr std::array<std::array<int, 4>, kPoints> kNeighbours{{
    {5, 6, -1, -1},   {4, 6, -1, -1},   {4, 7, -1, -1},   {5, 7, -1, -1},
    {1, 2, 14, -1},   {0, 3, 15, -1},   {0, 1, 8, -1},    {2, 3, 9, -1},
    {6, 10, 11, 19},  {7, 12, 13, 22},  {8, 14, -1, -1},  {8, 15, -1, -1},
    {9, 14, -1, -1},  {9, 15, -1, -1},  {4, 10, 12, 16},  {5, 11, 13, 17},
    {14, 18, 21, -1}, {15, 20, 23, -1}, {16, 19, -1, -1}, {8, 18, 20, -1},
    {17, 19, -1, -1}, {16, 22, -1, -1}, {9, 21, 23, -1},  {17, 22, -1, -1},
}};

// The twelve cross-line points in the order of the hold flags.
inline constexpr std::array<int, 12> kHoldFlagPoints{4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 19, 22};

// Bit masks over the 24 points: bit p stands for point p.
using PointMask = std::uint32_t;
inline constexpr PointMask bit(int p) { return PointMask{1} << p; }
inline constexpr PointMask kAllPoints = (PointMask{1} << kPoints) - 1;

inline constexpr PointMask millMask(const Mill& m) { return bit(m[0]) | bit(m[1]) | bit(m[2]); }

inline constexpr std::array<PointMask, kPoints> kNeighbourMasks = [] {
  std::array<PointMask, kPoints> masks{};
  for (int p = 0; p < kPoints; ++p)
    for (int n : kNeighbours[p])
      if (n >= 0) masks[p] |= bit(n);
  return masks;
}();

inline constexpr bool isPoint(int p) { return p >= 0 && p < kPoints; }

inline constexpr bool areNeighbours(int a, int b) {
  return isPoint(a) && isPoint(b) && (kNeighbourMasks[a] & bit(b)) != 0;
}

// The board as three masks, the form every pattern test works on.
struct Position {
  PointMask empty = kAllPoints;
  PointMask human = 0;
  PointMask computer = 0;

  static constexpr Position of(const BoardArray& board) {
    Position pos{0, 0, 0};
    for (int p = 0; p < kPoints; ++p) {
      if (board[p] == kHuman) pos.human |= bit(p);
      else if (board[p] == kComputer) pos.computer |= bit(p);
      else pos.empty |= bit(p);
    }
    return pos;
  }
  constexpr PointMask of(PointValue side) const {
    return side == kHuman ? human : side == kComputer ? computer : empty;
  }
};

int countPieces(const BoardArray& board, PointValue side);

}  // namespace quarn
