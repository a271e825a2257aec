// The rule lists of the computer's sliding play, kept as data in the order
// in which they are tried. Every board condition is a Pattern of ai/pattern.h
// and is tested by its one matcher; the stages in ai/sliding.cpp only walk
// these lists.
//
// Notation of the slide rules: slide(pattern, a, b) moves the computer piece
// on a to b; record(pattern, mill) writes the mill's three points into the
// excluded points p1_nein..p3_nein and lets the evaluation go on. Guards:
//   kPinned    the moving piece's hold flag must be clear ("pin a clear")
//   kThreat    only while the player has a threat (HumanThreat = 1)
//   kNoThreat  only while he has none
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "ai/pattern.h"
#include "rules/board.h"

namespace quarn::ai::sliding {

// ---- Rule shapes ---------------------------------------------------------------------

inline constexpr unsigned kPinned = 1;
inline constexpr unsigned kThreat = 2;
inline constexpr unsigned kNoThreat = 4;

inline constexpr Mill kNoMill{kNoPoint, kNoPoint, kNoPoint};

// A rule of the sliding strategy: a pattern, guards and either a slide
// from -> to or a mill recorded as the excluded points.
struct MoveRule : SlideRule {
  unsigned guards = 0;
  Mill excluded = kNoMill;

  constexpr bool records() const { return excluded[0] != kNoPoint; }
  constexpr bool pinned() const { return (guards & kPinned) != 0; }
};

inline constexpr MoveRule kNoRule{{Pattern{}, kNoPoint, kNoPoint}, 0, kNoMill};

constexpr MoveRule slide(std::string_view when, int from, int to, unsigned guards = 0) {
  return MoveRule{{pattern(when), from, to}, guards, kNoMill};
}
constexpr MoveRule record(std::string_view when, Mill mill, unsigned guards = 0) {
  return MoveRule{{pattern(when), kNoPoint, kNoPoint}, guards, mill};
}

// A slide that the list names together with the mill it is about: the mill
// it closes (Stage 1) or the player's mill it blocks, with the point where the
// player's piece stands ready to step into the gap (Stage 5).
struct MillSlide {
  MoveRule rule;
  Mill mill;
  int ready = kNoPoint;
};

// A holder: the computer piece on point keeps mill shut, whose two other
// points hold player pieces while a player piece stands ready on a neighbour
// of point off the mill. Moving the piece away would let the player close it.
struct HolderCombo {
  int point;
  Mill mill;
  int ready;
  Pattern when;
};

constexpr HolderCombo holder(int point, Mill mill, int ready) {
  return {point, mill, ready, patternOf(bit(point), (millMask(mill) & ~bit(point)) | bit(ready), 0)};
}

// A threat: the player holds two points of mill, the third (gap) is empty and
// a player piece stands ready on a neighbour of the gap off the mill.
struct ThreatCombo {
  Mill mill;
  int gap;
  int ready;
  Pattern when;
};

// Neighbours of p that are not on mill, in ascending order.
template <typename F>
constexpr void forEachNeighbourOff(const Mill& mill, int p, F f) {
  for (int n : kNeighbours[p])
    if (n >= 0 && (millMask(mill) & bit(n)) == 0) f(n);
}

// ---- Combinations over the whole board ---------------------------------------------------

// Every mill, every point of it as the gap, every neighbour of the gap off
// the mill: the 64 threats, in mill scan order.
inline constexpr auto kThreatCombos = [] {
  std::array<ThreatCombo, 64> all{};
  std::size_t n = 0;
  for (const Mill& m : kMillTable)
    for (int gap : m)
      forEachNeighbourOff(m, gap, [&](int ready) {
        all[n++] = {m, gap, ready, patternOf(0, (millMask(m) & ~bit(gap)) | bit(ready), bit(gap))};
      });
  if (n != all.size()) throw "threat count";
  return all;
}();

// The 64 holder combinations, in mill scan order.
inline constexpr auto kHolderCombos = [] {
  std::array<HolderCombo, 64> all{};
  std::size_t n = 0;
  for (const Mill& m : kMillTable)
    for (int p : m) forEachNeighbourOff(m, p, [&](int ready) { all[n++] = holder(p, m, ready); });
  if (n != all.size()) throw "holder count";
  return all;
}();

// Rings by point number: 0..7 outer, 8..15 middle, 16..23 inner.
constexpr int ringOf(int p) { return p / 8; }
// The four cross lines join the rings; the twelve other mills run round one.
constexpr bool isCrossLine(const Mill& m) { return ringOf(m[0]) != ringOf(m[2]); }

// The holders that set a hold flag: the piece keeps shut the cross line
// through its point, or, on 8, 9, 14 and 15, the middle-ring mill through it.
// A piece on 4, 5, 6, 7, 16, 17, 19 or 22 that keeps an outer- or inner-ring
// mill shut sets no flag, and neither does a piece on a corner.
constexpr bool setsHoldFlag(const HolderCombo& h) {
  return isCrossLine(h.mill) || h.point == 8 || h.point == 9 || h.point == 14 || h.point == 15;
}

inline constexpr auto kHoldFlagCombos = [] {
  std::array<HolderCombo, 32> flagged{};
  std::size_t n = 0;
  for (const HolderCombo& h : kHolderCombos)
    if (setsHoldFlag(h)) {
      if (n == flagged.size()) throw "hold flag count";
      flagged[n++] = h;
    }
  if (n != flagged.size()) throw "hold flag count";
  return flagged;
}();

// ---- Stage 1: close an own mill ------------------------------------------------------------
// Two computer pieces on a mill, its third point empty, a computer piece on a
// neighbour of that point off the mill: slide it in. 40 of the 64 such
// combinations, in this order; the other 24 are left to later stages.
inline constexpr MillSlide kCloseOwnMill[] = {
    /*  1 */ {slide("C 1 2; E 4; C 14", 14, 4), {1, 4, 2}},
    /*  2 */ {slide("C 0 3; E 5; C 15", 15, 5), {0, 5, 3}},
    /*  3 */ {slide("C 10 12; E 14; C 4", 4, 14), {10, 14, 12}},
    /*  4 */ {slide("C 12 13; E 9; C 7", 7, 9), {12, 9, 13}},
    /*  5 */ {slide("C 11 13; E 15; C 5", 5, 15), {11, 15, 13}},
    /*  6 */ {slide("C 10 11; E 8; C 6", 6, 8), {10, 8, 11}},
    /*  7 */ {slide("C 10 12; E 14; C 16", 16, 14), {10, 14, 12}},
    /*  8 */ {slide("C 12 13; E 9; C 22", 22, 9), {12, 9, 13}},
    /*  9 */ {slide("C 11 13; E 15; C 17", 17, 15), {11, 15, 13}},
    /* 10 */ {slide("C 10 11; E 8; C 19", 19, 8), {10, 8, 11}},
    /* 11 */ {slide("C 6 0; E 1; C 4", 4, 1), {1, 6, 0}},
    /* 12 */ {slide("C 7 3; E 2; C 4", 4, 2), {2, 7, 3}},
    /* 13 */ {slide("C 9 13; E 12; C 14", 14, 12), {12, 9, 13}},
    /* 14 */ {slide("C 8 11; E 10; C 14", 14, 10), {10, 8, 11}},
    /* 15 */ {slide("C 16 21; E 18; C 19", 19, 18), {18, 16, 21}},
    /* 16 */ {slide("C 22 23; E 21; C 16", 16, 21), {21, 22, 23}},
    /* 17 */ {slide("C 17 23; E 20; C 19", 19, 20), {20, 17, 23}},
    /* 18 */ {slide("C 19 20; E 18; C 16", 16, 18), {18, 19, 20}},
    /* 19 */ {slide("C 1 6; E 0; C 5", 5, 0), {1, 6, 0}},
    /* 20 */ {slide("C 2 7; E 3; C 5", 5, 3), {2, 7, 3}},
    /* 21 */ {slide("C 12 9; E 13; C 15", 15, 13), {12, 9, 13}},
    /* 22 */ {slide("C 10 8; E 11; C 15", 15, 11), {10, 8, 11}},
    /* 23 */ {slide("C 18 16; E 21; C 22", 22, 21), {18, 16, 21}},
    /* 24 */ {slide("C 21 22; E 23; C 17", 17, 23), {21, 22, 23}},
    /* 25 */ {slide("C 20 17; E 23; C 22", 22, 23), {20, 17, 23}},
    /* 26 */ {slide("C 18 19; E 20; C 17", 17, 20), {18, 19, 20}},
    /* 27 */ {slide("C 14 16; E 4; C 1", 1, 4), {4, 14, 16}},
    /* 28 */ {slide("C 14 16; E 4; C 2", 2, 4), {4, 14, 16}},
    /* 29 */ {slide("C 9 7; E 22; C 21", 21, 22), {22, 9, 7}},
    /* 30 */ {slide("C 9 7; E 22; C 23", 23, 22), {22, 9, 7}},
    /* 31 */ {slide("C 15 5; E 17; C 23", 23, 17), {17, 15, 5}},
    /* 32 */ {slide("C 8 19; E 6; C 1", 1, 6), {6, 8, 19}},
    /* 33 */ {slide("C 8 19; E 6; C 0", 0, 6), {6, 8, 19}},
    /* 34 */ {slide("C 4 14; E 16; C 18", 18, 16), {4, 14, 16}},
    /* 35 */ {slide("C 4 14; E 16; C 21", 21, 16), {4, 14, 16}},
    /* 36 */ {slide("C 22 9; E 7; C 2", 2, 7), {22, 9, 7}},
    /* 37 */ {slide("C 22 9; E 7; C 3", 3, 7), {22, 9, 7}},
    /* 38 */ {slide("C 17 15; E 5; C 0", 0, 5), {17, 15, 5}},
    /* 39 */ {slide("C 6 8; E 19; C 18", 18, 19), {6, 8, 19}},
    /* 40 */ {slide("C 6 8; E 19; C 20", 20, 19), {6, 8, 19}},
};

// ---- Stage 4: running mills (IntelligentMove3) ----------------------------------------------
inline constexpr MoveRule kRunningMills[] = {
    /*   1 */ slide("C 7 12 21 22 23; E 9", 12, 9),
    /*   2 */ slide("C 7 13 21 22 23; E 9", 13, 9),
    /*   3 */ slide("C 6 10 18 19 20; E 8", 10, 8),
    /*   4 */ slide("C 6 11 18 19 20; E 8", 11, 8),
    /*   5 */ slide("C 5 15 18 19 20; E 17", 20, 17),
    /*   6 */ slide("C 7 12 22; E 9", 12, 9),
};

// ---- Stage 5: blocking --------------------------------------------------------------------
// A threat whose gap has a second neighbour off the mill holding a computer
// piece: that piece steps into the gap. One rule for each of the 32 threats
// whose gap has two neighbours off the mill.
inline constexpr MillSlide kBlockingSlides[] = {
    /*  1 */ {slide("H 10 12; E 14; H 4; C 16", 16, 14), {10, 14, 12}, 4},
    /*  2 */ {slide("H 12 13; E 9; H 7; C 22", 22, 9), {12, 9, 13}, 7},
    /*  3 */ {slide("H 11 13; E 15; H 5; C 17", 17, 15), {11, 15, 13}, 5},
    /*  4 */ {slide("H 10 11; E 8; H 6; C 19", 19, 8), {10, 8, 11}, 6},
    /*  5 */ {slide("H 10 12; E 14; H 16; C 4", 4, 14), {10, 14, 12}, 16},
    /*  6 */ {slide("H 12 13; E 9; H 22; C 7", 7, 9), {12, 9, 13}, 22},
    /*  7 */ {slide("H 11 13; E 15; H 17; C 5", 5, 15), {11, 15, 13}, 17},
    /*  8 */ {slide("H 10 11; E 8; H 19; C 6", 6, 8), {10, 8, 11}, 19},
    /*  9 */ {slide("H 14 16; E 4; H 1; C 2", 2, 4), {4, 14, 16}, 1},
    /* 10 */ {slide("H 14 16; E 4; H 2; C 1", 1, 4), {4, 14, 16}, 2},
    /* 11 */ {slide("H 9 7; E 22; H 21; C 23", 23, 22), {22, 9, 7}, 21},
    /* 12 */ {slide("H 9 7; E 22; H 23; C 21", 21, 22), {22, 9, 7}, 23},
    /* 13 */ {slide("H 15 5; E 17; H 20; C 23", 23, 17), {17, 15, 5}, 20},
    /* 14 */ {slide("H 15 5; E 17; H 23; C 20", 20, 17), {17, 15, 5}, 23},
    /* 15 */ {slide("H 8 19; E 6; H 1; C 0", 0, 6), {6, 8, 19}, 1},
    /* 16 */ {slide("H 8 19; E 6; H 0; C 1", 1, 6), {6, 8, 19}, 0},
    /* 17 */ {slide("H 4 16; E 14; H 10; C 12", 12, 14), {4, 14, 16}, 10},
    /* 18 */ {slide("H 4 16; E 14; H 12; C 10", 10, 14), {4, 14, 16}, 12},
    /* 19 */ {slide("H 22 7; E 9; H 12; C 13", 13, 9), {22, 9, 7}, 12},
    /* 20 */ {slide("H 22 7; E 9; H 13; C 12", 12, 9), {22, 9, 7}, 13},
    /* 21 */ {slide("H 17 5; E 15; H 11; C 13", 13, 15), {17, 15, 5}, 11},
    /* 22 */ {slide("H 17 5; E 15; H 13; C 11", 11, 15), {17, 15, 5}, 13},
    /* 23 */ {slide("H 6 19; E 8; H 10; C 11", 11, 8), {6, 8, 19}, 10},
    /* 24 */ {slide("H 6 19; E 8; H 11; C 10", 10, 8), {6, 8, 19}, 11},
    /* 25 */ {slide("H 4 14; E 16; H 18; C 21", 21, 16), {4, 14, 16}, 18},
    /* 26 */ {slide("H 4 14; E 16; H 21; C 18", 18, 16), {4, 14, 16}, 21},
    /* 27 */ {slide("H 22 9; E 7; H 2; C 3", 3, 7), {22, 9, 7}, 2},
    /* 28 */ {slide("H 22 9; E 7; H 3; C 2", 2, 7), {22, 9, 7}, 3},
    /* 29 */ {slide("H 17 15; E 5; H 0; C 3", 3, 5), {17, 15, 5}, 0},
    /* 30 */ {slide("H 17 15; E 5; H 3; C 0", 0, 5), {17, 15, 5}, 3},
    /* 31 */ {slide("H 6 8; E 19; H 18; C 20", 20, 19), {6, 8, 19}, 18},
    /* 32 */ {slide("H 6 8; E 19; H 20; C 18", 18, 19), {6, 8, 19}, 20},
};

// ---- Stage 7: prepared mills ---------------------------------------------------------------
inline constexpr MoveRule kPreparedMills[] = {
    /*   1 */ slide("C 4 10 14; E 16", 14, 16, kPinned),
    /*   2 */ slide("C 1 4 10; E 14 16", 4, 14, kPinned),
    /*   3 */ slide("C 1 10 14; E 4 16", 14, 16, kPinned),
    /*   4 */ slide("C 1 10 16; E 4 14", 1, 4),
    /*   5 */ slide("C 0 1 10; E 6 8", 10, 8),
    /*   6 */ slide("C 0 1 11; E 6 8", 11, 8),
    /*   7 */ slide("C 3 4 9; E 2 7", 9, 7, kPinned),
    /*   8 */ slide("C 3 6 15; E 0 5", 15, 5, kPinned),
};

// ---- Stage 8: patterns of the difficult level -------------------------------------------------
inline constexpr MoveRule kDifficultPatterns[] = {
    /*   1 */ slide("C 17 22 23; E 21", 22, 21, kPinned),
    /*   2 */ slide("C 17 21 23; E 22", 23, 22),
    /*   3 */ slide("C 17 19 20; E 18", 19, 18, kPinned),
    /*   4 */ slide("C 17 18 20; E 19", 20, 19),
    /*   5 */ slide("C 10 12 14 16; E 21; C/H 4", 16, 21, kPinned),
    /*   6 */ slide("C 10 12 14 16; E 18; C/H 4", 16, 18, kPinned),
    /*   7 */ slide("C 11 13 15 17; E 23; C/H 5", 17, 23, kPinned),
    /*   8 */ slide("C 11 13 15 17; E 20; C/H 5", 17, 20, kPinned),
    /*   9 */ slide("C 2 3 7 15 17; E 5", 3, 5),
    /*  10 */ slide("C 5 15 16 17 22; E 21 23", 16, 21, kPinned | kNoThreat),
    /*  11 */ slide("C 17; H 9 12 13; E 15; H/E 23", 17, 15, kPinned),
    /*  12 */ slide("C 15 17 22; H 21; E 5 23", 22, 23, kPinned),
    /*  13 */ slide("C 15 17 23; H 21; E 5 22", 15, 5, kPinned),
    /*  14 */ slide("C 5 17 23; H 21; E 15 22", 17, 15, kPinned),
    /*  15 */ slide("C 1 5 8; E 0 6; H/E 3; H/E 15", 5, 0, kPinned),
};

// ---- Stage 9: the excluded holder ---------------------------------------------------------
// The last matching holder becomes the only excluded point. Its list,
// kExcludedHolders, is derived from the blocker search below.

// ---- Stage 10: safe opening of a complete own mill ---------------------------------------------
// For each mill the points in the order examined, each with its neighbours
// off the mill in the order tried (kNoPoint pads).
struct OpeningPoint {
  int point;
  std::array<int, 2> off;
};
struct SafeOpening {
  Mill mill;
  std::array<OpeningPoint, 3> points;
};

inline constexpr SafeOpening kSafeOpenings[] = {
    {{4, 14, 16}, {{{16, {18, 21}}, {14, {10, 12}}, {4, {1, 2}}}}},
    {{17, 15, 5}, {{{17, {20, 23}}, {15, {11, 13}}, {5, {0, 3}}}}},
    {{10, 8, 11}, {{{11, {15, kNoPoint}}, {8, {6, 19}}, {10, {14, kNoPoint}}}}},
    {{12, 9, 13}, {{{13, {15, kNoPoint}}, {9, {22, 7}}, {12, {14, kNoPoint}}}}},
    {{10, 14, 12}, {{{10, {8, kNoPoint}}, {14, {4, 16}}, {12, {9, kNoPoint}}}}},
    {{6, 8, 19}, {{{6, {1, 0}}, {8, {10, 11}}, {19, {18, 20}}}}},
    {{11, 15, 13}, {{{11, {8, kNoPoint}}, {15, {17, 5}}, {13, {9, kNoPoint}}}}},
    {{22, 9, 7}, {{{22, {21, 23}}, {9, {12, 13}}, {7, {2, 3}}}}},
};

// ---- Stage 11: opening and re-closing mills ---------------------------------------------------
// Each row takes the piece on `out` out of a complete mill to `aside` and
// later back. It stands for up to four rules, tried in this order:
//   opening  C mill; E aside            -> out->aside   (no threat)
//   record   C mill; E aside            -> exclude mill  (threat)
//   return   C mill - out; E out; C aside -> aside->out
//   further  the row's own extra rule
// A row without a return slide leaves it to the Stage 1 rule it names.
inline constexpr unsigned kNoSlide = 0;
inline constexpr unsigned kFreeSlide = 1;
inline constexpr unsigned kPinnedSlide = 2;

struct MillCycle {
  Mill mill;
  int out;
  int aside;
  unsigned opening;  // kNoSlide, kFreeSlide or kPinnedSlide
  bool record;
  unsigned back;     // kNoSlide, kFreeSlide or kPinnedSlide
  int stage1Rule;    // with back == kNoSlide: the Stage 1 rule (1-based) that returns the piece
  MoveRule further = kNoRule;
};

inline constexpr MillCycle kMillCycles[] = {
    /*  1 */ {{1, 4, 2}, 4, 14, kPinnedSlide, true, kNoSlide, 1},
    /*  2 */ {{1, 6, 0}, 6, 8, kPinnedSlide, true, kPinnedSlide, 0, slide("C 0 1 19; E 6 8", 19, 8, kPinned)},
    /*  3 */ {{0, 5, 3}, 5, 15, kPinnedSlide, true, kNoSlide, 2},
    /*  4 */ {{2, 7, 3}, 7, 9, kPinnedSlide, true, kPinnedSlide, 0, slide("C 2 3 22; E 7 9", 22, 9, kPinned)},
    /*  5 */ {{18, 16, 21}, 16, 14, kPinnedSlide, false, kPinnedSlide, 0},
    /*  6 */ {{18, 19, 20}, 19, 8, kPinnedSlide, true, kPinnedSlide, 0},
    /*  7 */ {{20, 17, 23}, 17, 15, kPinnedSlide, true, kPinnedSlide, 0},
    /*  8 */ {{21, 22, 23}, 22, 9, kPinnedSlide, true, kPinnedSlide, 0},
    /*  9 */ {{1, 4, 2}, 1, 6, kFreeSlide, true, kPinnedSlide, 0},
    /* 10 */ {{0, 5, 3}, 0, 6, kFreeSlide, true, kPinnedSlide, 0},
    /* 11 */ {{10, 14, 12}, 10, 8, kFreeSlide, true, kPinnedSlide, 0},
    /* 12 */ {{10, 14, 12}, 14, 16, kPinnedSlide, true, kNoSlide, 7},
    /* 13 */ {{10, 14, 12}, 14, 4, kPinnedSlide, true, kNoSlide, 3},
    /* 14 */ {{11, 15, 13}, 11, 8, kFreeSlide, true, kPinnedSlide, 0},
    /* 15 */ {{11, 15, 13}, 15, 17, kPinnedSlide, true, kNoSlide, 9, slide("C 8 13 17; E 11 15", 17, 15, kPinned)},
    /* 16 */ {{11, 15, 13}, 15, 5, kPinnedSlide, true, kNoSlide, 5, slide("C 5 8 13; E 11 15", 5, 15, kPinned)},
    /* 17 */ {{1, 4, 2}, 2, 7, kFreeSlide, true, kPinnedSlide, 0},
    /* 18 */ {{0, 5, 3}, 3, 7, kFreeSlide, true, kPinnedSlide, 0},
    /* 19 */ {{10, 14, 12}, 12, 9, kFreeSlide, true, kPinnedSlide, 0},
    /* 20 */ {{11, 15, 13}, 13, 9, kFreeSlide, true, kPinnedSlide, 0},
    /* 21 */ {{4, 14, 16}, 14, 10, kNoSlide, true, kFreeSlide, 0},
    /* 22 */ {{4, 14, 16}, 14, 12, kPinnedSlide, true, kFreeSlide, 0},
    /* 23 */ {{17, 15, 5}, 15, 11, kPinnedSlide, true, kFreeSlide, 0},
    /* 24 */ {{17, 15, 5}, 15, 13, kPinnedSlide, true, kFreeSlide, 0},
    /* 25 */ {{6, 8, 19}, 8, 10, kPinnedSlide, true, kFreeSlide, 0},
    /* 26 */ {{6, 8, 19}, 8, 11, kPinnedSlide, true, kFreeSlide, 0},
    /* 27 */ {{22, 9, 7}, 9, 12, kPinnedSlide, true, kFreeSlide, 0},
    /* 28 */ {{22, 9, 7}, 9, 13, kPinnedSlide, true, kFreeSlide, 0},
    /* 29 */ {{12, 9, 13}, 9, 22, kPinnedSlide, true, kNoSlide, 8},
    /* 30 */ {{12, 9, 13}, 9, 7, kPinnedSlide, true, kNoSlide, 4},
    /* 31 */ {{12, 9, 13}, 12, 14, kFreeSlide, true, kNoSlide, 13},
    /* 32 */ {{12, 9, 13}, 13, 15, kFreeSlide, true, kNoSlide, 21},
    /* 33 */ {{10, 8, 11}, 8, 6, kPinnedSlide, true, kNoSlide, 6},
    /* 34 */ {{10, 8, 11}, 8, 19, kPinnedSlide, true, kNoSlide, 10},
    /* 35 */ {{10, 8, 11}, 10, 14, kFreeSlide, true, kNoSlide, 14},
    /* 36 */ {{10, 8, 11}, 11, 15, kFreeSlide, true, kNoSlide, 22},
};

// The rows above unrolled into the rules they stand for, in the order tried.
struct RuleList {
  std::array<MoveRule, 4 * std::size(kMillCycles)> rules{};
  std::size_t size = 0;
  constexpr const MoveRule* begin() const { return rules.data(); }
  constexpr const MoveRule* end() const { return rules.data() + size; }
};

inline constexpr RuleList kMillCycleRules = [] {
  RuleList list;
  const auto pinIf = [](unsigned kind) { return kind == kPinnedSlide ? kPinned : 0u; };
  for (const MillCycle& row : kMillCycles) {
    const PointMask mill = millMask(row.mill);
    if (row.opening != kNoSlide)
      list.rules[list.size++] = MoveRule{{patternOf(mill, 0, bit(row.aside)), row.out, row.aside},
                                          pinIf(row.opening) | kNoThreat, kNoMill};
    if (row.record)
      list.rules[list.size++] = MoveRule{{patternOf(mill, 0, bit(row.aside)), kNoPoint, kNoPoint}, kThreat, row.mill};
    if (row.back != kNoSlide)
      list.rules[list.size++] =
          MoveRule{{patternOf((mill & ~bit(row.out)) | bit(row.aside), 0, bit(row.out)), row.aside, row.out},
                   pinIf(row.back), kNoMill};
    if (row.further.from != kNoPoint) list.rules[list.size++] = row.further;
  }
  return list;
}();

// ---- Table A: the main rule list of IntelligentMovesContinued ------------------------------------
inline constexpr MoveRule kTableA[] = {
    /*   1 */ slide("C 5 15 17 23; H 20; E 22", 23, 22),
    /*   2 */ record("C 10 12 14; E 16", {10, 14, 12}, kThreat),
    /*   3 */ record("C 10 12 14; E 4", {10, 14, 12}, kThreat),
    /*   4 */ record("C 11 13 15; E 17", {11, 15, 13}, kThreat),
    /*   5 */ record("C 11 13 15; E 5", {11, 15, 13}, kThreat),
    /*   6 */ slide("C 15 17 23; H 20; E 5", 15, 5, kPinned),
    /*   7 */ slide("C 5 17 23; H 20; E 15", 17, 15, kPinned),
    /*   8 */ slide("C 12 13 15; E 9", 13, 9),
    /*   9 */ slide("C 10 11 12; E 8 14", 11, 8),
    /*  10 */ slide("C 8 10 12; E 11 14", 10, 14),
    /*  11 */ slide("C 18; H 4 14 21; E 16", 18, 16),
    /*  12 */ slide("C 21; H 4 14 18; E 16", 21, 16),
    /*  13 */ slide("C 1; H 2 14 16; E 4", 1, 4),
    /*  14 */ slide("C 2; H 1 14 16; E 4", 2, 4),
    /*  15 */ slide("C 3; H 9 22; E 7", 3, 7),
    /*  16 */ slide("C 2; H 9 22; E 7", 2, 7),
    /*  17 */ slide("C 0; H 8 19; E 6", 0, 6),
    /*  18 */ slide("C 1; H 8 19; E 6", 1, 6),
    /*  19 */ slide("C 6; H 10 11 19; E 8", 6, 8, kPinned),
    /*  20 */ slide("C 19; H 6 10 11; E 8", 19, 8, kPinned),
    /*  21 */ slide("C 22; H 7 12 13; E 9", 22, 9, kPinned),
    /*  22 */ slide("C 7; H 12 13 22; E 9", 7, 9, kPinned),
    /*  23 */ slide("C 16; H 4 10 12; E 14", 16, 14, kPinned),
    /*  24 */ slide("C 4; H 10 12 16; E 14", 4, 14, kPinned),
    /*  25 */ slide("C 17; H 5 11 13; E 15", 17, 15, kPinned),
    /*  26 */ slide("C 5; H 11 13 17; E 15", 5, 15, kPinned),
    /*  27 */ slide("C 8 10; E 11", 8, 11, kPinned),
    /*  28 */ slide("C 8 11; E 10", 8, 10, kPinned),
    /*  29 */ slide("C 9 12; E 13", 9, 13, kPinned),
    /*  30 */ slide("C 9 13; E 12", 9, 12, kPinned),
    /*  31 */ slide("C 22; H 12 13; E 9", 22, 9, kPinned),
    /*  32 */ slide("C 1 3 5; E 0 6", 1, 6),
    /*  33 */ slide("C 12; H 2 3 7; E 9", 12, 9),
    /*  34 */ slide("C 13; H 2 3 7; E 9", 13, 9),
    /*  35 */ slide("C 10; H 0 1 6; E 8", 10, 8),
    /*  36 */ slide("C 11; H 0 1 6; E 8", 11, 8),
    /*  37 */ slide("C 4 5 7; E 2 3", 4, 2, kPinned),
    /*  38 */ slide("C 4 5 6; E 0 1", 5, 0, kPinned),
    /*  39 */ slide("C 4 6 7; E 1 2", 6, 1, kPinned),
    /*  40 */ slide("C 5 6 7; E 0 3", 6, 0, kPinned),
    /*  41 */ slide("C 4 5 9; E 2 3 7", 9, 7, kPinned),
    /*  42 */ slide("C 4 5 8; E 0 1 6", 8, 6, kPinned),
    /*  43 */ slide("C 0 6 8; E 1", 6, 1, kPinned),
    /*  44 */ slide("C 3 7 9; E 2", 7, 2, kPinned),
    /*  45 */ slide("C 14 16 18; E 21", 16, 21, kPinned),
    /*  46 */ slide("C 14 16 21; E 18", 16, 18, kPinned),
    /*  47 */ slide("C 15 17 20; E 23", 17, 23, kPinned),
    /*  48 */ slide("C 15 17 23; E 20", 17, 20, kPinned),
    /*  49 */ slide("C 17 18 19 20; E 15", 17, 15, kPinned),
    /*  50 */ slide("C 7 9 22; E 23", 22, 23, kPinned | kNoThreat),
    /*  51 */ record("C 7 9 22; E 23", {22, 9, 7}, kThreat),
    /*  52 */ slide("C 7 9 22; E 21", 22, 21, kPinned | kNoThreat),
    /*  53 */ record("C 7 9 22; E 21", {22, 9, 7}, kNoThreat),
    /*  54 */ slide("C 6 8 19; E 18", 19, 18, kPinned | kNoThreat),
    /*  55 */ record("C 6 8 19; E 18", {6, 8, 19}, kThreat),
    /*  56 */ slide("C 6 8 19; E 20", 19, 20, kPinned | kNoThreat),
    /*  57 */ record("C 6 8 19; E 20", {6, 8, 19}, kThreat),
    /*  58 */ slide("C 7 9 22; E 2", 7, 2, kPinned | kNoThreat),
    /*  59 */ record("C 7 9 22; E 2", {22, 9, 7}, kThreat),
    /*  60 */ slide("C 7 9 22; E 3", 7, 3, kPinned | kNoThreat),
    /*  61 */ record("C 7 9 22; E 3", {22, 9, 7}, kThreat),
    /*  62 */ slide("C 6 8 19; E 0", 6, 0, kPinned | kNoThreat),
    /*  63 */ record("C 6 8 19; E 0", {6, 8, 19}, kThreat),
    /*  64 */ slide("C 6 8 19; E 1", 6, 1, kPinned | kNoThreat),
    /*  65 */ record("C 6 8 19; E 1", {6, 8, 19}, kThreat),
    /*  66 */ slide("C 4 10 14; E 12", 14, 12, kPinned),
    /*  67 */ slide("C 4 12 14; E 10", 14, 10, kPinned),
    /*  68 */ slide("C 5 11 15; E 13", 15, 13, kPinned),
    /*  69 */ slide("C 5 13 15; E 11", 15, 11, kPinned),
    /*  70 */ slide("C 6 11 14; E 8 10", 14, 10, kPinned),
    /*  71 */ slide("C 6 10 15; E 8 11", 15, 11, kPinned),
    /*  72 */ slide("C 7 13 14; E 9 12", 14, 12, kPinned),
    /*  73 */ slide("C 7 12 15; E 9 13", 15, 13, kPinned),
    /*  74 */ slide("C 1 4 6; E 0 2", 4, 2, kPinned),
    /*  75 */ slide("C 1 2 6; E 0 4", 1, 4),
    /*  76 */ slide("C 1 4 6; H 0; E 2", 4, 2, kPinned),
    /*  77 */ slide("C 1 2 6; H 0; E 4", 1, 4),
    /*  78 */ slide("C 3 5 8; E 0 6", 8, 6, kPinned),
    /*  79 */ slide("C 2 4 8; E 1 6", 8, 6),
    /*  80 */ slide("C 0 5 9; E 3 7", 9, 7, kPinned),
    /*  81 */ slide("C 1 4 9; E 2 7", 9, 7, kPinned),
    /*  82 */ slide("C 6 18 19; H 20; E 8", 19, 8, kPinned),
    /*  83 */ slide("C 6 19 20; H 18; E 8", 19, 8, kPinned),
    /*  84 */ slide("C 6 18 19; E 8 20", 19, 8, kPinned),
    /*  85 */ slide("C 6 19 20; E 8 18", 19, 8, kPinned),
    /*  86 */ slide("C 7 21 22; H 23; E 9", 22, 9, kPinned),
    /*  87 */ slide("C 7 22 23; H 21; E 9", 22, 9, kPinned),
    /*  88 */ slide("C 7 21 22; E 9 23", 22, 9, kPinned),
    /*  89 */ slide("C 7 22 23; E 9 21", 22, 9, kPinned),
    /*  90 */ slide("C 0 2 4; E 1 3 5 6", 0, 6),
    /*  91 */ slide("C 0 1 2 3; E 4 5 6 7", 0, 6),
    /*  92 */ slide("C 4 14 16 17 22; E 21 23", 17, 23, kPinned),
    /*  93 */ slide("C 5 15 16 17 22; E 21 23", 16, 21, kPinned),
    /*  94 */ slide("C 16 17 22; E 21 23; H/E 14", 17, 23, kPinned),
    /*  95 */ slide("C 16 17 19; E 18 20", 16, 18, kPinned),
    /*  96 */ slide("C 16 19 22; E 18 21", 19, 18, kPinned),
    /*  97 */ slide("C 17 19 22; E 20 23", 19, 20, kPinned),
    /*  98 */ slide("C 5 15 20; E 17", 20, 17),
    /*  99 */ slide("C 12; H 4 10 16; E 14", 12, 14),
    /* 100 */ slide("C 10; H 4 12 16; E 14", 10, 14),
    /* 101 */ slide("C 13; H 5 11 17; E 15", 13, 15),
    /* 102 */ slide("C 11; H 5 13 17; E 15", 11, 15),
    /* 103 */ slide("C 11; H 6 10 19; E 8", 11, 8),
    /* 104 */ slide("C 10; H 6 11 19; E 8", 10, 8),
    /* 105 */ slide("C 13; H 7 12 22; E 9", 13, 9),
    /* 106 */ slide("C 12; H 7 13 22; E 9", 12, 9),
    /* 107 */ slide("C 3 5 7; E 2; H/E 0", 7, 2, kPinned),
    /* 108 */ slide("C 2 3 5; E 7; H/E 0", 3, 7),
    /* 109 */ slide("C 16 21 22; H 23; E 4 14", 16, 14, kPinned),
    /* 110 */ slide("C 14 21 22; H 23; E 4 16", 21, 16),
    /* 111 */ slide("C 14 16 22; H 23; E 4 21", 22, 21, kPinned),
    /* 112 */ slide("C 16 21 22; E 23", 22, 23, kPinned),
    /* 113 */ slide("C 16 21 23; E 22", 21, 22),
    /* 114 */ slide("C 14 16 21; E 4 22; H/E 23", 14, 4, kPinned),
    /* 115 */ slide("C 4 16 21; E 14 22; H/E 23", 16, 14, kPinned),
    /* 116 */ slide("C 10 14 16; E 4; H/E 12", 14, 4, kPinned),
    /* 117 */ slide("C 12 14 16; E 4; H/E 10", 14, 4, kPinned),
    /* 118 */ slide("C 2 12 16; E 4 14", 2, 4),
    /* 119 */ slide("C 4 12 21; E 14 16", 21, 16),
    /* 120 */ slide("C 9 21 22; E 23", 22, 23, kPinned),
    /* 121 */ slide("C 8 10 19; H 11; E 6", 8, 6, kPinned),
    /* 122 */ slide("C 6 8 16; E 18 19", 16, 18, kPinned),
    /* 123 */ slide("C 6 8 17; E 19 20", 17, 20, kPinned),
    /* 124 */ slide("C 15 22 23; E 17 20 21; H/E 9", 23, 17),
    /* 125 */ slide("C 15 17 22; E 20 21 23; H/E 9", 17, 20, kPinned),
    /* 126 */ slide("C 15 20 22; E 17 21 23; H/E 9", 22, 23, kPinned),
    /* 127 */ slide("C 13 15 17; E 11", 15, 11, kPinned),
    /* 128 */ slide("C 11 15 17; E 13", 15, 13, kPinned),
    /* 129 */ slide("C 4 12 14; H 10; E 16; H/E 1", 14, 16, kPinned),
    /* 130 */ slide("C 8 18 19; E 6; H/E 20", 8, 6, kPinned),
    /* 131 */ slide("C 15 17 20; H 23; E 11 13", 15, 11, kPinned),
    /* 132 */ slide("C 11 17 20; H 23; E 13 15", 17, 15, kPinned),
    /* 133 */ slide("C 11 15 20; H 23; E 13 17", 15, 13, kPinned),
    /* 134 */ slide("C 11 13 20; H 23; E 15 17", 20, 17),
    /* 135 */ slide("C 7 9 16; E 21 22", 16, 21, kPinned),
    /* 136 */ slide("C 16 21 22; E 18", 16, 18, kPinned),
    /* 137 */ slide("C 18 21 22; E 16", 21, 16),
    /* 138 */ slide("C 2 4 10; E 1 14", 4, 1, kPinned),
    /* 139 */ slide("C 1 2 10; E 4 14", 10, 14),
    /* 140 */ slide("C 9 21 22; H 16 23; E 7", 9, 7, kPinned),
    /* 141 */ slide("C 0 5 15; E 3", 5, 3, kPinned),
    /* 142 */ slide("C 16 20 21; E 17 18 19", 20, 19),
    /* 143 */ slide("C 2 4 21 22; H 1; E 7 9 16", 2, 7),
    /* 144 */ slide("C 7 16 22; H 23; E 9 21", 16, 21, kPinned),
    /* 145 */ slide("C 8 9 16; E 18 19 21 22", 9, 22, kPinned),
    /* 146 */ slide("C 8 16 22; E 9 18 19 21", 8, 19, kPinned),
    /* 147 */ slide("C 2 7 9; E 3 22", 7, 3, kPinned),
};

// ---- Table B -----------------------------------------------------------------------------
inline constexpr MoveRule kTableB[] = {
    /*   1 */ slide("C 9 10 14; H 13; E 12", 9, 12),
    /*   2 */ slide("C 8 12 14; H 11; E 10", 8, 10),
    /*   3 */ slide("C 9 11 15; H 12; E 13", 9, 13),
    /*   4 */ slide("C 8 13 15; H 10; E 11", 8, 11),
};

// ---- Table C: only above the easy level -------------------------------------------------------
inline constexpr MoveRule kTableC[] = {
    /*   1 */ slide("C 3 7 14; E 2 4", 14, 4),
    /*   2 */ slide("C 3 7 16; E 2 4 14", 16, 14),
    /*   3 */ slide("C 2 3 14; E 4 7", 2, 7),
    /*   4 */ slide("C 2 3 16; E 4 7 14", 2, 7),
    /*   5 */ slide("C 0 6 14; E 1 4", 14, 4),
    /*   6 */ slide("C 0 6 16; E 1 4 14", 16, 14),
    /*   7 */ slide("C 0 1 14; E 4 6", 1, 6),
    /*   8 */ slide("C 0 1 16; E 4 6 14", 1, 6),
    /*   9 */ slide("C 2 7 15; E 3 5", 15, 5),
    /*  10 */ slide("C 2 7 17; E 3 5 15", 17, 15),
    /*  11 */ slide("C 2 3 15; E 5 7", 3, 7),
    /*  12 */ slide("C 2 3 17; E 5 7 15", 3, 7),
    /*  13 */ slide("C 1 6 15; E 0 5", 15, 5),
    /*  14 */ slide("C 1 6 17; E 0 5 15", 17, 15),
    /*  15 */ slide("C 0 1 15; E 5 6", 0, 6),
    /*  16 */ slide("C 0 1 17; E 5 6 15", 0, 6),
    /*  17 */ slide("C 3 5 8; E 0 6", 8, 6),
    /*  18 */ slide("C 3 5 19; E 0 6 8", 19, 8),
    /*  19 */ slide("C 0 3 8; E 5 6", 0, 5),
    /*  20 */ slide("C 0 3 19; E 5 6 8", 0, 5),
    /*  21 */ slide("C 0 5 9; E 3 7", 9, 7),
    /*  22 */ slide("C 0 5 22; E 3 7 9", 22, 9),
    /*  23 */ slide("C 0 3 9; E 5 7", 3, 5),
    /*  24 */ slide("C 0 3 22; E 5 7 9", 3, 5),
    /*  25 */ slide("C 2 4 19; E 1 6 8", 19, 8),
    /*  26 */ slide("C 1 2 8; E 4 6", 1, 4),
    /*  27 */ slide("C 1 2 19; E 4 6 8", 1, 4),
    /*  28 */ slide("C 1 4 9; E 2 7", 9, 7),
    /*  29 */ slide("C 1 4 22; E 2 7 9", 22, 9),
    /*  30 */ slide("C 1 2 9; E 4 7", 2, 4),
    /*  31 */ slide("C 1 2 22; E 4 7 9", 2, 4),
};

// ---- CheckIsBlocked: every holder combination, in the order searched ----------------------------
inline constexpr HolderCombo kBlockerSearch[] = {
    holder(4, {1, 4, 2}, 14), holder(6, {1, 6, 0}, 8), holder(5, {0, 5, 3}, 15), holder(7, {2, 7, 3}, 9),
    holder(14, {10, 14, 12}, 4), holder(9, {12, 9, 13}, 7), holder(15, {11, 15, 13}, 5), holder(8, {10, 8, 11}, 6),
    holder(14, {10, 14, 12}, 16), holder(9, {12, 9, 13}, 22), holder(15, {11, 15, 13}, 17),
    holder(8, {10, 8, 11}, 19), holder(16, {18, 16, 21}, 14), holder(22, {21, 22, 23}, 9),
    holder(17, {20, 17, 23}, 15), holder(19, {18, 19, 20}, 8), holder(1, {1, 4, 2}, 6), holder(1, {1, 6, 0}, 4),
    holder(0, {0, 5, 3}, 6), holder(2, {2, 7, 3}, 4), holder(10, {10, 14, 12}, 8), holder(12, {12, 9, 13}, 14),
    holder(11, {11, 15, 13}, 8), holder(10, {10, 8, 11}, 14), holder(18, {18, 16, 21}, 19),
    holder(21, {21, 22, 23}, 16), holder(20, {20, 17, 23}, 19), holder(18, {18, 19, 20}, 16), holder(2, {1, 4, 2}, 7),
    holder(0, {1, 6, 0}, 5), holder(3, {0, 5, 3}, 7), holder(3, {2, 7, 3}, 5), holder(12, {10, 14, 12}, 9),
    holder(13, {12, 9, 13}, 15), holder(13, {11, 15, 13}, 9), holder(11, {10, 8, 11}, 15),
    holder(21, {18, 16, 21}, 22), holder(23, {21, 22, 23}, 17), holder(23, {20, 17, 23}, 22),
    holder(20, {18, 19, 20}, 17), holder(4, {4, 14, 16}, 1), holder(4, {4, 14, 16}, 2), holder(22, {22, 9, 7}, 21),
    holder(22, {22, 9, 7}, 23), holder(17, {17, 15, 5}, 20), holder(17, {17, 15, 5}, 23), holder(6, {6, 8, 19}, 1),
    holder(6, {6, 8, 19}, 0), holder(14, {4, 14, 16}, 10), holder(14, {4, 14, 16}, 12), holder(9, {22, 9, 7}, 12),
    holder(9, {22, 9, 7}, 13), holder(15, {17, 15, 5}, 11), holder(15, {17, 15, 5}, 13), holder(8, {6, 8, 19}, 10),
    holder(8, {6, 8, 19}, 11), holder(16, {4, 14, 16}, 18), holder(16, {4, 14, 16}, 21), holder(7, {22, 9, 7}, 2),
    holder(7, {22, 9, 7}, 3), holder(5, {17, 15, 5}, 0), holder(5, {17, 15, 5}, 3), holder(19, {6, 8, 19}, 18),
    holder(19, {6, 8, 19}, 20),
};

// Stage 9's holders: the blocker search's 64 combinations in its order, less
// the eight in which a piece on 4, 5, 6, 7, 16, 17, 19 or 22 keeps an outer-
// or inner-ring mill shut.
constexpr bool isExcludable(const HolderCombo& h) {
  const bool ringMidpoint = h.point == 4 || h.point == 5 || h.point == 6 || h.point == 7 || h.point == 16 ||
                            h.point == 17 || h.point == 19 || h.point == 22;
  return !ringMidpoint || isCrossLine(h.mill);
}

inline constexpr auto kExcludedHolders = [] {
  std::array<HolderCombo, 56> excluded{};
  std::size_t n = 0;
  for (const HolderCombo& h : kBlockerSearch)
    if (isExcludable(h)) {
      if (n == excluded.size()) throw "excluded holder count";
      excluded[n++] = h;
    }
  if (n != excluded.size()) throw "excluded holder count";
  return excluded;
}();

}  // namespace quarn::ai::sliding
