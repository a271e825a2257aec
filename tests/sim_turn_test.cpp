// `quarn-sim turn` answers the positions the computer's rules are known for
// with the move those rules name, at each level it applies to.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim.h"

namespace quarn::sim {
namespace {

// 24 characters for the board: the player's points as 1, the computer's as 2.
std::string board(std::initializer_list<int> human, std::initializer_list<int> computer) {
  // Points must lie in 0..23, since the index is not checked. A point given in both lists ends up
  // as the computer's.
  std::string b(24, '0');
  for (int p : human) b[p] = '1';
  for (int p : computer) b[p] = '2';
  return b;
}

// The computer's actions (place, slide, jump, remove) and the game's end, if
// any, that the turn printed.
std::vector<std::string> computerActions(std::vector<std::string> args) {
  // The mode is put in front here, so the tables below list only the options.
  args.insert(args.begin(), "turn");
  std::istringstream in;
  std::ostringstream out, err;
  // This has to be an EXPECT: an ASSERT returns without a value and does not compile in a function
  // that returns one. After a failure the actions printed so far are still compared.
  EXPECT_EQ(run(args, in, out, err), 0) << err.str();
  std::vector<std::string> actions;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("place ") || line.starts_with("slide ") || line.starts_with("jump ") ||
        line.starts_with("remove ") || line.starts_with("end "))
      actions.push_back(line);
  }
  return actions;
}

// The text in what also becomes the test's name through caseName, so within one table the texts
// must still differ once blanks and signs are dropped. The expected list is complete and ordered;
// an extra action fails the case.
struct TurnCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> expected;
};

class TurnAnswers : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnAnswers, AnswersWithTheNamedMove) {
  EXPECT_EQ(computerActions(GetParam().args), GetParam().expected) << GetParam().what;
}

// In the mill case the human threatens 12 beside 10 and 14, but the computer closes 1-4-2 instead
// and removes a piece. The two corner cases share board and stored value, so the level alone
// changes the answer from 0 to 1.
const std::vector<TurnCase> kPlacingCases = {
    {"the opposite corner of a lone inner corner",
     {"--board", board({23}, {}), "--human-placed", "1", "--computer-placed", "0", "--set", "Settings/Level=2"},
     {"place 18"}},
    {"own mill before block",
     {"--board", board({10, 14}, {1, 4}), "--human-placed", "2", "--computer-placed", "2", "--set",
      "Settings/Level=3"},
     {"place 2", "remove 10"}},
    {"the learned corner at level 3",
     {"--board", board({6, 5}, {}), "--human-placed", "2", "--computer-placed", "0", "--set", "Settings/Level=3",
      "--set", "Settings/IntMove4=1"},
     {"place 0"}},
    {"the learned corner is not used at level 1",
     {"--board", board({6, 5}, {}), "--human-placed", "2", "--computer-placed", "0", "--set", "Settings/Level=1",
      "--set", "Settings/IntMove4=1"},
     {"place 1"}},
};

// Four computer pieces are placed but two stand on the board, so two were lost earlier. Placing on
// 2 closes 1-4-2 at both levels, and only the choice of the removed piece differs.
const std::vector<TurnCase> kRemovalCases = {
    {"level 1 takes the lowest removable piece",
     {"--board", board({0, 3, 10, 15, 17}, {1, 4}), "--human-placed", "5", "--computer-placed", "4", "--set",
      "Settings/Level=1"},
     {"place 2", "remove 0"}},
    {"level 3: the last applicable entry decides",
     {"--board", board({0, 3, 10, 15, 17}, {1, 4}), "--human-placed", "5", "--computer-placed", "4", "--set",
      "Settings/Level=3"},
     {"place 2", "remove 3"}},
};

// With three pieces left the computer jumps. At level 1 it brings 20 to 2 and closes 1-4-2. At
// level 3 it leaves that finished mill but keeps 1 and 4, so a jump back to 2 would close it
// again.
const std::vector<TurnCase> kJumpingCases = {
    {"level 1 completes its mill",
     {"--board", board({10, 11, 13}, {1, 4, 20}), "--set", "Settings/Level=1"},
     {"jump 20 2", "remove 10"}},
    {"level 3 opens its mill into a fork",
     {"--board", board({0, 10, 23}, {1, 4, 2}), "--set", "Settings/Level=3"},
     {"jump 2 14"}},
};

// In the first three cases 14 to 4 closes 1-4-2, and level 3 differs only in the piece it removes.
// In the blocking cases the human holds 10 and 12 and could slide 16 to 14 to finish that mill, so
// the computer occupies 14 first. The scripted draws are used up in order: changing how many draws
// a move takes shifts the later values and can change the answer.
const std::vector<TurnCase> kSlidingCases = {
    {"the earlier of two closing slides, level 1",
     {"--board", board({10, 11, 20, 21}, {0, 1, 2, 3, 14, 15}), "--set", "Settings/Level=1"},
     {"slide 14 4", "remove 10"}},
    {"the earlier of two closing slides, level 2",
     {"--board", board({10, 11, 20, 21}, {0, 1, 2, 3, 14, 15}), "--set", "Settings/Level=2"},
     {"slide 14 4", "remove 10"}},
    {"the earlier of two closing slides, level 3",
     {"--board", board({10, 11, 20, 21}, {0, 1, 2, 3, 14, 15}), "--set", "Settings/Level=3"},
     {"slide 14 4", "remove 11"}},
    // Draws: the fallback start point, then the lapse draws (none ignore the threat).
    {"blocking 4 -> 14, level 1",
     {"--board", board({1, 10, 12, 16, 23}, {0, 4, 11, 20}), "--set", "Settings/Level=1", "--rnd", "0.5,0.9,0.9"},
     {"slide 4 14"}},
    {"blocking 4 -> 14, level 2",
     {"--board", board({1, 10, 12, 16, 23}, {0, 4, 11, 20}), "--set", "Settings/Level=2", "--rnd", "0.5,0.9"},
     {"slide 4 14"}},
    {"blocking 4 -> 14, level 3",
     {"--board", board({1, 10, 12, 16, 23}, {0, 4, 11, 20}), "--set", "Settings/Level=3"},
     {"slide 4 14"}},
    {"the only movable piece on the search's excluded start point",
     {"--board", "122110111210221100000000", "--move-count", "12", "--give-up", "1", "--set", "Settings/Level=3",
      "--set", "Settings/IntMove4=1", "--rnd",
      "0.4018,0.801,0.4636,0.2582,0.3957,0.6717,0.5587,0.2951,0.1728,0.6036,0.061,0.7685,0.3214,0.6927,0.2786,"
      "0.2304,0.8716,0.2719,0.8115,0.5394"},
     {"slide 9 22"}},
};

std::string caseName(const ::testing::TestParamInfo<TurnCase>& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

// All four tables run through the same test body; the first argument keeps their names apart in
// the report.
INSTANTIATE_TEST_SUITE_P(Placing, TurnAnswers, ::testing::ValuesIn(kPlacingCases), caseName);
INSTANTIATE_TEST_SUITE_P(Removal, TurnAnswers, ::testing::ValuesIn(kRemovalCases), caseName);
INSTANTIATE_TEST_SUITE_P(Jumping, TurnAnswers, ::testing::ValuesIn(kJumpingCases), caseName);
INSTANTIATE_TEST_SUITE_P(Sliding, TurnAnswers, ::testing::ValuesIn(kSlidingCases), caseName);

}  // namespace
}  // namespace quarn::sim
