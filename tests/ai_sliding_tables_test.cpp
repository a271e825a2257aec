// The rule lists of the sliding play checked as data: every row against the
// rule it follows, so that a mistyped point is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ai/sliding_stages.h"
#include "ai/sliding_tables.h"

namespace quarn::ai {
namespace {

using namespace sliding;

bool isMill(const Mill& m) { return std::find(kMillTable.begin(), kMillTable.end(), m) != kMillTable.end(); }
bool onMill(const Mill& m, int p) { return std::find(m.begin(), m.end(), p) != m.end(); }

// Every rule list of the sliding play, each rule with a name for messages.
struct NamedRule {
  std::string name;
  MoveRule rule;
};

std::vector<NamedRule> allRules() {
  std::vector<NamedRule> all;
  const auto add = [&](const char* list, const auto& rules) {
    int i = 0;
    for (const auto& r : rules) {
      ++i;
      const std::string name = std::string(list) + " #" + std::to_string(i);
      if constexpr (requires { r.rule; }) {
        all.push_back({name, r.rule});
      } else {
        all.push_back({name, r});
      }
    }
  };
  add("Stage 1", kCloseOwnMill);
  add("Stage 4", kRunningMills);
  add("Stage 5", kBlockingSlides);
  add("Stage 7", kPreparedMills);
  add("Stage 8", kDifficultPatterns);
  add("Stage 11", kMillCycleRules);
  add("Table A", kTableA);
  add("Table B", kTableB);
  add("Table C", kTableC);
  return all;
}

TEST(SlidingTables, ListsHaveTheirLengths) {
  EXPECT_EQ(std::size(kCloseOwnMill), 40u);
  EXPECT_EQ(std::size(kRunningMills), 6u);
  EXPECT_EQ(std::size(kBlockingSlides), 32u);
  EXPECT_EQ(std::size(kPreparedMills), 8u);
  EXPECT_EQ(std::size(kDifficultPatterns), 15u);
  EXPECT_EQ(std::size(kExcludedHolders), 56u);
  EXPECT_EQ(std::size(kSafeOpenings), 8u);
  EXPECT_EQ(std::size(kMillCycles), 36u);
  EXPECT_EQ(std::size(kTableA), 147u);
  EXPECT_EQ(std::size(kTableB), 4u);
  EXPECT_EQ(std::size(kTableC), 31u);
  EXPECT_EQ(std::size(kBlockerSearch), 64u);
}

// A slide moves a computer piece the pattern names onto a point the pattern
// requires empty, between neighbours: the move executor never refuses it.
// A pin guards the moving piece, which stands on a cross-line point.
// A record names a complete computer mill of the pattern.
TEST(SlidingTables, EverySlideJoinsNeighboursAndEveryRecordNamesAMill) {
  const std::set<int> crossLinePoints(kHoldFlagPoints.begin(), kHoldFlagPoints.end());
  for (const NamedRule& n : allRules()) {
    const MoveRule& r = n.rule;
    SCOPED_TRACE(n.name);
    EXPECT_FALSE((r.guards & kThreat) && (r.guards & kNoThreat));
    if (r.records()) {
      EXPECT_TRUE(isMill(r.excluded)) << r.excluded[0] << "-" << r.excluded[1] << "-" << r.excluded[2];
      EXPECT_EQ(r.when.mustBe(kComputer) & millMask(r.excluded), millMask(r.excluded));
      EXPECT_FALSE(r.pinned());
      continue;
    }
    EXPECT_TRUE(areNeighbours(r.from, r.to)) << r.from << "->" << r.to;
    EXPECT_NE(r.when.mustBe(kComputer) & bit(r.from), 0u) << "piece on " << r.from;
    EXPECT_NE(r.when.mustBe(kEmpty) & bit(r.to), 0u) << "target " << r.to;
    if (r.pinned()) {
      EXPECT_TRUE(crossLinePoints.count(r.from)) << r.from;
    }
  }
}

TEST(SlidingTables, CellsReadLikeThePatternText) {
  const Pattern a = patternOf(maskOf({7, 12}), maskOf({3}), maskOf({9}));
  const Pattern b = pattern("C 7 12; H 3; E 9");
  EXPECT_EQ(a.forbidEmpty, b.forbidEmpty);
  EXPECT_EQ(a.forbidHuman, b.forbidHuman);
  EXPECT_EQ(a.forbidComputer, b.forbidComputer);
}

// (mill index, target, moving piece) for every way to close a mill by a slide.
using MillCombo = std::tuple<int, int, int>;
int millIndex(const Mill& m) {
  return static_cast<int>(std::find(kMillTable.begin(), kMillTable.end(), m) - kMillTable.begin());
}

std::set<MillCombo> allClosingSlides() {
  std::set<MillCombo> all;
  for (int m = 0; m < kMills; ++m)
    for (int target : kMillTable[m])
      for (int q = 0; q < kPoints; ++q)
        if (areNeighbours(q, target) && !onMill(kMillTable[m], q)) all.insert({m, target, q});
  return all;
}

TEST(SlidingTables, StageOneAndTheCombinationsItLeavesOutMakeAllSixtyFour) {
  // The 24 combinations that Stage 1 does not try (slide, mill closed).
  struct Left {
    int from, to;
    Mill mill;
  };
  const Left leftOut[] = {
      {6, 1, {1, 4, 2}},    {7, 2, {1, 4, 2}},    {6, 0, {0, 5, 3}},    {7, 3, {0, 5, 3}},
      {8, 6, {1, 6, 0}},    {9, 7, {2, 7, 3}},    {8, 10, {10, 14, 12}}, {9, 12, {10, 14, 12}},
      {8, 11, {11, 15, 13}}, {9, 13, {11, 15, 13}}, {14, 16, {18, 16, 21}}, {15, 17, {20, 17, 23}},
      {8, 19, {18, 19, 20}}, {9, 22, {21, 22, 23}}, {10, 14, {4, 14, 16}}, {12, 14, {4, 14, 16}},
      {3, 5, {17, 15, 5}},  {11, 15, {17, 15, 5}}, {13, 15, {17, 15, 5}}, {20, 17, {17, 15, 5}},
      {10, 8, {6, 8, 19}},  {11, 8, {6, 8, 19}},  {12, 9, {22, 9, 7}},  {13, 9, {22, 9, 7}},
  };
  const std::set<MillCombo> all = allClosingSlides();
  ASSERT_EQ(all.size(), 64u);

  std::set<MillCombo> seen;
  int i = 0;
  for (const MillSlide& s : kCloseOwnMill) {
    SCOPED_TRACE("Stage 1 #" + std::to_string(++i));
    ASSERT_TRUE(isMill(s.mill));
    const MoveRule& r = s.rule;
    // Exactly the four points: the mill's two others C, the target E, the mover C.
    EXPECT_EQ(r.when.named(), millMask(s.mill) | bit(r.from));
    EXPECT_EQ(r.when.mustBe(kComputer), (millMask(s.mill) & ~bit(r.to)) | bit(r.from));
    EXPECT_EQ(r.when.mustBe(kEmpty), bit(r.to));
    const MillCombo c{millIndex(s.mill), r.to, r.from};
    EXPECT_TRUE(all.count(c));
    EXPECT_TRUE(seen.insert(c).second);
  }
  for (const Left& l : leftOut) {
    ASSERT_TRUE(isMill(l.mill));
    const MillCombo c{millIndex(l.mill), l.to, l.from};
    EXPECT_TRUE(all.count(c)) << l.from << "->" << l.to;
    EXPECT_TRUE(seen.insert(c).second) << l.from << "->" << l.to;
  }
  EXPECT_EQ(seen, all);
}

TEST(SlidingTables, ThreatAndHolderCombinationsFollowTheBoard) {
  std::set<MillCombo> threats, holders;
  for (const ThreatCombo& t : kThreatCombos) {
    EXPECT_EQ(t.when.mustBe(kHuman), (millMask(t.mill) & ~bit(t.gap)) | bit(t.ready));
    EXPECT_EQ(t.when.mustBe(kEmpty), bit(t.gap));
    EXPECT_EQ(t.when.named(), millMask(t.mill) | bit(t.ready));
    threats.insert({millIndex(t.mill), t.gap, t.ready});
  }
  for (const HolderCombo& h : kHolderCombos) {
    EXPECT_EQ(h.when.mustBe(kComputer), bit(h.point));
    EXPECT_EQ(h.when.mustBe(kHuman), (millMask(h.mill) & ~bit(h.point)) | bit(h.ready));
    holders.insert({millIndex(h.mill), h.point, h.ready});
  }
  // Both are the 64 ways of a mill, one point of it and a neighbour off the mill.
  EXPECT_EQ(threats, allClosingSlides());
  EXPECT_EQ(holders, allClosingSlides());
}

TEST(SlidingTables, EachBlockingRuleBlocksTheThreatItNames) {
  std::set<MillCombo> blocked;
  int i = 0;
  for (const MillSlide& s : kBlockingSlides) {
    SCOPED_TRACE("Stage 5 #" + std::to_string(++i));
    const MoveRule& r = s.rule;
    ASSERT_TRUE(isMill(s.mill));
    EXPECT_TRUE(onMill(s.mill, r.to));
    // The five points: the mill's two others H, the gap E, the player ready H, the blocker C.
    EXPECT_EQ(r.when.mustBe(kHuman), (millMask(s.mill) & ~bit(r.to)) | bit(s.ready));
    EXPECT_EQ(r.when.mustBe(kEmpty), bit(r.to));
    EXPECT_EQ(r.when.mustBe(kComputer), bit(r.from));
    EXPECT_EQ(r.when.named(), millMask(s.mill) | bit(s.ready) | bit(r.from));
    // Both the player's piece and the blocker stand next to the gap, off the mill.
    EXPECT_NE(s.ready, r.from);
    EXPECT_TRUE(areNeighbours(s.ready, r.to) && !onMill(s.mill, s.ready));
    EXPECT_TRUE(areNeighbours(r.from, r.to) && !onMill(s.mill, r.from));
    EXPECT_TRUE(blocked.insert({millIndex(s.mill), r.to, s.ready}).second);
  }
  // One rule for each threat whose gap has two neighbours off the mill.
  std::set<MillCombo> blockable;
  for (const auto& [m, gap, ready] : allClosingSlides()) {
    int off = 0;
    for (int q = 0; q < kPoints; ++q) off += areNeighbours(q, gap) && !onMill(kMillTable[m], q);
    if (off == 2) blockable.insert({m, gap, ready});
  }
  EXPECT_EQ(blocked, blockable);
}

// Rows 11-14, 19-26 and 99-106 of Table A block a threat exactly as a
// blocking rule does; rows 15-18 and 31 fill the gap of a mill on which the
// player has two pieces, whatever stands next to the gap.
TEST(SlidingTables, TableABlocksAndFillsWhereItSaysSo) {
  for (int row : {11, 12, 13, 14, 19, 20, 21, 22, 23, 24, 25, 26, 99, 100, 101, 102, 103, 104, 105, 106}) {
    const MoveRule& r = kTableA[row - 1];
    const bool same = std::any_of(std::begin(kBlockingSlides), std::end(kBlockingSlides), [&](const MillSlide& b) {
      return b.rule.from == r.from && b.rule.to == r.to && b.rule.when.forbidEmpty == r.when.forbidEmpty &&
             b.rule.when.forbidHuman == r.when.forbidHuman && b.rule.when.forbidComputer == r.when.forbidComputer;
    });
    EXPECT_TRUE(same) << "Table A row " << row;
  }
  for (int row : {15, 16, 17, 18, 31}) {
    const MoveRule& r = kTableA[row - 1];
    const bool fills = std::any_of(kMillTable.begin(), kMillTable.end(), [&](const Mill& m) {
      return onMill(m, r.to) && !onMill(m, r.from) && r.when.mustBe(kHuman) == (millMask(m) & ~bit(r.to)) &&
             r.when.mustBe(kEmpty) == bit(r.to) && r.when.mustBe(kComputer) == bit(r.from);
    });
    EXPECT_TRUE(fills) << "Table A row " << row;
  }
}

// Every running-mill slide closes a computer mill through its target.
TEST(SlidingTables, RunningMillSlidesCloseAMill) {
  for (const MoveRule& r : kRunningMills) {
    const PointMask after = (r.when.mustBe(kComputer) & ~bit(r.from)) | bit(r.to);
    const bool closes = std::any_of(kMillTable.begin(), kMillTable.end(), [&](const Mill& m) {
      return onMill(m, r.to) && (after & millMask(m)) == millMask(m);
    });
    EXPECT_TRUE(closes) << r.from << "->" << r.to;
  }
}

TEST(SlidingTables, HolderListsCoverTheirCombinations) {
  std::vector<MillCombo> search;
  for (const HolderCombo& h : kBlockerSearch) {
    ASSERT_TRUE(isMill(h.mill)) << h.point;
    search.push_back({millIndex(h.mill), h.point, h.ready});
  }
  const std::set<MillCombo> searched(search.begin(), search.end());
  EXPECT_EQ(searched.size(), 64u);
  EXPECT_EQ(searched, allClosingSlides());

  // Stage 9 keeps the blocker search's order but leaves out the eight pieces
  // on 4, 5, 6, 7, 16, 17, 19 and 22 that keep a ring mill shut.
  const std::set<int> ringMidpoints{4, 5, 6, 7, 16, 17, 19, 22};
  std::vector<MillCombo> expected;
  for (const HolderCombo& h : kBlockerSearch)
    if (!(ringMidpoints.count(h.point) && !isCrossLine(h.mill)))
      expected.push_back({millIndex(h.mill), h.point, h.ready});
  std::vector<MillCombo> excluded;
  for (const HolderCombo& h : kExcludedHolders) excluded.push_back({millIndex(h.mill), h.point, h.ready});
  EXPECT_EQ(excluded, expected);
}

TEST(SlidingTables, HoldFlagsAreSetByExactlyTheThirtyTwoNamedHolders) {
  const std::set<Mill> crossLines{{4, 14, 16}, {17, 15, 5}, {6, 8, 19}, {22, 9, 7}};
  const std::set<Mill> middleRing{{10, 14, 12}, {12, 9, 13}, {11, 15, 13}, {10, 8, 11}};
  int flagged = 0;
  for (const HolderCombo& h : kHolderCombos) {
    const bool named = crossLines.count(h.mill) || (middleRing.count(h.mill) && h.point == h.mill[1]);
    flagged += named;
    // The holder alone on the board: its flag is set exactly when it is named.
    BoardArray board{};
    board[h.point] = kComputer;
    for (int p : h.mill)
      if (p != h.point) board[p] = kHuman;
    board[h.ready] = kHuman;
    EXPECT_EQ(HolderPoints(board), named ? bit(h.point) : 0u)
        << "holder " << h.point << " of " << h.mill[0] << "-" << h.mill[1] << "-" << h.mill[2] << ", ready " << h.ready;
  }
  EXPECT_EQ(flagged, 32);
  EXPECT_EQ(std::size(kHoldFlagCombos), 32u);
}

TEST(SlidingTables, SafeOpeningsExamineEachMillPointWithItsNeighboursOffTheMill) {
  for (const SafeOpening& o : kSafeOpenings) {
    ASSERT_TRUE(isMill(o.mill));
    PointMask points = 0;
    for (const OpeningPoint& p : o.points) {
      points |= bit(p.point);
      std::set<int> listed, expected;
      for (int n : p.off)
        if (n != kNoPoint) listed.insert(n);
      for (int q = 0; q < kPoints; ++q)
        if (areNeighbours(p.point, q) && !onMill(o.mill, q)) expected.insert(q);
      EXPECT_EQ(listed, expected) << "point " << p.point;
    }
    EXPECT_EQ(points, millMask(o.mill));
  }
}

TEST(SlidingTables, MillCyclesTakeAPieceOutAndBringItBack) {
  std::size_t rules = 0;
  int i = 0;
  for (const MillCycle& row : kMillCycles) {
    SCOPED_TRACE("Stage 11 row " + std::to_string(++i));
    ASSERT_TRUE(isMill(row.mill));
    EXPECT_TRUE(onMill(row.mill, row.out));
    EXPECT_TRUE(areNeighbours(row.out, row.aside) && !onMill(row.mill, row.aside));
    if (row.back == kNoSlide) {
      // The named Stage 1 rule is the return slide of this row.
      ASSERT_TRUE(row.stage1Rule >= 1 && row.stage1Rule <= 40);
      const MillSlide& s = kCloseOwnMill[row.stage1Rule - 1];
      EXPECT_EQ(s.mill, row.mill);
      EXPECT_EQ(s.rule.from, row.aside);
      EXPECT_EQ(s.rule.to, row.out);
    } else {
      EXPECT_EQ(row.stage1Rule, 0);
    }
    rules += (row.opening != kNoSlide) + row.record + (row.back != kNoSlide) + (row.further.from != kNoPoint);
  }
  EXPECT_EQ(kMillCycleRules.size, rules);
}

}  // namespace
}  // namespace quarn::ai
