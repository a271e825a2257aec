// The computer's placing turn: the rule tables checked against the rules
// they follow, and the rule chain through ChoosePlacement with scripted draws.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "ai/computer_memory.h"
#include "ai/placing_tables.h"
#include "ai/strategy.h"
#include "ai/trap_memory.h"
#include "tests/ai_choice_helpers.h"

namespace quarn::ai {
namespace {

using namespace placing;
using namespace quarn::testing;
using rows::pointCount;

// ---- The tables as data ----------------------------------------------------------

TEST(PlacingTables, ForkRowsOneToThirtyTwoHoldOnePieceOnEachMillThroughTheForkPoint) {
  for (int row = 1; row <= 32; ++row) {
    const PlaceRule& r = kForkRows[row - 1];
    const std::vector<int> mills = millsThrough(r.at);
    ASSERT_EQ(mills.size(), 2u);
    const PointMask both = millMask(kMillTable[mills[0]]) | millMask(kMillTable[mills[1]]);
    const PointMask pieces = r.when.mustBe(kHuman);
    EXPECT_EQ(r.when.named(), both) << "row " << row;
    EXPECT_EQ(r.when.mustBe(kEmpty), both & ~pieces) << "row " << row;
    EXPECT_EQ(r.when.mustBe(kComputer), 0u) << "row " << row;
    for (int m : mills) EXPECT_EQ(pointCount(pieces & millMask(kMillTable[m])), 1) << "row " << row;
    EXPECT_EQ(pieces & bit(r.at), 0u) << "row " << row;
  }
}

TEST(PlacingTables, ForkRowsThirtyThreeToFortyEightAimAtTwoForkPointsOnOneMill) {
  for (int row = 33; row <= 48; ++row) {
    const PlaceRule& r = kForkRows[row - 1];
    const PointMask pieces = r.when.mustBe(kHuman);
    const PointMask empty = r.when.mustBe(kEmpty);
    ASSERT_EQ(pointCount(pieces), 3) << "row " << row;
    ASSERT_EQ(pointCount(empty), 2) << "row " << row;
    EXPECT_EQ(r.when.named(), pieces | empty) << "row " << row;
    EXPECT_NE(empty & bit(r.at), 0u) << "row " << row;
    // The shared mill: both empty points and one of the pieces.
    int shared = -1;
    for (int i = 0; i < kMills; ++i)
      if ((millMask(kMillTable[i]) & empty) == empty) shared = i;
    ASSERT_GE(shared, 0) << "row " << row;
    EXPECT_EQ(pointCount(pieces & millMask(kMillTable[shared])), 1) << "row " << row;
    // Each empty point is a fork point: its other mill holds one of the other
    // two pieces, and the two fork points use different pieces.
    PointMask used = pieces & millMask(kMillTable[shared]);
    for (int p = 0; p < kPoints; ++p) {
      if (!(empty & bit(p))) continue;
      for (int m : millsThrough(p)) {
        if (m == shared) continue;
        const PointMask on = pieces & millMask(kMillTable[m]) & ~used;
        EXPECT_EQ(pointCount(on), 1) << "row " << row << " fork point " << p;
        used |= on;
      }
    }
    EXPECT_EQ(used, pieces) << "row " << row;
  }
}

TEST(PlacingTables, OppositeCornerRowsLookAtTheWholeRing) {
  std::set<int> corners;
  for (const PlaceRule& r : kOppositeCorner) {
    const PointMask player = r.when.mustBe(kHuman);
    ASSERT_EQ(pointCount(player), 1);
    const int k = rows::lowestPoint(player);
    corners.insert(k);
    EXPECT_TRUE(isRingCorner(k)) << k;
    EXPECT_EQ(r.when.named(), ringMask(ringOf(k))) << k;
    EXPECT_EQ(r.when.mustBe(kEmpty), ringMask(ringOf(k)) & ~player) << k;
    EXPECT_EQ(r.at, oppositeCorner(k)) << k;
  }
  EXPECT_EQ(corners.size(), 12u);
}

TEST(PlacingTables, CornerTablesLookAtTheCornersOnly) {
  // Table H: one corner of the player, the other three empty -> opposite corner.
  for (const PlaceRule& r : kCornerReply) {
    const int k = rows::lowestPoint(r.when.mustBe(kHuman));
    EXPECT_EQ(r.when.mustBe(kHuman), bit(k));
    EXPECT_EQ(r.when.named(), ringCorners(ringOf(k))) << k;
    EXPECT_EQ(r.when.mustBe(kEmpty), ringCorners(ringOf(k)) & ~bit(k)) << k;
    EXPECT_EQ(r.at, oppositeCorner(k)) << k;
  }
  // Table I: three corners of the player -> the fourth.
  std::set<int> fourth;
  for (const PlaceRule& r : kFourthCorner) {
    const PointMask corners = ringCorners(ringOf(r.at));
    EXPECT_TRUE(isRingCorner(r.at)) << r.at;
    EXPECT_EQ(r.when.mustBe(kHuman), corners & ~bit(r.at)) << r.at;
    EXPECT_EQ(r.when.mustBe(kEmpty), bit(r.at)) << r.at;
    fourth.insert(r.at);
  }
  EXPECT_EQ(fourth.size(), 12u);
  // Table J: two opposite corners of the player -> the other two, in pairs.
  for (std::size_t i = 0; i < kDiagonalCorners.size(); i += 2) {
    const PlaceRule& first = kDiagonalCorners[i];
    const PlaceRule& second = kDiagonalCorners[i + 1];
    const PointMask player = first.when.mustBe(kHuman);
    const int k = rows::lowestPoint(player);
    EXPECT_EQ(player, bit(k) | bit(oppositeCorner(k))) << k;
    EXPECT_EQ(first.when.named(), player);
    EXPECT_EQ(second.when.named(), player);
    EXPECT_EQ(second.when.mustBe(kHuman), player);
    EXPECT_EQ(bit(first.at) | bit(second.at), ringCorners(ringOf(k)) & ~player) << k;
  }
}

TEST(PlacingTables, SecondReplyTakesTheRemainingCornerOfTheMillTowardsTheFork) {
  for (const PlaceRule& r : kSecondReply) {
    const PointMask player = r.when.mustBe(kHuman);
    const PointMask computer = r.when.mustBe(kComputer);
    ASSERT_EQ(pointCount(player), 2);
    ASSERT_EQ(pointCount(computer), 1);
    EXPECT_EQ(r.when.mustBe(kEmpty), kAllPoints & ~(player | computer)) << r.at;
    // The player's corner, answered by the computer's opposite corner.
    int corner = kNoPoint, other = kNoPoint;
    for (int p = 0; p < kPoints; ++p) {
      if (!(player & bit(p))) continue;
      if (oppositeCorner(p) != kNoPoint && computer == bit(oppositeCorner(p))) corner = p;
      else other = p;
    }
    ASSERT_NE(corner, kNoPoint) << r.at;
    // A fork point on a mill through the corner and a mill through the other
    // piece; the place is the third point of the corner's mill.
    bool found = false;
    for (int mk : millsThrough(corner)) {
      for (int mo : millsThrough(other)) {
        const PointMask fork = millMask(kMillTable[mk]) & millMask(kMillTable[mo]) & ~bit(corner) & ~bit(other);
        if (mk == mo || fork == 0) continue;
        found = found || bit(r.at) == (millMask(kMillTable[mk]) & ~bit(corner) & ~fork);
      }
    }
    EXPECT_TRUE(found) << "player " << corner << ", " << other << " -> " << r.at;
  }
}

TEST(PlacingTables, TrappedCornersLieBetweenTheTwoPlayersPieces) {
  for (const PlaceRule& r : kTrappedCorners) {
    EXPECT_EQ(ringOf(r.at), 0);
    EXPECT_TRUE(isRingCorner(r.at));
    EXPECT_EQ(r.when.mustBe(kHuman), kNeighbourMasks[r.at]) << r.at;
    EXPECT_EQ(r.when.named(), kNeighbourMasks[r.at]) << r.at;
  }
}

TEST(PlacingTables, NoRowTakesAPointItRequiresToHoldAPiece) {
  const auto check = [](const char* name, std::span<const PlaceRule> rules) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const PointMask held = rules[i].when.mustBe(kHuman) | rules[i].when.mustBe(kComputer);
      EXPECT_EQ(held & bit(rules[i].at), 0u) << name << " row " << i + 1;
    }
  };
  check("A", kForkRows);
  check("B", kOppositeCorner);
  check("C", kSecondReply);
  std::vector<PlaceRule> plans;
  for (const PlanRow& row : kPlanRows) plans.push_back(row.rule);
  check("F", plans);
  check("G", kMiddleMillFollowUp);
  check("H", kCornerReply);
  check("I", kFourthCorner);
  check("J", kDiagonalCorners);
  check("K", kMiddleRingSides);
  check("L", kOuterRingFork);
  check("trap", kTrapPreemption);
}

