// The mill and neighbour tables checked as data.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "game/geometry.h"
#include "rules/board.h"

namespace quarn {
namespace {

TEST(BoardTables, NeighbourRelationIsSymmetricWith32Edges) {
  std::set<std::pair<int, int>> edges;
  for (int p = 0; p < kPoints; ++p) {
    for (int n : kNeighbours[p]) {
      // Negative entries are unused slots, not points; they must be skipped before areNeighbours
      // and the set see them.
      if (n < 0) continue;
      EXPECT_NE(n, p);
      EXPECT_TRUE(areNeighbours(n, p)) << p << "-" << n;
      // Storing the smaller point first makes 8-19, met once from 8 and once from 19, a single
      // entry, so the set counts undirected edges.
      edges.insert({std::min(p, n), std::max(p, n)});
    }
  }
  EXPECT_EQ(edges.size(), 32u);
}

TEST(BoardTables, EveryMillIsTwoEdgesAndEveryEdgeBelongsToExactlyOneMill) {
  std::set<std::pair<int, int>> millEdges;
  for (const Mill& m : kMillTable) {
    EXPECT_TRUE(areNeighbours(m[0], m[1]));
    EXPECT_TRUE(areNeighbours(m[1], m[2]));
    // The middle point stands at index 1, so the two ends must not touch.
    EXPECT_FALSE(areNeighbours(m[0], m[2]));
    for (auto e : {std::pair{m[0], m[1]}, std::pair{m[1], m[2]}}) {
      auto key = std::pair{std::min(e.first, e.second), std::max(e.first, e.second)};
      // A repeated edge makes insert return false, which names the culprit here; the total below
      // then also rules out edges outside the mills.
      EXPECT_TRUE(millEdges.insert(key).second) << "edge in two mills: " << key.first << "-" << key.second;
    }
  }
  EXPECT_EQ(millEdges.size(), 32u);
}

TEST(BoardTables, EveryPointLiesOnExactlyTwoMills) {
  for (int p = 0; p < kPoints; ++p) {
    int n = 0;
    // The comparison turns the masked bit into 0 or 1, so n counts mills instead of adding up bit
    // values.
    for (const Mill& m : kMillTable) n += (millMask(m) & bit(p)) != 0;
    EXPECT_EQ(n, 2) << p;
  }
}

TEST(BoardTables, CrossLinesAndRowsMatchTheDrawnBoard) {
  EXPECT_TRUE(areNeighbours(8, 19));
  EXPECT_TRUE(areNeighbours(9, 22));
  EXPECT_FALSE(areNeighbours(6, 19));
  // Points of one screen row share their top edge.
  for (int p = 0; p < kPoints; ++p) {
    for (int q = 0; q < kPoints; ++q) {
      if (kPointCells[p].row == kPointCells[q].row) {
        EXPECT_EQ(kPointCells[p].y, kPointCells[q].y) << p << "," << q;
      }
    }
  }
}

TEST(BoardTables, PositionMasksPartitionTheBoard) {
  // Points left value-initialised must land in the empty mask, or the union below misses bits.
  BoardArray b{};
  b[0] = kHuman;
  b[23] = kComputer;
  const Position pos = Position::of(b);
  EXPECT_EQ(pos.human, bit(0));
  EXPECT_EQ(pos.computer, bit(23));
  EXPECT_EQ(pos.empty | pos.human | pos.computer, kAllPoints);
}

}  // namespace
}  // namespace quarn
