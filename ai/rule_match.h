// Small helpers shared by the placing, removal and jumping rule tables:
// seeing a rule from the other side, and running a list of "take this
// point" rules in order.
#pragma once

#include <span>

#include "ai/pattern.h"

namespace quarn::ai::rows {

using ai::patternOf;
using ai::pointCount;
using ai::lowestPoint;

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
