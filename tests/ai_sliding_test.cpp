// The computer's sliding play through IntelligentMove and its parts, with
// scripted draws: which slide it plays, which draws it makes, and what it
// leaves in HoldFlags, which points it excludes from the fallback search and
// which pieces the emergency jump leaves standing.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "ai/computer_memory.h"
#include "ai/levels.h"
#include "ai/pattern.h"
#include "ai/sliding_stages.h"
#include "ai/strategy.h"
#include "base/random.h"

namespace quarn::ai {
namespace {

// The board and the computer's memory as one sliding turn sees them, and
// the points the last call excluded.
struct SlideState : ComputerMemory {
  BoardArray Board{};
  Exclusions excluded;
};

Move played(SlideState& s, const SlideChoice& choice) {
  s.excluded = choice.excluded;
  return choice.move;
}
Move IntelligentMove(SlideState& s, int level, RandomSource& rnd) {
  return played(s, ai::IntelligentMove(s, s.Board, level, rnd));
}
Move IntelligentMove2(SlideState& s, int threat) { return played(s, ai::IntelligentMove2(s, s.Board, threat)); }

// A moving-phase state whose board is written like a rule: "C 1 2; H 5".
SlideState stateWith(const std::string& cells) {
  SlideState s;
  const Pattern p = pattern(cells);
  for (int q = 0; q < kPoints; ++q) {
    if (p.mustBe(kComputer) & bit(q)) s.Board[q] = kComputer;
    if (p.mustBe(kHuman) & bit(q)) s.Board[q] = kHuman;
  }
  return s;
}

// The value that makes a draw of n come out as k.
double gives(int k, int n) { return (k + 0.5) / n; }

// A value left over after the draws a call should make; it must stay unread.
constexpr double kUnread = 0.999;

std::array<int, 12> flagsOn(std::initializer_list<int> points) {
  SlideState s;
  for (int p : points) s.setHoldFlag(p, 1);
  return s.HoldFlags;
}

constexpr Move kNoMove{};

const Exclusions& exclusionsOf(const SlideState& s) { return s.excluded; }

// ---- Which slide is played ---------------------------------------------------------------

struct PlayCase {
  const char* name;
  const char* board;
  int level;
  std::vector<double> draws;  // exactly the draws the call makes
  Move expected;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class SlidePlayed : public testing::TestWithParam<PlayCase> {};

TEST_P(SlidePlayed, FirstPlayableRuleWins) {
  const PlayCase& c = GetParam();
  SlideState s = stateWith(c.board);
  const BoardArray before = s.Board;
  std::vector<double> draws = c.draws;
  draws.push_back(kUnread);
  ScriptedRandom rnd(draws);
  EXPECT_EQ(IntelligentMove(s, c.level, rnd), c.expected);
  EXPECT_EQ(rnd.pending(), 1u) << "draws made: " << draws.size() - rnd.pending();
  EXPECT_EQ(s.Board, before);
}

INSTANTIATE_TEST_SUITE_P(
    IntelligentMove, SlidePlayed,
    testing::Values(
        // Two Stage 1 rules match: 14->4 (1-4-2) comes before 15->5 (0-5-3).
        PlayCase{"TwoMillsToCloseTheEarlierRuleWins", "C 0 1 2 3 14 15; H 10 11 20", 2, {}, {14, 4}},
        // A running mill comes before blocking: 12->9 closes 22-9-7 beside 21-22-23.
        PlayCase{"RunningMillBeforeBlocking", "C 7 12 21 22 23 19; H 10 11 6", 3, {}, {12, 9}},
        // The player threatens 10-14-12 from 16; the computer on 4 steps into 14.
        PlayCase{"BlockFourToFourteen", "C 4 7 9 22; H 10 12 16", 3, {}, {4, 14}},
        // Mill 4-14-16 opened safely at its last free point: 4->1.
        PlayCase{"SafeOpeningTakesTheLastQualifyingPoint", "C 4 14 16; H 9 11 13", 2, {gives(20, 33), gives(5, 11)},
                 {4, 1}},
        // The player on 2 could step into 4: the next point back, 14, opens to 10.
        PlayCase{"SafeOpeningSkipsAPointThePlayerCanEnter", "C 4 14 16; H 2 9 11 13", 2,
                 {gives(20, 33), gives(5, 11)}, {14, 10}},
        // With the player on 2 and 10, only 16 is left: 16->18.
        PlayCase{"SafeOpeningOfTheFirstPoint", "C 4 14 16; H 2 9 10 11 13", 2, {gives(20, 33), gives(5, 11)},
                 {16, 18}},
        // Three computer pieces, the lowest on a holder point: the emergency
        // jump takes the lowest free piece to the lowest empty point, and
        // Table B (9->12) is not looked at.
        PlayCase{"EmergencyJumpPassesOverTheBlocker", "C 9 10 14; H 7 13 22", 2, {gives(20, 33), gives(5, 11)},
                 {10, 0}},
        // The same with a fourth piece: no jump; Table B slides 9->12.
        PlayCase{"TableBWithFourPieces", "C 0 9 10 14; H 7 13 22", 2, {gives(20, 33), gives(5, 11)}, {9, 12}},
        // Two corner holders: at level 2 both are blocker points and 23 jumps ...
        PlayCase{"EmergencyJumpKeepsBothBlockers", "C 1 2 23; H 0 3 4 6 7", 2, {gives(20, 33), gives(5, 11)},
                 {23, 5}},
        // ... at level 1 only the first holder is kept and 2 jumps.
        PlayCase{"EmergencyJumpEasyKeepsOneBlocker", "C 1 2 23; H 0 3 4 6 7", 1, {gives(9, 11), gives(5, 11)},
                 {2, 5}},
        // Mill 18-16-21 with 14 taken: only IntelligentMove2 opens it (18->19) ...
        PlayCase{"IntelligentMove2OpensAtTheFirstPoint", "C 5 16 18 21; H 0 3 14", 2, {gives(20, 33), gives(5, 11)},
                 {18, 19}},
        // ... and at level 1 it is not asked, nothing is played.
        PlayCase{"IntelligentMove2NotAtLevelOne", "C 5 16 18 21; H 0 3 14", 1, {gives(9, 11), gives(5, 11)},
                 kNoMove},
        // Table C at level 2 (14->4) but not at level 1.
        PlayCase{"TableCAboveTheEasyLevel", "C 3 7 14 11; H 18 20 23", 2, {gives(20, 33), gives(5, 11)}, {14, 4}},
        PlayCase{"TableCNotAtLevelOne", "C 3 7 14 11; H 18 20 23", 1, {gives(9, 11), gives(5, 11)}, kNoMove},
        // Stage 8 is tried at level 3 only: 23->22 beside 17.
        PlayCase{"DifficultPatternAtLevelThree", "C 17 21 23 11; H 0 3 6", 3, {}, {23, 22}},
        PlayCase{"NoDifficultPatternAtLevelTwo", "C 17 21 23 11; H 0 3 6", 2, {gives(20, 33), gives(5, 11)},
                 kNoMove}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

// ---- The lapses of the lower levels --------------------------------------------------------------

// The player threatens 10-14-12 from 16; the computer on 4 can block, and its
// complete mill 22-9-7 can be opened safely (7->2) when no threat is seen.
// Blocking is skipped only in runs that also overlook the threat, and then
// the opening is played.
struct LapseCase {
  int level;
  std::vector<double> draws;
  Move expected;
};

void PrintTo(const LapseCase& c, std::ostream* os) {
  *os << "level " << c.level << ", draws";
  for (double d : c.draws) *os << " " << d;
}

class Lapse : public testing::TestWithParam<LapseCase> {};

TEST_P(Lapse, BlockingIsSkippedOnlyWhenTheThreatIsOverlooked) {
  const LapseCase& c = GetParam();
  SlideState s = stateWith("C 4 7 9 22; H 10 12 16");
  std::vector<double> draws = c.draws;
  draws.push_back(kUnread);
  ScriptedRandom rnd(draws);
  EXPECT_EQ(IntelligentMove(s, c.level, rnd), c.expected);
  EXPECT_EQ(rnd.pending(), 1u);
}

constexpr Move kBlock{4, 14};
constexpr Move kOpen{7, 2};

INSTANTIATE_TEST_SUITE_P(
    IntelligentMove, Lapse,
    testing::Values(
        LapseCase{3, {}, kBlock},                                     // no draws at level 3
        LapseCase{2, {gives(0, 33)}, kBlock},                         // threat overlooked, still blocked
        LapseCase{2, {gives(1, 33), gives(0, 11)}, kOpen},            // overlooked and skipped
        LapseCase{2, {gives(2, 33)}, kBlock},                         //
        LapseCase{1, {gives(0, 11)}, kBlock},                         // overlooked, not skipped
        LapseCase{1, {gives(1, 11), gives(0, 11)}, kOpen},            // overlooked and skipped
        LapseCase{1, {gives(2, 11), gives(1, 33), gives(0, 11)}, kOpen},  // the second draw skips
        LapseCase{1, {gives(2, 11), gives(0, 33)}, kBlock},
        LapseCase{1, {gives(2, 11), gives(5, 33)}, kBlock},
        LapseCase{1, {gives(4, 11)}, kBlock},
        // A stored value that names no level plays at the default, Normal.
        LapseCase{0, {gives(2, 33)}, kBlock},
        LapseCase{static_cast<int>(kLevels.size()) + 1, {gives(1, 33), gives(0, 11)}, kOpen}));

// ---- What a call leaves behind -------------------------------------------------------------------

// A slide of Stage 1 is always played, so no fallback search follows it:
// it leaves the flags of the last call and excludes nothing.
TEST(IntelligentMoveState, SlideInStageOneLeavesTheFlagsOfTheLastCall) {
  SlideState s = stateWith("C 0 1 2 3 14 15; H 10 11 20");
  s.HoldFlags = flagsOn({5, 22});
  ScriptedRandom rnd({kUnread});
  EXPECT_EQ(IntelligentMove(s, 1, rnd), (Move{14, 4}));
  EXPECT_EQ(s.HoldFlags, flagsOn({5, 22}));
  EXPECT_EQ(exclusionsOf(s), (Exclusions{kNoPoint, kNoPoint, kNoPoint}));
  EXPECT_EQ(rnd.pending(), 1u);
}

TEST(IntelligentMoveState, BlockingSlideHasResetTheExclusionsButNotTheFlags) {
  SlideState s = stateWith("C 4 7 9 22; H 10 12 16");
  s.HoldFlags = flagsOn({5, 22});
  ScriptedRandom rnd;
  EXPECT_EQ(IntelligentMove(s, 3, rnd), (Move{4, 14}));
  EXPECT_EQ(s.HoldFlags, flagsOn({5, 22}));
  EXPECT_EQ(exclusionsOf(s), (Exclusions{kNoPoint, kNoPoint, kNoPoint}));
}

// Nothing is played: the fallback search finds the hold flags of this call
// and the last exclusions written. The player's threat on 1-4-2 (from 6)
// cannot be blocked; the computer holds 10-8-11 shut with its piece on 8 and
// has two complete mills. Stage 11 records 12-9-13 last; IntelligentMove2,
// asked above the easy level, records both mills in scan order, so
// 21-22-23 stands.
TEST(IntelligentMoveState, NothingPlayedLeavesFlagsAndExclusionsForTheFallback) {
  struct Case {
    int level;
    std::vector<double> draws;
    Exclusions expected;
  };
  for (const Case& c : {Case{1, {gives(9, 11), gives(5, 11)}, {12, 9, 13}},
                        Case{2, {gives(20, 33), gives(5, 11)}, {21, 22, 23}},
                        Case{3, {gives(5, 11)}, {21, 22, 23}}}) {
    SCOPED_TRACE(c.level);
    SlideState s = stateWith("C 8 9 12 13 21 22 23; H 2 4 6 10 11 19");
    s.HoldFlags = flagsOn({4, 5, 6});
    std::vector<double> draws = c.draws;
    draws.push_back(kUnread);
    ScriptedRandom rnd(draws);
    EXPECT_EQ(IntelligentMove(s, c.level, rnd), kNoMove);
    EXPECT_EQ(s.HoldFlags, flagsOn({8}));
    EXPECT_EQ(exclusionsOf(s), c.expected);
    EXPECT_EQ(rnd.pending(), 1u);
  }
}

// With C 0 1 5 and 6 empty the exclusions recorded in Stage 11 (0-5-3 last)
// are cleared; only IntelligentMove2, above the easy level, writes after that.
TEST(IntelligentMoveState, ExclusionsClearedBesideAnOpenSix) {
  struct Case {
    int level;
    std::vector<double> draws;
    Exclusions expected;
  };
  for (const Case& c : {Case{1, {gives(9, 11), gives(5, 11)}, {kNoPoint, kNoPoint, kNoPoint}},
                        Case{3, {gives(5, 11)}, {0, 5, 3}}}) {
    SCOPED_TRACE(c.level);
    SlideState s = stateWith("C 0 1 2 3 4 5; H 15 20 23");
    std::vector<double> draws = c.draws;
    draws.push_back(kUnread);
    ScriptedRandom rnd(draws);
    EXPECT_EQ(IntelligentMove(s, c.level, rnd), kNoMove);
    EXPECT_EQ(exclusionsOf(s), c.expected);
    EXPECT_EQ(rnd.pending(), 1u);
  }
}

// The computer on 14 holds 10-14-12 shut against the player on 4. Stage 9
// excludes it, except when the easy level's draw (below 4) skips the stage.
TEST(IntelligentMoveState, ExcludedHolderSometimesOverlookedAtLevelOne) {
  struct Case {
    int level;
    std::vector<double> draws;
    int p1;
  };
  for (const Case& c : {Case{1, {gives(9, 11), gives(3, 11)}, kNoPoint}, Case{1, {gives(9, 11), gives(4, 11)}, 14},
                        Case{2, {gives(20, 33), gives(0, 11)}, 14}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", draw " << c.draws.back());
    SlideState s = stateWith("C 14 20 23 0; H 4 10 12");
    std::vector<double> draws = c.draws;
    draws.push_back(kUnread);
    ScriptedRandom rnd(draws);
    EXPECT_EQ(IntelligentMove(s, c.level, rnd), kNoMove);
    EXPECT_EQ(exclusionsOf(s), (Exclusions{c.p1, kNoPoint, kNoPoint}));
    EXPECT_EQ(s.HoldFlags, flagsOn({14}));
    EXPECT_EQ(rnd.pending(), 1u);
  }
}

// ---- IntelligentMove2 -------------------------------------------------------------------------------

TEST(IntelligentMove2, OpensTheFirstCompleteMillAtItsFirstPoint) {
  // 1->6 whatever stands next to 6.
  SlideState s = stateWith("C 1 2 4 10 11 8; H 0 19");
  EXPECT_EQ(IntelligentMove2(s, 0), (Move{1, 6}));
  // With 6 taken, 1 has no free neighbour (0 is empty but not next to it):
  // the next complete mill, 10-8-11, opens at 10.
  s = stateWith("C 1 2 4 10 11 8; H 0 6");
  EXPECT_EQ(IntelligentMove2(s, 0), (Move{10, 14}));
  EXPECT_EQ(exclusionsOf(s), (Exclusions{kNoPoint, kNoPoint, kNoPoint}));
}

TEST(IntelligentMove2, UnderThreatTheLaterMillStandsAndNothingIsPlayed) {
  SlideState s = stateWith("C 1 2 4 10 11 8; H 0 19");
  EXPECT_EQ(IntelligentMove2(s, 1), kNoMove);
  EXPECT_EQ(exclusionsOf(s), (Exclusions{10, 8, 11}));
}

// ---- CheckIsBlocked --------------------------------------------------------------------------------

TEST(CheckIsBlocked, FirstAndLastHolderAreTheBlockerPoints) {
  struct Case {
    const char* name;
    const char* board;
    int level;
    int first, second;
  };
  const Case cases[] = {
      {"no holder", "C 1 2 23; H 0 3 7", 2, kNoPoint, kNoPoint},
      {"two holders", "C 1 2 23; H 0 3 4 6 7", 2, 1, 2},
      {"two holders, easy", "C 1 2 23; H 0 3 4 6 7", 1, 1, kNoPoint},
      {"one piece holding one mill twice", "C 14 3 21; H 4 10 12 16", 3, 14, 14},
      // Holders on 1 (1-6-0), 2 (2-7-3) and 23 (20-17-23, player ready on 22):
      // the middle one in the search order, 2, is protected by neither.
      {"three holders", "C 1 2 23; H 0 3 4 6 7 17 20 22", 2, 1, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Blockers b = CheckIsBlocked(stateWith(c.board).Board, c.level);
    EXPECT_EQ(b.BlockerPoint1, c.first);
    EXPECT_EQ(b.BlockerPoint2, c.second);
  }
}

// The emergency jump leaves the blocker on 9 standing and jumps with 10.
TEST(CheckIsBlocked, EmergencyJumpLeavesTheBlockerPointsStanding) {
  SlideState s = stateWith("C 9 10 14; H 7 13 22");
  const Blockers b = CheckIsBlocked(s.Board, 2);
  EXPECT_EQ(b.BlockerPoint1, 9);
  EXPECT_EQ(b.BlockerPoint2, kNoPoint);
  ScriptedRandom rnd({gives(20, 33), gives(5, 11)});
  EXPECT_EQ(IntelligentMove(s, 2, rnd), (Move{10, 0}));
}

}  // namespace
}  // namespace quarn::ai
