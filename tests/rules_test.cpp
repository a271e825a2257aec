// Move legality, removal protection, mill detection and the end checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rules.h"
#include "rules/board_state.h"
#include "tests/board_of.h"

namespace quarn {
namespace {

using testing::boardOf;

// Checks the board rules on small positions made by boardOf, whose first list holds the human's
// points and whose second holds the computer's. Neighbour, jump and mill questions are asked
// directly, while the end checks get a BoardState and a RecordingRules port and are judged by the
// state's fields and the ordered calls logged there. CheckWin compares the mills standing now with
// those it saw at its last call, so its tests call it once for a baseline before making the change
// that matters.
TEST(CheckIfMoveLegal, NeighbourPairsOnly) {
  struct Case {
    int from, to, legal;
  };
  // The zeros cover points that are no neighbours, a point paired with itself, and indexes outside
  // 0..23 on either side, which must give false.
  const Case cases[] = {{0, 5, 1},  {5, 0, 1},  {8, 19, 1}, {19, 8, 1},  {9, 22, 1},  {14, 16, 1},
                        {0, 3, 0},  {6, 19, 0}, {4, 16, 0}, {12, 21, 0}, {7, 7, 0},   {99, 5, 0},
                        {5, 99, 0}, {-1, 0, 0}, {23, 24, 0}};
  for (const Case& c : cases) EXPECT_EQ(CheckIfMoveLegal(c.from, c.to), c.legal == 1) << c.from << "->" << c.to;
}

// Three pieces jump; four or more that cannot slide are shut in and lose.
TEST(MovingPhase, ThreePiecesJumpAndFourBlockedAreShutIn) {
  struct Case {
    BoardArray board;
    bool computerJumps, computerShutIn;
  };
  // Only the computer is asked. In the third row its piece on 14 can reach the empty neighbour 16,
  // and one mobile piece is enough. Two pieces give false for both questions, so jumping needs
  // exactly three, not three or fewer.
  const Case cases[] = {
      {boardOf({4, 5, 6, 7}, {0, 1, 2, 3}), false, true},   // the corners 0..3 shut in
      {boardOf({4, 5, 6, 7}, {0, 1, 2}), true, false},      // three pieces jump, never shut in
      {boardOf({4, 5, 6, 7}, {0, 1, 2, 3, 14}), false, false},  // one piece can slide
      {boardOf({4, 5, 6}, {0, 1}), false, false},           // too few: the game is over
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jumps(c.board, kComputer), c.computerJumps);
    EXPECT_EQ(shutIn(c.board, kComputer), c.computerShutIn);
  }
}

TEST(RemovalProtection, ByCompleteMillsOfTheOwner) {
  BoardArray board = boardOf({}, {1, 4, 2, 7});
  EXPECT_TRUE(inCompleteMill(board, 4, kComputer));
  EXPECT_FALSE(inCompleteMill(board, 7, kComputer));
  // The piece on 4 stands in a mill, but not in one of the human's: the side passed in must own
  // it.
  EXPECT_FALSE(inCompleteMill(board, 4, kHuman));
  // 4, 14, 12 do not form a mill.
  board = boardOf({4, 14, 12}, {});
  EXPECT_FALSE(inCompleteMill(board, 14, kHuman));
  // A piece in two mills is protected like any other.
  board = boardOf({1, 4, 2, 6, 0}, {});
  EXPECT_TRUE(inCompleteMill(board, 1, kHuman));
}

TEST(RemovalRule, FreePieceFirstAnyWhenAllStandInMills) {
  const BoardArray someFree = boardOf({1, 4, 2, 10}, {});
  EXPECT_FALSE(mayRemove(someFree, 4, kHuman));
  EXPECT_TRUE(mayRemove(someFree, 10, kHuman));
  EXPECT_FALSE(mayRemove(someFree, 5, kHuman));  // not a piece of that side
  // With 10 gone, every human piece stands in the mill 1-4-2. Protection then lapses, since
  // otherwise a granted removal could not be carried out.
  const BoardArray allInMills = boardOf({1, 4, 2}, {});
  EXPECT_TRUE(mayRemove(allInMills, 4, kHuman));
  EXPECT_FALSE(hasFreePiece(allInMills, kHuman));
}

// Records what the mill check hands on.
struct RecordingRules : RulesPort {
  std::vector<std::string> calls;
  bool limit = false;
  int trapWatch = 0;  // the computer's watch, as its memory counts it down
  void trapRecording() override {
    // Logs only while the watch runs, so tests that leave trapWatch at 0 can compare the whole
    // call list without a "trap" entry.
    if (trapWatch > 0) {
      --trapWatch;
      calls.push_back("trap");
    }
  }
  void humanMustRemove() override { calls.push_back("human-removes"); }
  void computerRemoves() override { calls.push_back("computer-removes"); }
  bool moveLimitOn() override { return limit; }
  void stopClock() override { calls.push_back("stop3"); }
  void stopPromptTimer() override { calls.push_back("stop4"); }
  void showFinished() override { calls.push_back("finished"); }
  void playerWins() override { calls.push_back("player-wins"); }
  void computerWins() override { calls.push_back("computer-wins"); }
  void draw() override { calls.push_back("draw"); }
};

TEST(CheckWin, PlacementClosingAMillGrantsOneRemoval) {
  BoardState s;
  RecordingRules port;
  s.Board = boardOf({1, 4}, {});
  CheckWin(s, port);
  s.Board[2] = kHuman;
  CheckWin(s, port);
  EXPECT_EQ(s.RemovalPending, 1);
  EXPECT_EQ(port.calls, std::vector<std::string>{"human-removes"});
  // Standing in the old mill grants nothing more.
  port.calls.clear();
  s.RemovalPending = 0;
  CheckWin(s, port);
  EXPECT_TRUE(port.calls.empty());
}

TEST(CheckWin, TwoMillsAtOnceGrantOneRemovalAndTheBaselineTakesBoth) {
  BoardState s;
  RecordingRules port;
  s.Board = boardOf({}, {4, 2, 6, 0});
  CheckWin(s, port);
  // Point 1 completes 1-4-2 and the line of 0, 1 and 6 together, taking the count from 0 to 2. The
  // baseline must become 2, or the next check would see another rise.
  s.Board[1] = kComputer;
  CheckWin(s, port);
  EXPECT_EQ(port.calls, std::vector<std::string>{"computer-removes"});
  EXPECT_EQ(s.ComputerMillsSeen, 2);
}

// Carries out a slide the way every executor does: lifted check, then landing.
void slide(BoardState& s, RulesPort& port, int from, int to, PointValue side) {
  s.Board[from] = kEmpty;
  s.Board[to] = kEmpty;
  // With the piece lifted, the mill count drops and becomes the new baseline, so landing in a
  // different mill is a rise again. For 4 to 14 in the next test the counts run 1, 0, 1; a single
  // check after landing would compare 1 with 1 and grant nothing.
  CheckWin(s, port);
  s.Board[to] = side;
  CheckWin(s, port);
}

TEST(CheckWin, SlideOutOfOneMillIntoAnotherCountsThanksToTheLiftedCheck) {
  BoardState s;
  RecordingRules port;
  // Sliding 4 -> 14 leaves the mill 1-4-2 and closes 10-14-12.
  s.Board = boardOf({1, 4, 2, 10, 12}, {});
  CheckWin(s, port);
  ASSERT_EQ(s.HumanMillsSeen, 1);
  port.calls.clear();
  slide(s, port, 4, 14, kHuman);
  EXPECT_EQ(port.calls, std::vector<std::string>{"human-removes"});
}

TEST(CheckWin, OutOfAMillAndBackGrantsARemovalEachTime) {
  BoardState s;
  RecordingRules port;
  s.Board = boardOf({}, {1, 4, 2});
  CheckWin(s, port);
  // RemovalPending is not cleared between rounds, yet each return to 4 must be granted: the slide
  // out lowers the baseline to 0 and the slide back raises it to 1.
  for (int round = 0; round < 2; ++round) {
    port.calls.clear();
    slide(s, port, 4, 14, kComputer);
    EXPECT_TRUE(port.calls.empty());
    slide(s, port, 14, 4, kComputer);
    EXPECT_EQ(port.calls, std::vector<std::string>{"computer-removes"}) << round;
  }
}

// CheckWin compares numbers of mills, not which mills they are. The old mill goes unnoticed
// because no check follows the removal, so the new one brings the count from a remembered 1 to 1,
// which is no rise.
TEST(CheckWin, PlacingAfterLosingAMillPieceGrantsNoRemovalAtTheOldCount) {
  BoardState s;
  RecordingRules port;
  s.Board = boardOf({1, 4, 2, 10, 14}, {});
  CheckWin(s, port);
  ASSERT_EQ(s.HumanMillsSeen, 1);
  s.RemovalPending = 0;
  s.Board[1] = kEmpty;       // the computer removed a piece of the mill; no check follows
  s.Board[12] = kHuman;      // the player's very next placement closes 10-14-12
  port.calls.clear();
  CheckWin(s, port);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_EQ(s.RemovalPending, 0);
}

TEST(CheckWin, AnyCompleteMillResetsGiveUpCntAndTheTrapStepRunsFirst) {
  BoardState s;
  RecordingRules port;
  s.Board = boardOf({}, {1, 4, 2});
  CheckWin(s, port);
  port.calls.clear();
  // No mill is new at the next check, but the standing one alone sets the counter back to 0. Once
  // 4 is taken away no mill is left, and the 12 stays.
  s.GiveUpCnt = 12;
  port.trapWatch = 2;
  CheckWin(s, port);
  EXPECT_EQ(s.GiveUpCnt, 0);
  EXPECT_EQ(port.trapWatch, 1);
  EXPECT_EQ(port.calls, std::vector<std::string>{"trap"});
  s.Board[4] = kEmpty;
  s.GiveUpCnt = 12;
  CheckWin(s, port);
  EXPECT_EQ(s.GiveUpCnt, 12);
}

TEST(CheckIfSomebodyWon, PlacingPhaseNeverEndsAndTheComputerIsCountedFirst) {
  struct Case {
    int humanPlaced, computerPlaced;
    BoardArray board;
    std::vector<std::string> calls;
    bool over;  // the verdict: the computer is down to two pieces
  };
  // One human piece ends nothing while the human has placed only 8. With both sides at two pieces
  // the player wins, because the computer is counted first.
  const std::vector<Case> cases = {
      {8, 9, boardOf({1}, {}), {}, false},
      {9, 9, boardOf({1, 2}, {3, 4}), {"stop3", "finished", "player-wins"}, true},
      {9, 9, boardOf({1, 2}, {3, 4, 5}), {"stop3", "finished", "computer-wins"}, false},
      {9, 9, boardOf({1, 2, 6}, {3, 4, 5}), {}, false},
  };
  for (const Case& c : cases) {
    BoardState s;
    RecordingRules port;
    s.HumanPlaced = c.humanPlaced;
    s.ComputerPlaced = c.computerPlaced;
    s.Board = c.board;
    // A false verdict does not mean that play goes on: the third row ends with the computer's win
    // and still returns false.
    EXPECT_EQ(CheckIfSomebodyWon(s, port), c.over);
    EXPECT_EQ(port.calls, c.calls);
  }
}

TEST(CheckWin2, MoveLimitDecidesByPieceCount) {
  struct Case {
    bool limit;
    int moveCount, human, computer;
    std::string outcome;
  };
  // The limit takes effect from move 50 on, and the side with more pieces wins: 8 against 7 for
  // the player, 4 against 6 for the computer, 5 against 5 a draw. Move 49, or move 60 with the
  // limit off, decides nothing.
  const Case cases[] = {
      {true, 50, 8, 7, "player-wins"}, {true, 50, 5, 5, "draw"},  {true, 57, 4, 6, "computer-wins"},
      {true, 49, 8, 7, ""},            {false, 60, 8, 7, ""},
  };
  for (const Case& c : cases) {
    BoardState s;
    RecordingRules port;
    port.limit = c.limit;
    s.MoveCount = c.moveCount;
    for (int i = 0; i < c.human; ++i) s.Board[i] = kHuman;
    // Starting at 12 keeps the two sides apart as long as the human has at most 12 pieces and the
    // computer at most 12.
    for (int i = 0; i < c.computer; ++i) s.Board[12 + i] = kComputer;
    CheckWin2(s, port);
    if (c.outcome.empty()) {
      EXPECT_TRUE(port.calls.empty());
    } else {
      EXPECT_EQ(port.calls, (std::vector<std::string>{"stop3", "stop4", "finished", c.outcome}));
    }
  }
}

}  // namespace
}  // namespace quarn
