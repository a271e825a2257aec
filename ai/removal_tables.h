// The rule tables of the computer's removal after it closed a mill. Each row
// names the player's piece to take off the board.
#pragma once

#include <array>

#include "ai/pattern.h"
#include "ai/rule_match.h"

namespace quarn::ai::removal {

using namespace rows;

// ---- Four pieces left: the player is one removal away from jumping --------------

// Three corners of a ring with the two middle points between them empty:
// take the corner in the middle of the three.
inline constexpr std::array<PlaceRule, 12> kThreeCornerRows{{
    {pattern("H 18 20 21; E 19 16"), 18},
    {pattern("H 21 18 23; E 16 22"), 21},
    {pattern("H 23 21 20; E 22 17"), 23},
    {pattern("H 20 23 18; E 17 19"), 20},
    {pattern("H 12 10 13; E 14 9"), 12},
    {pattern("H 13 12 11; E 9 15"), 13},
    {pattern("H 11 13 10; E 15 8"), 11},
    {pattern("H 10 11 12; E 8 14"), 10},
    {pattern("H 2 1 3; E 4 7"), 2},
    {pattern("H 3 2 0; E 7 5"), 3},
    {pattern("H 0 3 1; E 5 6"), 0},
    {pattern("H 1 0 2; E 6 4"), 1},
}};

// Two of the player's pieces on a line: the mills in the order they are
// examined, each written a-b-c as in the mill table.
inline constexpr std::array<Mill, 16> kPairLineOrder{{
    {21, 22, 23}, {18, 19, 20}, {18, 16, 21}, {20, 17, 23},
    {10, 14, 12}, {12, 9, 13}, {11, 15, 13}, {10, 8, 11},
    {1, 4, 2}, {2, 7, 3}, {0, 5, 3}, {1, 6, 0},
    {6, 8, 19}, {22, 9, 7}, {4, 14, 16}, {17, 15, 5},
}};

// Exactly two of a, b, c are the player's: take c when it is one of them,
// otherwise a. The pairs of a line are tried as (a, b), (a, c), (b, c).
inline constexpr std::array<PlaceRule, 48> kPairLineRows = [] {
  std::array<PlaceRule, 48> out{};
  for (std::size_t i = 0; i < kPairLineOrder.size(); ++i) {
    const auto [a, b, c] = kPairLineOrder[i];
    out[3 * i] = {patternOf(0, bit(a) | bit(b), 0, bit(c)), a};
    out[3 * i + 1] = {patternOf(0, bit(a) | bit(c), 0, bit(b)), c};
    out[3 * i + 2] = {patternOf(0, bit(b) | bit(c), 0, bit(a)), c};
  }
  return out;
}();

// ---- Any other count: the piece that could slide in and close a mill ---------------

// A line of the player with one empty point, and the player's piece on a
// neighbour of that point off the line.
struct LineEntry {
  Mill mill;
  int empty;
  int remove;
};
inline constexpr std::array<LineEntry, 64> kLineEntries{{
    {{1, 4, 2}, 4, 14},      {{1, 6, 0}, 6, 8},       {{0, 5, 3}, 5, 15},      {{2, 7, 3}, 7, 9},
    {{10, 14, 12}, 14, 4},   {{12, 9, 13}, 9, 7},     {{11, 15, 13}, 15, 5},   {{10, 8, 11}, 8, 6},
    {{10, 14, 12}, 14, 16},  {{12, 9, 13}, 9, 22},    {{11, 15, 13}, 15, 17},  {{10, 8, 11}, 8, 19},
    {{18, 16, 21}, 16, 14},  {{21, 22, 23}, 22, 9},   {{20, 17, 23}, 17, 15},  {{18, 19, 20}, 19, 8},
    {{1, 4, 2}, 1, 6},       {{1, 6, 0}, 1, 4},       {{0, 5, 3}, 0, 6},       {{2, 7, 3}, 2, 4},
    {{10, 14, 12}, 10, 8},   {{12, 9, 13}, 12, 14},   {{11, 15, 13}, 11, 8},   {{10, 8, 11}, 10, 14},
    {{18, 16, 21}, 18, 19},  {{21, 22, 23}, 21, 16},  {{20, 17, 23}, 20, 19},  {{18, 19, 20}, 18, 16},
    {{1, 4, 2}, 2, 7},       {{1, 6, 0}, 0, 5},       {{0, 5, 3}, 3, 7},       {{2, 7, 3}, 3, 5},
    {{10, 14, 12}, 12, 9},   {{12, 9, 13}, 13, 15},   {{11, 15, 13}, 13, 9},   {{10, 8, 11}, 11, 15},
    {{18, 16, 21}, 21, 22},  {{21, 22, 23}, 23, 17},  {{20, 17, 23}, 23, 22},  {{18, 19, 20}, 20, 17},
    {{4, 14, 16}, 4, 1},     {{4, 14, 16}, 4, 2},     {{22, 9, 7}, 22, 21},    {{22, 9, 7}, 22, 23},
    {{17, 15, 5}, 17, 20},   {{17, 15, 5}, 17, 23},   {{6, 8, 19}, 6, 1},      {{6, 8, 19}, 6, 0},
    {{4, 14, 16}, 14, 10},   {{4, 14, 16}, 14, 12},   {{22, 9, 7}, 9, 12},     {{22, 9, 7}, 9, 13},
    {{17, 15, 5}, 15, 11},   {{17, 15, 5}, 15, 13},   {{6, 8, 19}, 8, 10},     {{6, 8, 19}, 8, 11},
    {{4, 14, 16}, 16, 18},   {{4, 14, 16}, 16, 21},   {{22, 9, 7}, 7, 2},      {{22, 9, 7}, 7, 3},
    {{17, 15, 5}, 5, 0},     {{17, 15, 5}, 5, 3},     {{6, 8, 19}, 19, 18},    {{6, 8, 19}, 19, 20},
}};

// The entries as rules, and after them the one more entry: the player's 14
// between the computer's 4, 10 and 16 blocks two of its lines at once.
inline constexpr std::array<PlaceRule, 65> kLineRows = [] {
  std::array<PlaceRule, 65> out{};
  for (std::size_t i = 0; i < kLineEntries.size(); ++i) {
    const LineEntry& e = kLineEntries[i];
    out[i] = {patternOf(0, (millMask(e.mill) & ~bit(e.empty)) | bit(e.remove), bit(e.empty)), e.remove};
  }
  out[64] = {pattern("C 4 10 16; H 14"), 14};
  return out;
}();

static_assert(everyRowFilled<PlaceRule>(kThreeCornerRows) && everyRowFilled<PlaceRule>(kPairLineRows) &&
              everyRowFilled<PlaceRule>(kLineRows));

}  // namespace quarn::ai::removal