// ---- The rule chain ------------------------------------------------------------------

// The board and the computer's memory as one placing turn sees them.
struct PlaceState : ComputerMemory {
  BoardArray Board{};
};

struct Turn {
  PlaceState s;
  ScriptedRandom rnd;
  Placement choose(int level, bool trapMemorySet = false) {
    rnd.push(kUndrawn);
    return ChoosePlacement(s, s.Board, level, trapMemorySet, rnd);
  }
  // Every scripted value was drawn, and nothing more.
  bool drewExactlyTheScript() const { return rnd.pending() == 1; }
};

Turn turnOn(const BoardArray& board, std::vector<double> draws, int openingPlan = 0, int randomStartPoint = 0) {
  Turn t{PlaceState{}, ScriptedRandom(std::move(draws))};
  t.s.Board = board;
  t.s.OpeningPlan = openingPlan;
  t.s.RandomStartPoint = randomStartPoint;
  return t;
}

TEST(ChoosePlacement, FirstPieceOnAnEmptyBoardFollowsTheDrawnPlan) {
  struct Case {
    int level, r13, plan, point;
  };
  const Case cases[] = {{1, 0, 9, 1},  {1, 2, 10, 0}, {1, 4, 11, 0}, {1, 6, 12, 2},  {1, 10, 13, 20},
                        {1, 12, 14, 18}, {2, 0, 1, 13}, {2, 2, 2, 10},  {3, 3, 3, 11},  {3, 8, 4, 12},
                        {3, 9, 5, 23}, {3, 10, 6, 18}, {2, 11, 7, 4},  {3, 12, 8, 6}};
  for (const Case& c : cases) {
    Turn t = turnOn(BoardArray{}, {drawing(5, 11), drawing(c.r13, 13)});
    const Placement p = t.choose(c.level);
    EXPECT_EQ(p.point, c.point) << "level " << c.level << " r13 " << c.r13;
    EXPECT_EQ(p.kind, PlacementKind::WithPrompt);
    EXPECT_EQ(t.s.OpeningPlan, c.plan);
    EXPECT_TRUE(t.drewExactlyTheScript()) << "level " << c.level;
  }
}

