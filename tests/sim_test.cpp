// The headless driver: its command line, its scripts and its self-play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim/sim.h"

namespace quarn::sim {
namespace {

// Runs the headless driver inside the test process: runSim passes arguments and a script text to
// run() and collects the exit status, events and errors in a SimRun. The tests then search the
// events line by line, for whole lines or for beginnings. Status 2 marks a refused command line or
// script and 0 a completed run. The replay test joins two modes, feeding the transcript of a
// self-play game to the script mode under the same seed and expecting the same result.
struct SimRun {
  int status;
  std::string out, err;
};

// The arguments start with the first real one, with no program name in front. The input is what a
// script named "-" reads.
SimRun runSim(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = run(args, in, out, err);
  return {status, out.str(), err.str()};
}

// A final newline adds no empty last line, so one message counts as one line. Empty text gives an
// empty vector, on which front() and back() must not be called.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

bool hasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : lines(text))
    if (l == line) return true;
  return false;
}

int countPrefix(const std::string& text, const std::string& prefix) {
  int n = 0;
  // Searching backwards from position 0 can match only at the start of the line, so "place " does
  // not count "human-place 5". The comparison adds 1 or 0.
  for (const std::string& l : lines(text)) n += l.rfind(prefix, 0) == 0;
  return n;
}

TEST(SimArguments, BadArgumentsGiveStatus2AndOneLine) {
  // Besides missing and unknown words, the rows probe limits: a board that is too short or holds a
  // digit other than 0 to 2, ten placed pieces, level 4, a draw of 1.0, the hour 24, and a setting
  // without its section.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"play"},
      {"--bogus", "selfplay", "--games", "1"},
      {"turn"},
      {"turn", "--board", "0120"},
      {"turn", "--board", "000000000000000000000003"},
      {"turn", "--board", "000000000000000000000000", "--human-placed", "10"},
      {"turn", "--board", "000000000000000000000000", "--answer", "maybe"},
      {"selfplay"},
      {"selfplay", "--games", "x"},
      {"selfplay", "--games", "1", "--level", "4"},
      {"selfplay", "--games", "1", "--board", "000000000000000000000000"},
      {"--rnd", "0.5,1.0", "selfplay", "--games", "1"},
      {"--time", "24:00:00", "selfplay", "--games", "1"},
      {"--set", "Level=3", "selfplay", "--games", "1"},
      {"--seed", "-1", "selfplay", "--games", "1"},
      {"script"},
      {"script", "/nonexistent/quarn.txt"},
      {"script", "-", "extra"},
      {"script", "--human-placed", "9", "-"},                                 // state options need --board
      {"script", "--board", "111122220000000000000000", "--answer", "yes", "-"},  // --answer is turn's own
  };
  for (const auto& args : cases) {
    const SimRun r = runSim(args);
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    EXPECT_EQ(r.status, 2) << joined;
    // A refused call must leave the event output empty, so a reader of the events never sees half
    // a run.
    EXPECT_EQ(r.out, "") << joined;
    EXPECT_EQ(lines(r.err).size(), 1u) << joined << r.err;
    EXPECT_EQ(r.err.rfind("quarn-sim: ", 0), 0u) << joined;
  }
}

TEST(SimScript, BadLineGivesItsNumber) {
  struct Case {
    const char* script;
    int line;
  };
  const Case cases[] = {
      {"start\nclick 24\n", 2},
      {"# a comment\n\nfly 3\n", 3},
      {"start\nclick\n", 2},
      {"start\nwait -5\n", 2},
      {"start\nkey Space\n", 2},
      {"start\ndrag-stock 9 4\n", 2},
      {"start\ndrag 4 x\n", 2},
      {"answer yes\n", 1},       // the start dialog is open
      {"click 3\n", 1},          // the start dialog is open
      {"start\nanswer ok\n", 2}, // no dialog is open
      {"start\nstart\n", 2},
  };
  for (const Case& c : cases) {
    const SimRun r = runSim({"script", "-"}, c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    ASSERT_EQ(lines(r.err).size(), 1u) << c.script;
    EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ":"), std::string::npos) << r.err;
  }
}

