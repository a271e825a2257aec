// The referee itself must catch what it is there to catch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/referee.h"

namespace quarn::testing {
namespace {

Referee replay(std::initializer_list<const char*> lines) {
  Referee r;
  for (const char* l : lines) r.feed(l);
  return r;
}

TEST(Referee, AcceptsLegalPlay) {
  const Referee r = replay({"human-place 1", "place 10", "human-place 4", "place 14", "human-place 2",
                            "human-remove 10", "place 12", "board 011010000000202000000000"});
  EXPECT_TRUE(r.faults().empty()) << r.faults().front();
}

TEST(Referee, CatchesIllegalPlacementsAndRemovals) {
  const std::vector<std::vector<const char*>> illegal = {
      {"human-place 3", "place 3"},                 // onto an occupied point
      {"human-place 3", "place 1", "remove 3"},     // a removal without a mill
      // The player's piece on 5 stands in a mill while 20 is free.
      {"human-place 0", "human-place 5", "human-place 3", "human-place 20", "place 1", "place 4", "place 2",
       "remove 5"},
      // Two removals for one mill.
      {"human-place 20", "human-place 21", "place 1", "place 4", "place 2", "remove 20", "remove 21"},
  };
  for (const auto& lines : illegal) {
    Referee r;
    for (const char* l : lines) r.feed(l);
    EXPECT_FALSE(r.faults().empty()) << lines.back();
  }
}

TEST(Referee, CatchesIllegalSlidesAndJumps) {
  // Both sides fully placed: computer on 9 points, player on 9 points.
  std::vector<std::string> setup;
  const int human[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const int computer[] = {9, 10, 11, 12, 13, 15, 16, 17, 18};
  for (int i = 0; i < 9; ++i) {
    setup.push_back("human-place " + std::to_string(human[i]));
    setup.push_back("place " + std::to_string(computer[i]));
  }
  const auto run = [&](std::initializer_list<const char*> more) {
    Referee r;
    for (const auto& l : setup) r.feed(l);
    for (const char* l : more) r.feed(l);
    return r.faults();
  };
  EXPECT_TRUE(run({"slide 16 14"}).empty());
  EXPECT_FALSE(run({"slide 16 19"}).empty());   // not neighbours
  EXPECT_FALSE(run({"slide 16 4"}).empty());    // occupied
  EXPECT_FALSE(run({"jump 16 19"}).empty());    // nine pieces cannot jump
  EXPECT_FALSE(run({"slide 6 19"}).empty());    // not its piece
  // The slide 16 -> 14 closes 10-14-12: a removal must follow.
  EXPECT_FALSE(run({"slide 16 14", "human-move 8 19"}).empty());
  EXPECT_TRUE(run({"slide 16 14", "remove 8", "human-move 6 8"}).empty());
}

// Every end needs its reason on the board or in the question just answered.
TEST(Referee, ChecksWhyEachGameEnded) {
  using End = Referee::End;
  constexpr End kFault = End::kCount;
  const char* abort = "dialog yesno Do you really want to abort this game?\\nThe computer wins in this case.";
  const char* giveUp = "dialog yesno Do you want to give up?\\nThe game will end in a draw.";
  struct Case {
    const char* board;
    int moveCount;
    std::vector<const char*> lines;
    End expected;  // kFault: the referee must complain
  };
  const Case cases[] = {
      {"111122220000000000000000", 20, {"end computer"}, End::Blocked},  // the player's four pieces are blocked
      {"111122220000000000000000", 20, {"end player"}, kFault},
      {"111122220000000000000000", 20, {"status It´s your turn."}, kFault},  // asked to move while blocked
      {"111122220000000000000000", 20, {"status Sie sind am Zug."}, kFault},
      {"222211110000000000000000", 20, {"end player"}, End::Blocked},    // the computer cannot move
      {"222211111020000000000000", 20, {"end player"}, kFault},          // one movable piece is enough
      {"111000000000000022220000", 20, {"end computer"}, kFault},        // three pieces may jump
      {"110000000000000022220000", 20, {"end computer"}, End::FewerThanThree},
      {"220000000000000011110000", 20, {"end player"}, End::FewerThanThree},
      {"111100000000000022220000", 20, {"end computer"}, kFault},
      {"111100000000000022220000", 20, {abort, "end computer"}, End::Abandoned},
      {"111100000000000022220000", 20, {abort, "human-move 0 5", "end computer"}, kFault},  // answered no
      {"111100000000000022220000", 20, {giveUp, "end draw"}, End::GaveUp},
      {"111100000000000022220000", 20, {"end draw"}, kFault},
      {"111100000000000022220000", 50, {"end draw"}, End::MoveLimit},
      {"111100000000000022220000", 49, {"end draw"}, kFault},
      // The slide's first count reaches 50; the second comes only as the turn passes on.
      {"111100000000000022220000", 49, {"human-move 0 5", "end draw"}, End::MoveLimit},
      {"111100000000000022220000", 48, {"human-move 0 5", "end draw"}, kFault},
      {"111110000000000022220000", 50, {"end player"}, End::MoveLimit},
      {"111110000000000022220000", 50, {"end computer"}, kFault},
  };
  for (const Case& c : cases) {
    Referee r;
    r.startFrom(c.board, c.moveCount);
    for (const char* l : c.lines) r.feed(l);
    const std::string what = std::string(c.board) + " " + c.lines.back();
    if (c.expected == kFault) {
      EXPECT_FALSE(r.faults().empty()) << what;
    } else {
      EXPECT_TRUE(r.faults().empty()) << what << ": " << r.faults().front();
      EXPECT_EQ(r.ends(c.expected), 1) << what;
    }
  }
  Referee noLimit(false);
  noLimit.startFrom("111100000000000022220000", 60);
  noLimit.feed("end draw");
  EXPECT_FALSE(noLimit.faults().empty());
}

}  // namespace
}  // namespace quarn::testing