TEST(ChoosePlacement, ThePlanIsKeptForTheRestOfTheGame) {
  // Plan 1 chosen earlier: its second row, and no new draw of r13.
  Turn t = turnOn(boardOf({5}, {13}), {drawing(0, 11)}, 1);
  EXPECT_EQ(t.choose(3).point, 10);
  EXPECT_EQ(t.s.OpeningPlan, 1);
  EXPECT_TRUE(t.drewExactlyTheScript());
}

TEST(ChoosePlacement, LoneCornerIsAnsweredWithTheOppositeCornerAboveLevelOne) {
  for (int level : {1, 2, 3}) {
    Turn t = turnOn(boardOf({23}, {}), {drawing(0, 11), drawing(0, 13)});
    const Placement p = t.choose(level);
    // Level 1 follows its plan (9: point 1) instead.
    EXPECT_EQ(p.point, level == 1 ? 1 : 18) << "level " << level;
    EXPECT_EQ(t.s.OpeningPlan, level == 1 ? 9 : 0) << "level " << level;
  }
}

TEST(ChoosePlacement, MillRuleCompletesBeforeItBlocksAndNeedsNoPrompt) {
  struct Case {
    BoardArray board;
    int point;
  };
  const Case cases[] = {
      {boardOf({10, 14}, {1, 4}), 2},    // own mill 1-4-2 before the player's 10-14-12
      {boardOf({10, 14}, {1, 20}), 12},  // nothing to complete: block
      {boardOf({14, 16, 0, 5}, {23, 17, 1}), 20},  // own mills by mill order: 20-17-23 (#11) first
      {boardOf({8, 19, 0, 5}, {22, 21}), 23},      // 21-22-23 (#10) before any block
  };
  for (const Case& c : cases) {
    for (int level : {1, 2, 3}) {
      Turn t = turnOn(c.board, {drawing(0, 11)});
      const Placement p = t.choose(level);
      EXPECT_EQ(p.point, c.point) << "level " << level;
      EXPECT_EQ(p.kind, PlacementKind::WithoutPrompt);
      EXPECT_TRUE(t.drewExactlyTheScript());
    }
  }
}

