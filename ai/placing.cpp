// The computer's placing turn: a fixed chain of one-ply rule stages that
// names the empty point for the next piece. The level switches whole stages
// on or off; a few draws weaken or vary the play. The chain ends with a scan
// that always finds a point while pieces remain to be placed.
#include <algorithm>

#include "ai/computer_memory.h"
#include "ai/levels.h"
#include "ai/placing_tables.h"
#include "ai/strategy.h"
#include "ai/trap_memory.h"

namespace quarn::ai {
namespace {

using namespace placing;

// The mill rule for one side: two of its pieces on a mill whose third point
// is empty; the first such mill in scan order names that point.
int completingPoint(const Position& pos, PointValue side) {
  const PointMask pieces = pos.of(side);
  for (const Mill& m : kMillTable) {
    const PointMask mill = millMask(m);
    if (pointCount(pieces & mill) == 2 && pointCount(pos.empty & mill) == 1) return lowestPoint(pos.empty & mill);
  }
  return kNoPoint;
}

// The opening plan: chosen once per game at the first turn that gets here.
int openingPlanPoint(ComputerMemory& s, const Position& pos, const Level& level, RandomSource& rnd) {
  if (s.OpeningPlan == 0) {
    const int r13 = drawOf(rnd, 13);
    s.OpeningPlan = level.easyOpeningPlans ? kPlanByDrawLevel1[r13] : kPlanByDraw[r13];
  }
  for (const PlanRow& row : kPlanRows) {
    if (row.plan != s.OpeningPlan) continue;
    if (row.rule.when.matches(pos) && (pos.empty & bit(row.rule.at)) != 0) return row.rule.at;
  }
  // Plans 1-4 aim at a complete middle-ring mill; from it the computer
  // builds a fork on the inner ring.
  if (level.followsMiddleMill && s.OpeningPlan >= 1 && s.OpeningPlan <= 4)
    return firstPlayable(kMiddleMillFollowUp, pos);
  return kNoPoint;
}

// The last stage: the first empty point from the game's random start point
// on, passing over an outer corner that the player has shut in.
int fallbackScan(const Position& pos, int randomStartPoint) {
  int start = randomStartPoint == 23 ? 0 : randomStartPoint;
  if (!isPoint(start)) start = 0;  // only a start point from outside the board
  for (int i = 0; i < kPoints; ++i) {
    const int p = (start + i) % kPoints;
    const bool shutIn = std::any_of(kTrappedCorners.begin(), kTrappedCorners.end(),
                                    [&](const PlaceRule& r) { return r.at == p && r.when.matches(pos); });
    if (!shutIn && (pos.empty & bit(p)) != 0) return p;
  }
  return kNoPoint;
}

}  // namespace

Placement ChoosePlacement(ComputerMemory& s, const BoardArray& board, int levelNumber, bool trapMemorySet,
                          RandomSource& rnd) {
  const Level& level = levelOf(levelNumber);
  const int r11 = drawOf(rnd, 11);
  const Position pos = Position::of(board);

  const auto withPrompt = [](int p) { return Placement{p, PlacementKind::WithPrompt}; };
  const auto withoutPrompt = [](int p) { return Placement{p, PlacementKind::WithoutPrompt}; };
  int p = kNoPoint;

  // 1. Watch for a corner fork the player has just laid.
  if (level.learnsTraps) WatchForTrap(s, pos);

  // 2. Take the player's fork points (at the normal level only in 8 turns of 11).
  if (r11 < level.forkPointsBelow)
    if ((p = firstPlayable(kForkRows, pos)) != kNoPoint) return withPrompt(p);

  if (level.answersOpenings) {
    // 3. Answer a lone corner with the opposite corner.
    if ((p = firstPlayable(kOppositeCorner, pos)) != kNoPoint) return withPrompt(p);
    // 4. The second reply, with three pieces on the board.
    if ((p = firstPlayable(kSecondReply, pos)) != kNoPoint) return withPrompt(p);
  }

  // 5. Complete an own mill, else block the player's.
  if ((p = completingPoint(pos, kComputer)) != kNoPoint) return withoutPrompt(p);
  if ((p = completingPoint(pos, kHuman)) != kNoPoint) return withoutPrompt(p);

  // 6. The learned lesson: take the corner of a fork before it is laid.
  if (level.learnsTraps && trapMemorySet)
    if ((p = firstPlayable(kTrapPreemption, pos)) != kNoPoint) return withPrompt(p);

  // 7. Own forks.
  if ((p = firstPlayable(kOwnForkRows, pos)) != kNoPoint) return withPrompt(p);

  // 8. The forks of the player that stage 2 may have let through.
  if (level.answersOpenings)
    if ((p = firstPlayable(kLateForkRows, pos)) != kNoPoint) return withPrompt(p);

  // 9. The opening plan.
  if ((p = openingPlanPoint(s, pos, level, rnd)) != kNoPoint) return withPrompt(p);

  if (level.playsCorners) {
    // 10. Corner play; the corner reply only in 14 turns of 15.
    const int r15 = drawOf(rnd, 15);
    if (r15 <= 13)
      if ((p = firstPlayable(kCornerReply, pos)) != kNoPoint) return withPrompt(p);
    if ((p = firstPlayable(kFourthCorner, pos)) != kNoPoint) return withPrompt(p);
    if ((p = firstPlayable(kDiagonalCorners, pos)) != kNoPoint) return withPrompt(p);
    if ((p = firstPlayable(kMiddleRingSides, pos)) != kNoPoint) return withPrompt(p);
    // 11. The outer-ring fork.
    if ((p = firstPlayable(kOuterRingFork, pos)) != kNoPoint) return withPrompt(p);
  }

  // 12. The fallback scan.
  if ((p = fallbackScan(pos, s.RandomStartPoint)) != kNoPoint) return withoutPrompt(p);
  return {};
}

}  // namespace quarn::ai
