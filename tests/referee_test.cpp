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

}  // namespace
}  // namespace quarn::testing