TEST(ChoosePlacement, LevelTwoSkipsTheForkPreventionInThreeTurnsOfElevenButNotTheLateRows) {
  // The player's 1, 14 and 7: row 13 takes 4; the late rows (37 first) take 2.
  const BoardArray board = boardOf({1, 14, 7}, {18, 23});
  struct Case {
    int level, r11, point;
  };
  const Case cases[] = {{2, 0, 4}, {2, 7, 4}, {2, 8, 2}, {2, 10, 2}, {3, 10, 4}};
  for (const Case& c : cases) {
    Turn t = turnOn(board, {drawing(c.r11, 11)});
    const Placement p = t.choose(c.level);
    EXPECT_EQ(p.point, c.point) << "level " << c.level << " r11 " << c.r11;
    EXPECT_EQ(p.kind, PlacementKind::WithPrompt);
  }
}

TEST(ChoosePlacement, TrapPreemptionOnlyAtLevelThreeWithTheMemorySet) {
  // The player's 6 and 5 with 0, 1 and 3 empty; no earlier stage fires.
  const BoardArray board = boardOf({6, 5}, {18});
  struct Case {
    int level;
    bool memory;
    int point;
  };
  const Case cases[] = {{3, true, 0}, {3, false, 13}, {2, true, 13}, {1, true, 1}};
  for (const Case& c : cases) {
    Turn t = turnOn(board, {drawing(0, 11), drawing(0, 13)});
    const Placement p = t.choose(c.level, c.memory);
    EXPECT_EQ(p.point, c.point) << "level " << c.level << " memory " << c.memory;
    EXPECT_EQ(p.kind, PlacementKind::WithPrompt);
  }
}

TEST(ChoosePlacement, CornerPlayDrawsR15OnlyAtLevelThree) {
  // Plan 7 is blocked; the player's corner 1 has the other outer corners empty.
  const BoardArray board = boardOf({1, 9}, {4});
  struct Case {
    int level;
    std::vector<double> draws;
    int point;
  };
  const Case cases[] = {
      {3, {drawing(0, 11), drawing(13, 15)}, 3},  // corner reply
      {3, {drawing(0, 11), drawing(14, 15)}, 5},  // skipped: on to the scan from 5
      {2, {drawing(0, 11)}, 5},                   // no corner play, no draw
  };
  for (const Case& c : cases) {
    Turn t = turnOn(board, c.draws, 7, 5);
    EXPECT_EQ(t.choose(c.level).point, c.point) << "level " << c.level;
    EXPECT_TRUE(t.drewExactlyTheScript()) << "level " << c.level;
  }
}

TEST(ChoosePlacement, RowWhosePointIsTakenIsPassedOver) {
  // The player's opposite corners 10 and 13; 12, the first answer, is taken.
  Turn t = turnOn(boardOf({10, 13}, {12}), {drawing(0, 11), drawing(14, 15)}, 1);
  const Placement p = t.choose(3);
  EXPECT_EQ(p.point, 11);
  EXPECT_EQ(p.kind, PlacementKind::WithPrompt);
}

TEST(ChoosePlacement, FallbackScanFromTheRandomStartPoint) {
  // Level 1 with plan 9 shut off by the player's 4: only the scan is left.
  struct Case {
    int start;
    BoardArray board;
    int point;
  };
  const Case cases[] = {
      {23, boardOf({4}, {}), 0},          // 23 starts the scan at 0
      {22, boardOf({4}, {}), 22},         // any other start is kept
      {22, boardOf({4, 22}, {23}), 0},    // and the scan wraps after 23
      {0, boardOf({4, 0}, {}), 1},        // an occupied point is passed over
      {2, boardOf({4, 7}, {}), 3},        // 2 between the player's 4 and 7 is passed over
      {1, boardOf({4, 6}, {}), 2},        // 1 between 4 and 6
      {0, boardOf({4, 6, 5}, {}), 2},     // 0 between 6 and 5, then 1 between 4 and 6
      {3, boardOf({4, 5, 7}, {}), 6},     // 3 between 5 and 7
  };
  for (const Case& c : cases) {
    Turn t = turnOn(c.board, {drawing(0, 11)}, 9, c.start);
    const Placement p = t.choose(1);
    EXPECT_EQ(p.point, c.point) << "start " << c.start;
    EXPECT_EQ(p.kind, PlacementKind::WithoutPrompt);
    EXPECT_TRUE(t.drewExactlyTheScript());
  }
}

}  // namespace
}  // namespace quarn::ai
