// quarn-sim, the headless driver: runs the real game controller, the rules,
// the computer's strategies and the score keeping in virtual time, with a
// view that records what happens, and prints one event a line.
//
//   quarn-sim [common options] turn --board B [state options]
//   quarn-sim [common options] script FILE        (FILE "-" reads standard input)
//   quarn-sim [common options] selfplay --games N [--level L] [--limit]
//
// Exit status 0, or 2 with a one-line message on standard error for a bad
// argument or a bad script line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace quarn::sim {

struct CommonOptions {
  // --set Section/Key=Value, written to the store before the run.
  std::vector<std::tuple<std::string, std::string, std::string>> sets;
  std::string settingsFile;  // --settings: an INI file instead of a fresh empty store
  std::vector<double> rnd;   // --rnd: the first values of the game's random draws
  std::uint64_t seed = 1;    // --seed
  double timeOfDay = 12 * 3600.0;  // --time, seconds since midnight
  bool german = false;             // --german
};

struct SelfplayOptions {
  CommonOptions common;
  int games = 0;
  std::optional<int> level;  // --level: written to "Settings" "Level"
  bool limit = false;        // --limit: the 50-move limit on
  // The run as a script for `script` (the built-in player's commands and
  // answers); nullptr for none.
  std::ostream* transcript = nullptr;
  // Where the event lines go (as `script` prints them); nullptr for none.
  std::ostream* events = nullptr;
  // The built-in player picks uniformly among its legal actions. A greedy
  // player takes a mill whenever one of its actions closes one, which brings
  // the computer down to three pieces and into its jumping play more often.
  bool greedy = false;
};

struct SelfplayResult {
  int games = 0;
  int player = 0;
  int computer = 0;
  int draw = 0;
  double avgMoves = 0;  // placements, slides and jumps of both sides per game
};

// Plays the games with the built-in player, without printing events.
SelfplayResult runSelfplay(const SelfplayOptions& options);
std::string summaryLine(const SelfplayResult& result);

// The whole command line (without the program name). Events go to out,
// the message of a failure to err; returns the exit status.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace quarn::sim
