// Thousands of complete games against the built-in player, every computer
// action checked by the independent referee.
#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "sim/sim.h"
#include "tests/referee.h"

namespace quarn::testing {
namespace {

// Hands each event line to the referee as it is written, so that no game
// log has to be kept in memory.
class RefereeStream : public std::streambuf {
 public:
  explicit RefereeStream(Referee& referee) : referee_(referee) {}
  long jumps = 0;
  long slides = 0;

 protected:
  int overflow(int c) override {
    if (c == '\n') {
      if (line_.starts_with("jump ")) ++jumps;
      if (line_.starts_with("slide ")) ++slides;
      referee_.feed(line_);
      line_.clear();
    } else if (c != traits_type::eof()) {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  Referee& referee_;
  std::string line_;
};

struct RefereedRun {
  sim::SelfplayResult result;
  Referee referee;
  long jumps = 0;
  long slides = 0;
};

RefereedRun play(int games, int level, bool greedy, std::uint64_t seed) {
  RefereedRun run;
  RefereeStream buffer(run.referee);
  std::ostream events(&buffer);
  sim::SelfplayOptions options;
  options.games = games;
  options.level = level;
  options.limit = true;
  options.greedy = greedy;
  options.common.seed = seed;
  options.events = &events;
  run.result = sim::runSelfplay(options);
  run.jumps = buffer.jumps;
  run.slides = buffer.slides;
  return run;
}

class SelfplayUnderReferee : public ::testing::TestWithParam<int> {};

TEST_P(SelfplayUnderReferee, TenThousandGamesFinishWithOnlyLegalComputerMoves) {
  const RefereedRun run = play(10000, GetParam(), false, 1);
  EXPECT_EQ(run.result.games, 10000);
  EXPECT_EQ(run.referee.games(), 10000);
  EXPECT_GT(run.slides, 0);
  EXPECT_TRUE(run.referee.faults().empty()) << run.referee.faults().front();
  // Each game ended for a reason the referee found; a blocked player loses.
  int reasons = 0;
  for (int e = 0; e < static_cast<int>(Referee::End::kCount); ++e) reasons += run.referee.ends(Referee::End(e));
  EXPECT_EQ(reasons, 10000);
  EXPECT_GT(run.referee.ends(Referee::End::FewerThanThree), 0);
  EXPECT_GT(run.referee.ends(Referee::End::Blocked), 0);
}

TEST_P(SelfplayUnderReferee, AGreedyPlayerDrivesTheComputerIntoItsJumpsLegally) {
  const RefereedRun run = play(2000, GetParam(), true, 7);
  EXPECT_EQ(run.result.games, 2000);
  EXPECT_GT(run.jumps, 0);
  EXPECT_TRUE(run.referee.faults().empty()) << run.referee.faults().front();
}

INSTANTIATE_TEST_SUITE_P(Levels, SelfplayUnderReferee, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace quarn::testing
