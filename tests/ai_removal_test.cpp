// The computer's removal after it closed a mill: the rule tables against the
// rules they follow, and ChooseRemoval by level with scripted draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "ai/removal_tables.h"
#include "ai/strategy.h"
#include "tests/ai_choice_helpers.h"

namespace quarn::ai {
namespace {

using namespace removal;
using namespace quarn::testing;
using rows::pointCount;

// ---- The tables as data ----------------------------------------------------------

TEST(RemovalTables, LineEntriesAreEveryMillEmptyPointAndNeighbourOffTheMill) {
  using Entry = std::tuple<Mill, int, int>;
  std::set<Entry> all;
  for (const Mill& m : kMillTable)
    for (int x : m)
      for (int n : kNeighbours[x])
        if (n >= 0 && !(millMask(m) & bit(n))) all.insert({m, x, n});
  ASSERT_EQ(all.size(), 64u);

  std::set<Entry> listed;
  for (const LineEntry& e : kLineEntries) {
    EXPECT_TRUE(all.count({e.mill, e.empty, e.remove}))
        << e.mill[0] << "-" << e.mill[1] << "-" << e.mill[2] << " " << e.empty << " " << e.remove;
    EXPECT_TRUE(listed.insert({e.mill, e.empty, e.remove}).second) << "listed twice: " << e.empty << " " << e.remove;
  }
  EXPECT_EQ(listed, all);
}

TEST(RemovalTables, ThreeCornerRowsTakeTheMiddleCornerOfThree) {
  std::set<int> corners;
  for (const PlaceRule& r : kThreeCornerRows) {
    const int k = r.at;
    EXPECT_TRUE(isRingCorner(k)) << k;
    corners.insert(k);
    // The two ring mills through k give the neighbouring corners and the
    // middle points between them.
    PointMask ends = bit(k), middles = 0;
    for (int m : millsThrough(k)) {
      if (!isRingMill(m)) continue;
      ends |= millMask(kMillTable[m]) & ~bit(kMillTable[m][1]);
      middles |= bit(kMillTable[m][1]);
    }
    EXPECT_EQ(pointCount(ends), 3) << k;
    EXPECT_EQ(r.when.mustBe(kHuman), ends) << k;
    EXPECT_EQ(r.when.mustBe(kEmpty), middles) << k;
    EXPECT_EQ(r.when.named(), ends | middles) << k;
  }
  EXPECT_EQ(corners.size(), 12u);
}

TEST(RemovalTables, PairLineOrderHoldsEveryMillOnceAsWritten) {
  std::vector<Mill> order(kPairLineOrder.begin(), kPairLineOrder.end());
  std::vector<Mill> table(kMillTable.begin(), kMillTable.end());
  std::sort(order.begin(), order.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(order, table);
}

// ---- The choice ------------------------------------------------------------------------

struct Case {
  const char* what;
  BoardArray board;
  int level;
  std::vector<double> draws;
  int removed;
};

void checkRemovals(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    ScriptedRandom rnd(c.draws);
    rnd.push(kUndrawn);
    EXPECT_EQ(ChooseRemoval(c.board, c.level, rnd), c.removed) << c.what;
    EXPECT_EQ(rnd.pending(), 1u) << c.what << ": draws";
  }
}

TEST(ChooseRemoval, LevelOneTakesTheLowestRemovablePiece) {
  checkRemovals({
      // Level 3 would take 3 here (see below).
      {"lowest piece", boardOf({0, 3, 10, 15, 17}, {}), 1, {}, 0},
      {"pieces in a mill are passed over", boardOf({1, 4, 2, 9, 5}, {}), 1, {}, 5},
      {"four pieces, no line rule", boardOf({21, 22, 10, 8}, {}), 1, {}, 8},
  });
}

TEST(ChooseRemoval, EveryOtherCountLetsTheLastApplicableEntryDecide) {
  checkRemovals({
      // Entries 3 (take 15), 61 (take 0) and 62 (take 3) apply: the last decides.
      {"last of three entries", boardOf({0, 3, 10, 15, 17}, {}), 3, {}, 3},
      // Entry 3 (take 15) applies, then the one more entry takes 14.
      {"the entry after the 64", boardOf({0, 3, 15, 14, 23}, {4, 10, 16}), 3, {}, 14},
      {"no entry applies", boardOf({9, 0, 14}, {}), 3, {}, 0},
  });
}

TEST(ChooseRemoval, FourPiecesBreakTheLinesOfTheComingJump) {
  checkRemovals({
      // 21-22-23 is the first line in its order: 21 goes.
      {"pair on a line", boardOf({21, 22, 10, 8}, {}), 3, {}, 21},
      // The three corners come before the pair 18-16-21 (which would take 21).
      {"three corners", boardOf({18, 20, 21, 5}, {}), 3, {}, 18},
      // A pair (a, c) takes c; the third point may be the computer's.
      {"pair a and c", boardOf({1, 2, 13, 21}, {4}), 3, {}, 2},
      // No line and no three corners: the entries decide as for any count.
      {"no line, the entry after the 64", boardOf({14, 0, 7, 20}, {4, 10, 16}), 3, {}, 14},
  });
}

TEST(ChooseRemoval, LevelTwoKeepsTheChoiceInOneRemovalOfTen) {
  const BoardArray board = boardOf({0, 3, 10, 15, 17}, {});
  checkRemovals({
      {"r10 = 0", board, 2, {drawing(0, 10)}, 0},
      {"r10 = 8", board, 2, {drawing(8, 10)}, 0},
      {"r10 = 9", board, 2, {drawing(9, 10)}, 3},
      {"drawn without a choice too", boardOf({9, 0, 14}, {}), 2, {drawing(9, 10)}, 0},
  });
}

TEST(ChooseRemoval, ProtectedChoiceFallsBackToTheScan) {
  checkRemovals({
      // Entry 3 takes 15, which stands in the player's mill 11-15-13.
      {"free piece exists", boardOf({0, 3, 11, 15, 13}, {}), 3, {}, 0},
      {"free piece after the mills", boardOf({1, 4, 2, 7, 9, 17}, {}), 1, {}, 7},
      // Everything stands in mills: the lowest goes, not the entry's 15.
      {"all in mills", boardOf({1, 6, 0, 2, 7, 3, 11, 15, 13}, {}), 3, {}, 0},
      {"no piece of the player", boardOf({}, {1, 4, 2}), 3, {}, kNoPoint},
  });
}

}  // namespace
}  // namespace quarn::ai
