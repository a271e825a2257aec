// Small helpers shared by the placing, removal and jumping rule tables:
// building a pattern from masks, seeing a rule from the other side, and
// running a list of "take this point" rules in order.
#pragma once

#include <bit>
#include <span>

#include "ai/pattern.h"

namespace quarn::ai::rows {

// A pattern from point sets: computer pieces, player pieces, empty points and
// points that may hold anything but a player's piece.
constexpr Pattern patternOf(PointMask computer, PointMask human, PointMask empty, PointMask notHuman = 0) {
  Pattern p;
  p.forbidEmpty = computer | human;
  p.forbidHuman = computer | empty | notHuman;
  p.forbidComputer = human | empty;
  return p;
}

// The same rule with the roles of the computer and the player exchanged.
constexpr Pattern swapSides(Pattern p) {
  const PointMask human = p.forbidHuman;
  p.forbidHuman = p.forbidComputer;
  p.forbidComputer = human;
  return p;
}

// The rule, and every point it does not name must be empty.
constexpr Pattern withRestEmpty(Pattern p) {
  const PointMask rest = kAllPoints & ~p.named();
  p.forbidHuman |= rest;
  p.forbidComputer |= rest;
  return p;
}

constexpr int pointCount(PointMask m) { return std::popcount(m); }

// The lowest point of a mask, or kNoPoint for none.
constexpr int lowestPoint(PointMask m) { return m == 0 ? kNoPoint : std::countr_zero(m); }

// Runs "take this point" rules in order: the first rule whose pattern holds
// and whose point is still empty names the point. A rule whose point is
// taken is passed over. Returns kNoPoint when no rule fires.
constexpr int firstPlayable(std::span<const PlaceRule> rules, const Position& pos) {
  for (const PlaceRule& r : rules)
    if (r.when.matches(pos) && (pos.empty & bit(r.at)) != 0) return r.at;
  return kNoPoint;
}

// Every row of a table names at least one point and a point to take: a row
// left out of a too-long array would otherwise match every position.
template <typename Row>
constexpr bool everyRowFilled(std::span<const Row> rows) {
  for (const Row& r : rows)
    if (r.when.named() == 0 || !isPoint(r.at)) return false;
  return true;
}

}  // namespace quarn::ai::rows