TEST(SimScript, EscapeBeforeThePlacementAndTheModalChain) {
  // With Color=1 the player begins and nothing has been placed when Escape comes. The game is then
  // dropped without a question or a result, and the start dialog opens a second time. The last
  // "start" is followed by no wait, so the prompt appears only once.
  const SimRun r = runSim({"--set", "Settings/Color=1", "script", "-"},
                       "start guest\nanswer ok\nwait 200\nkey Escape\nstart\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(countPrefix(r.out, "dialog start"), 2);
  EXPECT_TRUE(hasLine(r.out, "dialog message This round is played as guest and will not be counted."));
  EXPECT_EQ(countPrefix(r.out, "dialog yesno"), 0);
  EXPECT_EQ(countPrefix(r.out, "end "), 0);
  EXPECT_EQ(countPrefix(r.out, "status It´s your turn, you must set a piece."), 1);
}

TEST(SimScript, PlacingRefusalsAndAbandon) {
  // The player places on 5 and the computer answers within the wait. The two stock drags that
  // follow, onto the occupied 5 and onto no point, place nothing. Escape now asks first, and "yes"
  // gives the game to the computer.
  const SimRun r = runSim({"--set", "Settings/Color=1", "--german", "script", "-"},
                       "start\nwait 200\nclick 5\nwait 400\ndrag-stock 0 5\ndrag-stock 0 -\n"
                       "key Escape\nanswer yes\nanswer continue\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0], "dialog start");
  EXPECT_TRUE(hasLine(r.out, "human-place 5"));
  EXPECT_TRUE(hasLine(r.out, "status Sie sind am Zug und müssen einen Stein setzen."));
  EXPECT_EQ(countPrefix(r.out, "place "), 1);
  EXPECT_EQ(countPrefix(r.out, "sound 7 16"), 1);  // dropped on the occupied point
  EXPECT_TRUE(hasLine(r.out, "end computer"));
  EXPECT_TRUE(hasLine(r.out, "dialog result Der Computer hat dieses Spiel gewonnen."));
  EXPECT_EQ(out.back(), "dialog start");  // the script ends with the start dialog open
}

TEST(SimScript, ReplaysASelfplayGameToItsEnd) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    std::ostringstream transcript;
    SelfplayOptions o;
    o.common.seed = seed;
    o.games = 1;
    o.transcript = &transcript;
    const SelfplayResult played = runSelfplay(o);
    ASSERT_EQ(played.games, 1);
    // The seed must be that of the recorded game, because the computer's choices depend on its
    // draws and the transcript fits only the same replies.
    const SimRun r = runSim({"--seed", std::to_string(seed), "script", "-"}, transcript.str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(countPrefix(r.out, "end "), 1);
    const char* result = played.player ? "end player" : played.computer ? "end computer" : "end draw";
    EXPECT_TRUE(hasLine(r.out, result)) << seed;
    EXPECT_EQ(lines(r.out).back(), "dialog start");
  }
}

TEST(SimTurn, GiveUpAcceptedEndsInADrawWithoutMove) {
  const SimRun r = runSim({"turn", "--board", "111100000000000022220000", "--give-up", "14", "--answer", "yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The doubled backslash stands for a backslash and an n in the output: the line break in the
  // message is printed escaped, so the event stays on one line.
  EXPECT_EQ(lines(r.out).front(), "dialog yesno Do you want to give up?\\nThe game will end in a draw.");
  EXPECT_TRUE(hasLine(r.out, "end draw"));
  // Like every end, the accepted offer says so in the status bar, before the result counts.
  const std::vector<std::string> l = lines(r.out);
  const auto finished = std::find(l.begin(), l.end(), "status The game is finished.");
  // If the status line were missing, its iterator would be the end and this comparison would fail,
  // so it checks presence as well as order.
  EXPECT_LT(finished, std::find(l.begin(), l.end(), "end draw"));
  EXPECT_EQ(countPrefix(r.out, "slide "), 0);
  EXPECT_EQ(lines(r.out).back(), "board 111100000000000022220000");
}

TEST(SimTurn, ComputerShutInLoses) {
  // The computer holds 0 to 3 and the human 4 to 7, so no computer piece has an empty neighbour.
  // With four pieces it may not jump either.
  const SimRun r = runSim({"turn", "--board", "222211110000000000000000"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(hasLine(r.out, "status The game is finished."));
  EXPECT_TRUE(hasLine(r.out, "end player"));
  EXPECT_TRUE(hasLine(r.out, "dialog result Congratulations, you won this game!"));
}

// A player whose four or more pieces are all blocked loses at the prompt
// refresh; the computer's move may free them first.
TEST(SimScript, APlayerWithEveryPieceBlockedLosesAtThePrompt) {
  struct Case {
    const char* colour;  // who begins
    const char* board;
    bool ends;
  };
  const Case cases[] = {
      {"1", "111122220000000000000000", true},   // the player to move, shut in
      {"0", "111122220000000000000000", false},  // the computer moves first and frees a point
      {"1", "111100000000000022220000", false},  // free to slide
  };
  for (const Case& c : cases) {
    // Nine placed pieces on each side put the game into the moving phase; with stock left, a
    // blocked player could still place.
    const SimRun r = runSim({"--set", std::string("Settings/Color=") + c.colour, "script", "--board", c.board,
                             "--human-placed", "9", "--computer-placed", "9", "-"},
                            "start\nwait 300\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hasLine(r.out, "end computer"), c.ends) << c.board << "\n" << r.out;
    EXPECT_EQ(hasLine(r.out, "status The game is finished."), c.ends) << c.board;
    EXPECT_EQ(hasLine(r.out, "dialog result The computer won this game."), c.ends) << c.board;
    EXPECT_EQ(hasLine(r.out, "sound 4 13"), c.ends) << c.board;  // the computer's win sound
    if (!c.ends) {
      EXPECT_TRUE(hasLine(r.out, "status It´s your turn.")) << r.out;
    }
  }
}

TEST(SimSettings, IniFileIsReadAndWritten) {
  // The inner block closes the stream, so the text is on disk before the driver opens the file.
  const std::string path = ::testing::TempDir() + "quarn_sim_settings.ini";
  {
    std::ofstream f(path);
    f << "[Settings]\nColor=1\nLevel=3\n";
  }
  const SimRun r = runSim({"--settings", path, "script", "-"}, "start\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(countPrefix(r.out, "place "), 0);  // the player begins
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  // Level was only read in this run, so finding it afterwards shows that writing the file back
  // keeps entries that did not change.
  EXPECT_NE(text.str().find("Level=3"), std::string::npos);
  EXPECT_NE(text.str().find("[Temporary]\nSound=12"), std::string::npos);
  std::remove(path.c_str());
}

TEST(SimSelfplay, ThousandGamesWithTheLimitAllFinish) {
  SelfplayOptions o;
  o.games = 1000;
  o.limit = true;
  const SelfplayResult r = runSelfplay(o);
  EXPECT_EQ(r.games, 1000);
  EXPECT_EQ(r.player + r.computer + r.draw, 1000);
  // Nine pieces for each side make 18 placements, and the average has to lie above that.
  EXPECT_GT(r.avgMoves, 18.0);  // at least the placing phase
  EXPECT_EQ(runSim({"selfplay", "--games", "3", "--level", "1"}).out.rfind("games=3 player=", 0), 0u);
}

}  // namespace
}  // namespace quarn::sim
