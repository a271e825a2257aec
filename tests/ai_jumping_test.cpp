// The computer's jumps with three pieces: the rule tables against the rules
// they follow, and both jump methods with scripted draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/jumping_tables.h"
#include "ai/strategy.h"
#include "tests/ai_choice_helpers.h"

namespace quarn::ai {
namespace {

using namespace jumping;
using namespace quarn::testing;
using rows::pointCount;

// ---- The tables as data ----------------------------------------------------------

TEST(JumpingTables, BlockOrderHoldsEveryMillOnceAsWritten) {
  std::vector<Mill> order(kJumpBlockOrder.begin(), kJumpBlockOrder.end());
  std::vector<Mill> table(kMillTable.begin(), kMillTable.end());
  std::sort(order.begin(), order.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(order, table);
}

// Each row opens a complete own mill so that the three pieces then threaten
// the opened mill and the other line through its middle point.
TEST(JumpingTables, ForkOpeningsLeaveTwoThreatenedMills) {
  std::vector<int> opened;
  for (const SlideRule& r : kForkOpenings) {
    const PointMask own = r.when.mustBe(kComputer);
    const PointMask empty = r.when.mustBe(kEmpty);
    int mill = -1;
    for (int i = 0; i < kMills; ++i)
      if (millMask(kMillTable[i]) == own) mill = i;
    ASSERT_GE(mill, 0) << r.from << "->" << r.to;
    opened.push_back(mill);
    const Mill& m = kMillTable[mill];
    EXPECT_TRUE(r.from == m[0] || r.from == m[2]) << "an end of the mill jumps: " << r.from;
    // The empty points are the rest of the other line through the middle.
    int cross = -1;
    for (int i : millsThrough(m[1]))
      if (i != mill) cross = i;
    EXPECT_EQ(empty, millMask(kMillTable[cross]) & ~bit(m[1])) << r.from << "->" << r.to;
    EXPECT_NE(empty & bit(r.to), 0u);
    EXPECT_EQ(r.when.named(), own | empty);

    BoardArray after{};
    for (int p = 0; p < kPoints; ++p)
      if (own & bit(p)) after[p] = kComputer;
    after[r.from] = kEmpty;
    after[r.to] = kComputer;
    const Position pos = Position::of(after);
    int threats = 0;
    for (const Mill& line : kMillTable)
      threats += pointCount(pos.computer & millMask(line)) == 2 && pointCount(pos.empty & millMask(line)) == 1;
    EXPECT_EQ(threats, 2) << r.from << "->" << r.to;
  }
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(std::unique(opened.begin(), opened.end()), opened.end()) << "one row per mill";
  EXPECT_EQ(opened.size(), 16u);
}

// ---- The jumps ------------------------------------------------------------------------

TEST(IntelligentJump_Level1, CompletesAnOwnMillAndNothingElse) {
  EXPECT_EQ(IntelligentJump_Level1(boardOf({10, 14, 23}, {1, 4, 20})), (Move{20, 2}));
  // The third piece jumps, whichever two of the mill's points are held.
  EXPECT_EQ(IntelligentJump_Level1(boardOf({10, 14, 23}, {1, 2, 20})), (Move{20, 4}));
  EXPECT_EQ(IntelligentJump_Level1(boardOf({2, 9, 10}, {0, 3, 7})), (Move{7, 5}));
  // The player's 0-5-3 stays open: this method does not block.
  EXPECT_FALSE(IntelligentJump_Level1(boardOf({0, 3, 23}, {1, 10, 20})).valid());
}

struct JumpCase {
  const char* what;
  BoardArray board;
  int level;
  int forced;
  std::vector<double> draws;
  Move jump;
};

void checkJumps(std::initializer_list<JumpCase> cases) {
  for (const JumpCase& c : cases) {
    ScriptedRandom rnd(c.draws);
    rnd.push(kUndrawn);
    const Move m = IntelligentJump(c.board, c.level, c.forced, rnd);
    EXPECT_EQ(m, c.jump) << c.what << ": got " << m.from << "->" << m.to;
    EXPECT_EQ(rnd.pending(), 1u) << c.what << ": draws";
  }
}

TEST(IntelligentJump, CompletesBeforeItBlocksAndBlocksThePlayersJumpLines) {
  checkJumps({
      {"own mill before the player's 10-14-12", boardOf({10, 14, 23}, {1, 4, 20}), 3, 0, {}, {20, 2}},
      // The player jumps too (three pieces): his 10 _ 12 is shut at 14 by the
      // first own piece.
      {"jump line", boardOf({10, 12, 23}, {1, 9, 20}), 3, 0, {}, {1, 14}},
      {"left cross line", boardOf({6, 8, 3}, {1, 13, 21}), 3, 0, {}, {1, 19}},
      // The player's 1 opens 1-6-0 and 1-4-2: in the jump-line order 1-6-0
      // comes first, in mill order (four pieces, no jumping) 1-4-2.
      {"jump-line order", boardOf({1, 6, 2}, {10, 13, 20}), 3, 0, {}, {10, 0}},
      {"mill order for four", boardOf({1, 6, 2, 23}, {10, 13, 20}), 3, 0, {}, {10, 4}},
  });
}

TEST(IntelligentJump, OpensACompleteMillIntoAFork) {
  const BoardArray mill = boardOf({10, 13, 22}, {1, 4, 2});
  checkJumps({
      // At level 3 the draw is made but q is 10: the attack always comes.
      {"level 3", mill, 3, 0, {0.0}, {2, 14}},
      {"level 2, q = 5", mill, 2, 0, {drawing(2, 33), drawing(5, 33)}, {2, 14}},
      // q <= 4: no attack; the positional step finds the complete mill and
      // leaves the opening of it to the sliding play.
      {"level 2, q = 4", mill, 2, 0, {drawing(2, 33), drawing(4, 33)}, {}},
      {"level 1 forced, q = 5 of 8", mill, 1, 1, {drawing(0, 33), drawing(5, 8)}, {2, 14}},
      {"level 1 forced, q = 4 of 8", mill, 1, 1, {drawing(32, 33), drawing(4, 8)}, {}},
      // With four pieces of the player there is no attack and nothing drawn.
      {"four player pieces", boardOf({10, 13, 22, 20}, {1, 4, 2}), 3, 0, {}, {}},
      // The fork row needs 14 and 16 empty.
      {"row does not apply", boardOf({14, 13, 23}, {1, 4, 2}), 3, 0, {0.0}, {}},
  });
}

TEST(IntelligentJump, LevelTwoShortcutSkipsStraightToThePositionalJump) {
  // The player's 3 and 5 threaten 0; without the shortcut 1 blocks it.
  const BoardArray board = boardOf({3, 5, 23}, {1, 10, 20});
  checkJumps({
      {"no shortcut", board, 2, 0, {drawing(2, 33)}, {1, 0}},
      // Shortcut: pass 2 takes mill 1-4-2, where 10 jumps to 4.
      {"shortcut", board, 2, 0, {drawing(1, 33)}, {10, 4}},
      {"forced jump draws nothing", board, 2, 1, {}, {1, 0}},
      // The shortcut can complete a mill too: the positional step fills it.
      {"shortcut completes", boardOf({10, 14, 23}, {1, 4, 20}), 2, 0, {drawing(0, 33)}, {20, 2}},
  });
}

TEST(IntelligentJump, PositionalJumpInTwoPasses) {
  const BoardArray scattered = boardOf({1, 9, 17}, {3, 10, 20});
  // Level 1 draws for every mill with an own piece: pass 1 looks at 0-5-3,
  // 2-7-3, 10-14-12, 10-8-11, 20-17-23 and 18-19-20.
  const std::vector<double> passOne(6, 0.0);
  std::vector<double> skipFirst{drawing(0, 33), drawing(0, 8)};
  skipFirst.insert(skipFirst.end(), passOne.begin(), passOne.end());
  skipFirst.push_back(drawing(3, 11));  // 0-5-3 passed over
  skipFirst.push_back(drawing(4, 11));  // 2-7-3 taken
  std::vector<double> takeFirst{drawing(0, 33), drawing(0, 8)};
  takeFirst.insert(takeFirst.end(), passOne.begin(), passOne.end());
  takeFirst.push_back(drawing(4, 11));
  checkJumps({
      // Pass 1 finds no mill with two own pieces; pass 2 takes the first mill
      // with an own piece and none of the player's: 0-5-3, and 10 jumps to 0.
      {"level 3", scattered, 3, 0, {0.0}, {10, 0}},
      {"level 1 forced", scattered, 1, 1, takeFirst, {10, 0}},
      {"level 1 forced, first mill passed over", scattered, 1, 1, skipFirst, {10, 2}},
      // A mill holding the player's piece is passed over in pass 2.
      {"player on the mill", boardOf({1, 5, 22}, {3, 10, 20}), 3, 0, {0.0}, {10, 2}},
  });
}

}  // namespace
}  // namespace quarn::ai
