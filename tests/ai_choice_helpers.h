// Small helpers for the tests of the computer's placing, removal and jumping
// choices: boards from point lists, draw values, and the mill geometry the
// rule tables are checked against.
#pragma once

#include <initializer_list>
#include <vector>

#include "ai/pattern.h"
#include "tests/board_of.h"

namespace quarn::testing {

using ai::maskOf;

// The random value that makes a draw of n come out as k.
inline double drawing(int k, int n) { return (k + 0.5) / n; }

// A value that no test expects to be drawn: it stays queued when the code
// draws exactly the values in front of it.
inline constexpr double kUndrawn = 0.999;

// The 12 ring mills are the first 12 of the mill table; the last 4 are the
// cross lines.
inline bool isRingMill(int millIndex) { return millIndex < 12; }

inline std::vector<int> millsThrough(int p) {
  std::vector<int> out;
  for (int i = 0; i < kMills; ++i)
    if (millMask(kMillTable[i]) & bit(p)) out.push_back(i);
  return out;
}

// A ring corner is an end point of a ring mill.
inline bool isRingCorner(int p) {
  for (int i = 0; i < 12; ++i)
    if (kMillTable[i][0] == p || kMillTable[i][2] == p) return true;
  return false;
}

inline int ringOf(int p) { return p / 8; }  // 0 outer, 1 middle, 2 inner

inline PointMask ringMask(int ring) { return PointMask{0xFF} << (8 * ring); }

inline PointMask ringCorners(int ring) {
  PointMask m = 0;
  for (int p = 8 * ring; p < 8 * ring + 8; ++p)
    if (isRingCorner(p)) m |= bit(p);
  return m;
}

// The corner of the same ring that shares no mill with corner k.
inline int oppositeCorner(int k) {
  for (int p = 0; p < kPoints; ++p) {
    if (p == k || !isRingCorner(p) || ringOf(p) != ringOf(k)) continue;
    bool shares = false;
    for (const Mill& m : kMillTable) shares = shares || ((millMask(m) & bit(p)) && (millMask(m) & bit(k)));
    if (!shares) return p;
  }
  return kNoPoint;
}

}  // namespace quarn::testing
