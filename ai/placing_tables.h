// The rule tables of the computer's placing turn, Tables A to L, in the
// order the rule chain tries them. Each row names the point the computer
// takes when its pattern holds; a row whose point is taken is passed over.
#pragma once

#include <array>

#include "ai/pattern.h"
#include "ai/rule_match.h"

namespace quarn::ai::placing {

using namespace rows;

// ---- Table A: forks ------------------------------------------------------------
// Written with the player's pieces ("H"): the computer takes the fork point
// before the player can. The computer's own forks use rows 1-40 with the
// sides exchanged.
//
// Rows 1-32: one piece on each of the two mills through the fork point X,
// X and the rest of both mills empty.
// Rows 33-48: three pieces aim at two neighbouring fork points on one mill;
// the row takes one of them.
inline constexpr std::array<PlaceRule, 48> kForkRows{{
    {pattern("H 23 15; E 20 17 5"), 17},   // 1
    {pattern("H 20 15; E 17 23 5"), 17},   // 2
    {pattern("H 17 11; E 15 13 5"), 15},   // 3
    {pattern("H 17 13; E 11 15 5"), 15},   // 4
    {pattern("H 11 5; E 17 15 13"), 15},   // 5
    {pattern("H 13 5; E 17 11 15"), 15},   // 6
    {pattern("H 0 15; E 5 3 17"), 5},      // 7
    {pattern("H 3 15; E 0 5 17"), 5},      // 8
    {pattern("H 16 10; E 14 12 4"), 14},   // 9
    {pattern("H 16 12; E 10 14 4"), 14},   // 10
    {pattern("H 10 4; E 16 14 12"), 14},   // 11
    {pattern("H 12 4; E 16 10 14"), 14},   // 12
    {pattern("H 1 14; E 4 2 16"), 4},      // 13
    {pattern("H 2 14; E 1 4 16"), 4},      // 14
    {pattern("H 18 14; E 16 21 4"), 16},   // 15
    {pattern("H 21 14; E 18 16 4"), 16},   // 16
    {pattern("H 19 10; E 8 11 6"), 8},     // 17
    {pattern("H 19 11; E 10 8 6"), 8},     // 18
    {pattern("H 10 6; E 19 8 11"), 8},     // 19
    {pattern("H 11 6; E 19 10 8"), 8},     // 20
    {pattern("H 18 8; E 19 20 6"), 19},    // 21
    {pattern("H 20 8; E 18 19 6"), 19},    // 22
    {pattern("H 1 8; E 6 0 19"), 6},       // 23
    {pattern("H 0 8; E 1 6 19"), 6},       // 24
    {pattern("H 21 9; E 22 23 7"), 22},    // 25
    {pattern("H 23 9; E 21 22 7"), 22},    // 26
    {pattern("H 22 12; E 9 13 7"), 9},     // 27
    {pattern("H 22 13; E 12 9 7"), 9},     // 28
    {pattern("H 12 7; E 22 9 13"), 9},     // 29
    {pattern("H 13 7; E 22 12 9"), 9},     // 30
    {pattern("H 2 9; E 7 3 22"), 7},       // 31
    {pattern("H 3 9; E 2 7 22"), 7},       // 32
    {pattern("H 1 8 5; E 6 0"), 0},        // 33
    {pattern("H 4 8 0; E 1 6"), 1},        // 34
    {pattern("H 2 9 5; E 7 3"), 3},        // 35
    {pattern("H 4 9 3; E 2 7"), 2},        // 36
    {pattern("H 1 14 7; E 4 2"), 2},       // 37
    {pattern("H 6 14 2; E 1 4"), 1},       // 38
    {pattern("H 6 15 3; E 0 5"), 0},       // 39
    {pattern("H 0 15 7; E 5 3"), 3},       // 40
    {pattern("H 10 19 15; E 8 11"), 11},   // 41
    {pattern("H 14 19 11; E 10 8"), 10},   // 42
    {pattern("H 12 22 15; E 9 13"), 13},   // 43
    {pattern("H 14 22 13; E 12 9"), 12},   // 44
    {pattern("H 10 16 9; E 14 12"), 12},   // 45
    {pattern("H 8 16 12; E 10 14"), 10},   // 46
    {pattern("H 11 17 9; E 15 13"), 13},   // 47
    {pattern("H 8 17 13; E 11 15"), 11},   // 48
}};

// The computer's own forks: rows 1-40 with the computer's pieces.
inline constexpr std::array<PlaceRule, 40> kOwnForkRows = [] {
  std::array<PlaceRule, 40> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {swapSides(kForkRows[i].when), kForkRows[i].at};
  return out;
}();

// The late fork prevention: rows 37, 38, 40 and 39, in this order.
inline constexpr std::array<int, 4> kLateForkRowNumbers{37, 38, 40, 39};
inline constexpr std::array<PlaceRule, 4> kLateForkRows = [] {
  std::array<PlaceRule, 4> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kForkRows[kLateForkRowNumbers[i] - 1];
  return out;
}();

// ---- Table B: opposite corner ----------------------------------------------------
// The player's only piece on a ring is a corner: take the opposite corner.
inline constexpr std::array<PlaceRule, 12> kOppositeCorner{{
    {pattern("H 23; E 16 17 18 19 20 21 22"), 18},
    {pattern("H 20; E 16 17 18 19 21 22 23"), 21},
    {pattern("H 18; E 16 17 19 20 21 22 23"), 23},
    {pattern("H 21; E 16 17 18 19 20 22 23"), 20},
    {pattern("H 13; E 8 9 10 11 12 14 15"), 10},
    {pattern("H 11; E 8 9 10 12 13 14 15"), 12},
    {pattern("H 10; E 8 9 11 12 13 14 15"), 13},
    {pattern("H 12; E 8 9 10 11 13 14 15"), 11},
    {pattern("H 3; E 0 1 2 4 5 6 7"), 1},
    {pattern("H 0; E 1 2 3 4 5 6 7"), 2},
    {pattern("H 1; E 0 2 3 4 5 6 7"), 3},
    {pattern("H 2; E 0 1 3 4 5 6 7"), 0},
}};

// ---- Table C: second reply -------------------------------------------------------
// Exactly three pieces on the board: the player's corner and his second piece
// aim at a fork point; the computer takes the remaining corner of that mill.
inline constexpr std::array<PlaceRule, 32> kSecondReply = [] {
  constexpr std::array<PlaceRule, 32> written{{
      {pattern("H 23 15; C 18"), 20}, {pattern("H 23 9; C 18"), 21},  {pattern("H 20 15; C 21"), 23},
      {pattern("H 20 8; C 21"), 18},  {pattern("H 18 8; C 23"), 20},  {pattern("H 18 14; C 23"), 21},
      {pattern("H 21 9; C 20"), 23},  {pattern("H 21 14; C 20"), 18}, {pattern("H 13 17; C 10"), 11},
      {pattern("H 13 5; C 10"), 11},  {pattern("H 13 22; C 10"), 12}, {pattern("H 13 7; C 10"), 12},
      {pattern("H 11 17; C 12"), 13}, {pattern("H 11 5; C 12"), 13},  {pattern("H 11 19; C 12"), 10},
      {pattern("H 11 6; C 12"), 10},  {pattern("H 10 19; C 13"), 11}, {pattern("H 10 6; C 13"), 11},
      {pattern("H 10 16; C 13"), 12}, {pattern("H 10 4; C 13"), 12},  {pattern("H 12 16; C 11"), 10},
      {pattern("H 12 4; C 11"), 10},  {pattern("H 12 22; C 11"), 13}, {pattern("H 12 7; C 11"), 13},
      {pattern("H 3 15; C 1"), 0},    {pattern("H 3 9; C 1"), 2},     {pattern("H 0 15; C 2"), 3},
      {pattern("H 0 8; C 2"), 1},     {pattern("H 1 14; C 3"), 2},    {pattern("H 1 8; C 3"), 0},
      {pattern("H 2 14; C 0"), 1},    {pattern("H 2 9; C 0"), 3},
  }};
  // The three pieces are the only ones on the board.
  std::array<PlaceRule, 32> alone{};
  for (std::size_t i = 0; i < written.size(); ++i) alone[i] = {withRestEmpty(written[i].when), written[i].at};
  return alone;
}();

// ---- Table E: the opening plan by the draw r13 -------------------------------------
inline constexpr std::array<int, 13> kPlanByDraw{1, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<int, 13> kPlanByDrawLevel1{9, 9, 10, 10, 11, 11, 12, 12, 9, 10, 13, 14, 14};

// ---- Table F: the rows of each opening plan ------------------------------------------
// Plans 1-4 take two corners of the middle ring and then a third one;
// plans 5 and 6 aim at an inner-ring fork, plans 7 and 8 at an outer-ring
// fork; plans 9-14 build one mill for the mill rule to finish.
struct PlanRow {
  int plan;
  PlaceRule rule;
};
inline constexpr std::array<PlanRow, 56> kPlanRows{{
    {1, {pattern("E 10 14 12 9 13"), 13}},
    {1, {pattern("C 13; E 10 14 12 9"), 10}},
    {1, {pattern("C 10 13; E 14 12 9"), 12}},
    {1, {pattern("C 10 13; E 8 11 15"), 11}},
    {1, {pattern("C 13; H 10; E 17 11 15 5"), 17}},
    {1, {pattern("C 17 13; H 10; E 11 15 5"), 15}},
    {2, {pattern("E 10 8 11 15 13"), 10}},
    {2, {pattern("C 10; E 8 11 15 13"), 13}},
    {2, {pattern("C 10 13; E 8 11 15"), 11}},
    {2, {pattern("C 10 13; E 14 12 9"), 12}},
    {2, {pattern("C 10; H 13; E 16 14 12 4"), 16}},
    {2, {pattern("C 16 10; H 13; E 14 12 4"), 14}},
    {3, {pattern("E 11 8 10 14 12"), 11}},
    {3, {pattern("C 11; E 8 10 14 12"), 12}},
    {3, {pattern("C 11 12; E 8 10 14"), 10}},
    {3, {pattern("C 11 12; E 15 13 9"), 13}},
    {3, {pattern("C 11; H 12; E 17 15 13 5"), 17}},
    {3, {pattern("C 11 17; H 12; E 15 13 5"), 15}},
    {4, {pattern("E 12 9 13 15 11"), 12}},
    {4, {pattern("C 12; E 9 13 15 11"), 11}},
    {4, {pattern("C 12 11; E 9 13 15"), 13}},
    {4, {pattern("C 12 11; E 14 10 8"), 10}},
    {4, {pattern("C 12; H 11; E 16 10 14 4"), 16}},
    {4, {pattern("C 12 16; H 11; E 10 14 4"), 14}},
    {5, {pattern("C/E 5 15 17 20 23"), 23}},
    {5, {pattern("C 23; C/E 5 15 17 20"), 15}},
    {5, {pattern("C 15 23; C/E 5 17 20"), 17}},
    {5, {pattern("C 23 15; H 17; E 18 16 21 22"), 18}},
    {5, {pattern("C 23 15 18; H 17; E 16 21 22"), 21}},
    {5, {pattern("C 23; H 15; E 17 18 16 21 22"), 18}},
    {5, {pattern("C 23 18; H 15; E 17 16 21 22"), 21}},
    {6, {pattern("C/E 4 14 16 18 21"), 18}},
    {6, {pattern("C 18; C/E 4 14 16 21"), 14}},
    {6, {pattern("C 14 18; C/E 4 16 21"), 16}},
    {6, {pattern("C 18 14; H 16; E 19 20 17 23"), 23}},
    {6, {pattern("C 18 14 23; H 16; E 19 20 17"), 20}},
    {6, {pattern("C 18; H 14; E 16 19 20 17 23"), 23}},
    {6, {pattern("C 18 23; H 14; E 16 19 20 17"), 20}},
    {7, {pattern("E 4 2 7 3 9"), 4}},
    {7, {pattern("C 4; E 2 7 3 9"), 9}},
    {7, {pattern("C 4 9; E 2 7 3"), 3}},
    {8, {pattern("E 6 15 3 5 0"), 6}},
    {8, {pattern("C 6; E 15 3 5 0"), 15}},
    {8, {pattern("C 6 15; E 3 5 0"), 3}},
    {9, {pattern("E 1 4 2"), 1}},
    {9, {pattern("C 1; E 4 2"), 4}},
    {10, {pattern("E 0 5 3"), 0}},
    {10, {pattern("C 0; E 5 3"), 5}},
    {11, {pattern("E 0 6 1"), 0}},
    {11, {pattern("C 0; E 6 1"), 6}},
    {12, {pattern("E 2 7 3"), 2}},
    {12, {pattern("C 2; E 7 3"), 7}},
    {13, {pattern("E 20 17 23"), 20}},
    {13, {pattern("C 20; E 17 23"), 17}},
    {14, {pattern("E 18 16 21"), 18}},
    {14, {pattern("C 18; E 16 21"), 16}},
}};
inline constexpr int kPlanCount = 14;

// ---- Table G: after a complete middle-ring mill of plans 1-4 ------------------------
// The computer builds an inner-ring fork through the cross line of its mill.
inline constexpr std::array<PlaceRule, 8> kMiddleMillFollowUp{{
    {pattern("C 10 14 12; E 18 16 21 4"), 18},
    {pattern("C 10 14 12 18; E 16 21 4"), 16},
    {pattern("C 11 15 13; E 20 17 23 5"), 23},
    {pattern("C 11 15 13 23; E 20 17 5"), 17},
    {pattern("C 10 8 11; E 18 19 20 6"), 20},
    {pattern("C 10 8 11 20; E 18 19 6"), 19},
    {pattern("C 12 9 13; E 21 22 23 7"), 21},
    {pattern("C 12 9 13 21; E 22 23 7"), 22},
}};

// ---- Table H: corner reply (level 3, 14 turns in 15) -------------------------------
// The player holds one corner of a ring and the other three are empty: take
// the opposite corner. Middle points are not looked at.
inline constexpr std::array<PlaceRule, 12> kCornerReply{{
    {pattern("H 1; E 2 3 0"), 3},
    {pattern("H 2; E 1 3 0"), 0},
    {pattern("H 3; E 1 2 0"), 1},
    {pattern("H 0; E 1 2 3"), 2},
    {pattern("H 10; E 12 13 11"), 13},
    {pattern("H 12; E 10 13 11"), 11},
    {pattern("H 13; E 10 12 11"), 10},
    {pattern("H 11; E 10 12 13"), 12},
    {pattern("H 18; E 21 23 20"), 23},
    {pattern("H 21; E 18 23 20"), 20},
    {pattern("H 23; E 18 21 20"), 18},
    {pattern("H 20; E 18 21 23"), 21},
}};

// ---- Table I: the fourth corner -----------------------------------------------------
// The player holds three corners of a ring: take the fourth.
inline constexpr std::array<PlaceRule, 12> kFourthCorner{{
    {pattern("H 1 2 3; E 0"), 0},
    {pattern("H 0 2 3; E 1"), 1},
    {pattern("H 0 1 3; E 2"), 2},
    {pattern("H 0 1 2; E 3"), 3},
    {pattern("H 11 12 13; E 10"), 10},
    {pattern("H 10 11 13; E 12"), 12},
    {pattern("H 10 11 12; E 13"), 13},
    {pattern("H 10 12 13; E 11"), 11},
    {pattern("H 20 21 23; E 18"), 18},
    {pattern("H 18 20 23; E 21"), 21},
    {pattern("H 18 20 21; E 23"), 23},
    {pattern("H 18 21 23; E 20"), 20},
}};

// ---- Table J: two opposite corners ----------------------------------------------------
// The player holds two opposite corners of a ring: take one of the other two,
// the first one that is empty.
inline constexpr std::array<PlaceRule, 12> kDiagonalCorners{{
    {pattern("H 10 13"), 12},
    {pattern("H 10 13"), 11},
    {pattern("H 12 11"), 13},
    {pattern("H 12 11"), 10},
    {pattern("H 1 3"), 2},
    {pattern("H 1 3"), 0},
    {pattern("H 2 0"), 3},
    {pattern("H 2 0"), 1},
    {pattern("H 18 23"), 21},
    {pattern("H 18 23"), 20},
    {pattern("H 20 21"), 18},
    {pattern("H 20 21"), 23},
}};

// ---- Table K: around the top middle of the middle ring ----------------------------------
inline constexpr std::array<PlaceRule, 4> kMiddleRingSides{{
    {pattern("C 14; E 12 10 8 11"), 11},
    {pattern("C 14 11; E 12 10 8"), 8},
    {pattern("C 14; E 10 12 9 13"), 13},
    {pattern("C 14 13; E 10 12 9"), 9},
}};

// ---- Table L: outer-ring fork (level 3) ---------------------------------------------------
// Rows 1-3 take the corners 2, 0 and 1 while the left and top sides stay free
// of the player; rows 4-7 complete a fork from two diagonal corners; row 8
// follows up on 2 and 0.
inline constexpr std::array<PlaceRule, 8> kOuterRingFork{{
    {pattern("C/E 2; E 0 6 1 4"), 2},
    {pattern("C 2; C/E 0; E 6 1 4"), 0},
    {pattern("C 0 2; C/E 1; E 6 4"), 1},
    {pattern("C 1 3; H 2; E 4 7 5 0 6"), 0},
    {pattern("C 1 3; H 0; E 4 2 7 5 6"), 2},
    {pattern("C 2 0; H 3; E 1 4 7 5 6"), 1},
    {pattern("C 2 0; H 1; E 4 7 3 5 6"), 3},
    {pattern("C 2 0; E 7 3 5"), 3},
}};

// ---- The fallback scan ------------------------------------------------------------------------
// An outer corner between two of the player's pieces is passed over: a
// computer piece there could never move.
inline constexpr std::array<PlaceRule, 4> kTrappedCorners{{
    {pattern("H 4 7"), 2},
    {pattern("H 4 6"), 1},
    {pattern("H 6 5"), 0},
    {pattern("H 5 7"), 3},
}};

static_assert(everyRowFilled<PlaceRule>(kForkRows) && everyRowFilled<PlaceRule>(kOppositeCorner) &&
              everyRowFilled<PlaceRule>(kSecondReply) && everyRowFilled<PlaceRule>(kMiddleMillFollowUp) &&
              everyRowFilled<PlaceRule>(kCornerReply) && everyRowFilled<PlaceRule>(kFourthCorner) &&
              everyRowFilled<PlaceRule>(kDiagonalCorners) && everyRowFilled<PlaceRule>(kMiddleRingSides) &&
              everyRowFilled<PlaceRule>(kOuterRingFork) && everyRowFilled<PlaceRule>(kTrappedCorners));
static_assert([] {
  for (const PlanRow& r : kPlanRows)
    if (r.plan < 1 || r.plan > kPlanCount || r.rule.when.named() == 0) return false;
  return true;
}());

}  // namespace quarn::ai::placing
