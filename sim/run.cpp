// The command line of quarn-sim and the `turn` mode.
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "ai/levels.h"
#include "sim/harness.h"
#include "sim/script.h"

namespace quarn::sim {
namespace {

// Turns the argument list into one run and an exit code. parse sorts the words into common
// options, a command and that command's own options; run then calls the function for the command,
// which checks the remaining values and writes to the stream it was given. turn and script build a
// Harness and set a driver that answers its dialogs, while selfplay passes its options on and
// prints a summary. Unusable input is thrown as UsageError where it is found and ends in run as a
// message and code 2.
constexpr const char* kUsage =
    "usage: quarn-sim [common options] turn --board B [state options] [--answer yes|no]\n"
    "       quarn-sim [common options] script [--board B [state options]] FILE   (FILE - reads standard input)\n"
    "       quarn-sim [common options] selfplay --games N [--level L] [--limit] [--greedy] [--transcript FILE]\n"
    "common options: --set Section/Key=Value  --settings FILE  --rnd v1,v2,...  --seed S\n"
    "                --time HH:MM:SS  --german\n"
    "state options:  --human-placed N  --computer-placed N  --move-count N  --give-up N\n"
    "                --trap-watch N  --opening-plan N  --random-start-point N  --forced-jump\n";

// The whole text has to be the number: for "12x" stoll stops after two of three characters, so
// used differs from the size and the text is refused. Text that stoll throws on, such as "x" or a
// number too big for long long, counts as zero characters used.
long long integer(const std::string& option, const std::string& text, long long lo, long long hi) {
  long long v = 0;
  std::size_t used = 0;
  try {
    v = std::stoll(text, &used);
  } catch (...) {
    used = 0;
  }
  // The empty text needs its own test, because there used and the size are both 0 and would match.
  if (text.empty() || used != text.size() || v < lo || v > hi)
    throw UsageError(option + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not '" + text + "'");
  return v;
}

// Splits at commas. An empty item between two commas is refused, while an empty text yields no
// item at all and is caught after the loop.
std::vector<double> randomValues(const std::string& text) {
  std::vector<double> values;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    std::size_t used = 0;
    double v = -1;
    try {
      v = std::stod(item, &used);
    } catch (...) {
      used = 0;
    }
    // The range test is written as a negation so that "nan", which stod accepts, is refused too:
    // every comparison with it is false.
    if (item.empty() || used != item.size() || !(v >= 0.0 && v < 1.0))
      throw UsageError("--rnd needs values in [0, 1) separated by commas, not '" + item + "'");
    values.push_back(v);
  }
  if (values.empty()) throw UsageError("--rnd needs at least one value");
  return values;
}

// Gives seconds since midnight: 07:30:15 becomes 25200 + 1800 + 15 = 27015. The eof test holds
// only if the seconds ran up to the end of the text, so "07:30:15x" is refused. Single digits such
// as 7:5:0 pass.
double timeOfDay(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(text);
  if (!(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':' || !in.eof() || h < 0 || h > 23 || m < 0 ||
      m > 59 || s < 0 || s > 59)
    throw UsageError("--time needs HH:MM:SS, not '" + text + "'");
  return h * 3600.0 + m * 60.0 + s;
}

// The result of parse. By the time it is returned, values and flags hold only options that belong
// to mode, and file is set just for script.
struct Parsed {
  CommonOptions common;
  std::string mode;
  std::string file;  // script
  std::map<std::string, std::string> values;  // mode options with a value
  std::set<std::string> flags;                // mode options without one
};

// Membership here decides whether parse takes the next word as a value. An option named in
// kModeOptions must also stand in this set or in kFlagOptions, or parse rejects it as unknown
// before it looks at the mode.
const std::set<std::string> kValueOptions{"--set",           "--settings",           "--rnd",         "--seed",
                                          "--time",          "--board",              "--human-placed", "--computer-placed",
                                          "--move-count",    "--give-up",            "--trap-watch",  "--opening-plan",
                                          "--random-start-point", "--answer",        "--games",       "--level",
                                          "--transcript"};
const std::set<std::string> kFlagOptions{"--german", "--forced-jump", "--limit", "--greedy"};
// The keys double as the list of valid commands.
const std::map<std::string, std::set<std::string>> kModeOptions{
    {"turn",
     {"--board", "--human-placed", "--computer-placed", "--move-count", "--give-up", "--trap-watch", "--opening-plan",
      "--random-start-point", "--answer", "--forced-jump"}},
    {"script",
     {"--board", "--human-placed", "--computer-placed", "--move-count", "--give-up", "--trap-watch", "--opening-plan",
      "--random-start-point", "--forced-jump"}},
    {"selfplay", {"--games", "--level", "--limit", "--greedy", "--transcript"}},
};

// Works in two passes, since options may stand before the command: in "--board B turn" the mode is
// not yet known when --board is read. Common options take effect at once; the others wait in
// modeOptions until the mode can be checked.
Parsed parse(const std::vector<std::string>& args) {
  Parsed p;
  std::vector<std::pair<std::string, std::string>> modeOptions;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::string value;
    bool hasValue = false;
    // A lone "-" does not match this prefix, so it goes on as a plain word and can be the script's
    // FILE.
    if (a.rfind("--", 0) == 0) {
      const auto eq = a.find('=');
      if (eq != std::string::npos) {
        // The split is at the first '=', so "--set=A/B=1" leaves "A/B=1" as the value. The value
        // has to be copied before a is cut down to the option name.
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasValue = true;
      }
      if (kValueOptions.count(a)) {
        if (!hasValue) {
          if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
          // The next word is taken as it is, even when it starts with "--"; the increment keeps
          // the loop from reading it again.
          value = args[++i];
        }
      } else if (kFlagOptions.count(a)) {
        if (hasValue) throw UsageError(a + " takes no value");
      } else {
        throw UsageError("unknown option " + a);
      }
      if (a == "--set") {
        const auto slash = value.find('/');
        const auto eq = value.find('=');
        // The key needs at least one character: "A/B=1" has the slash at 1 and '=' at 3, which
        // just passes, while "A/=1" has '=' at 2 and fails. The value itself may be empty.
        if (slash == std::string::npos || eq == std::string::npos || slash == 0 || eq < slash + 2)
          throw UsageError("--set needs Section/Key=Value, not '" + value + "'");
        // Repeated --set options add up in their order, whereas a repeated --settings, --rnd,
        // --seed or --time replaces the earlier one.
        p.common.sets.emplace_back(value.substr(0, slash), value.substr(slash + 1, eq - slash - 1),
                                   value.substr(eq + 1));
      } else if (a == "--settings") {
        if (value.empty()) throw UsageError("--settings needs a file name");
        p.common.settingsFile = value;
      } else if (a == "--rnd") {
        p.common.rnd = randomValues(value);
      } else if (a == "--seed") {
        p.common.seed = static_cast<std::uint64_t>(integer(a, value, 0, 9007199254740991LL));
      } else if (a == "--time") {
        p.common.timeOfDay = timeOfDay(value);
      } else if (a == "--german") {
        p.common.german = true;
      } else {
        modeOptions.emplace_back(a, value);
      }
      continue;
    }
    if (p.mode.empty()) {
      if (!kModeOptions.count(a)) throw UsageError("unknown command '" + a + "' (turn, script or selfplay)");
      p.mode = a;
    } else if (p.mode == "script" && p.file.empty()) {
      p.file = a;
    } else {
      throw UsageError("unexpected argument '" + a + "'");
    }
  }
  if (p.mode.empty()) throw UsageError("missing command (turn, script or selfplay)");
  // The lookup with at cannot fail, because the mode was checked against the same table. When an
  // option with a value is repeated, the last one counts.
  for (const auto& [option, value] : modeOptions) {
    if (!kModeOptions.at(p.mode).count(option)) throw UsageError(option + " does not belong to " + p.mode);
    if (kFlagOptions.count(option))
      p.flags.insert(option);
    else
      p.values[option] = value;
  }
  if (p.mode == "script" && p.file.empty()) throw UsageError("script needs a FILE (or - for standard input)");
  return p;
}

// ---- turn ---------------------------------------------------------------------------

// Answers the question a turn may ask; ends the run at the end overlay.
class TurnDriver : public ModalDriver {
 public:
  explicit TurnDriver(Answer answer) : answer_(answer) {}
  Answer yesNo(const std::string&) override { return answer_; }
  void message(const std::string&) override {}
  // The exception unwinds out of the computer's turn back to runTurn, so no further game is
  // started.
  void resultDialog() override { throw RunEnded{}; }
  void startDialog() override { throw RunEnded{}; }

 private:
  Answer answer_;
};

// The pointer leads into p.values and is good as long as p lives; null means the option was not
// given.
const std::string* optionValue(const Parsed& p, const char* option) {
  const auto it = p.values.find(option);
  return it == p.values.end() ? nullptr : &it->second;
}

// The position of --board and the state options, checked.
Position position(const Parsed& p) {
  const std::string* board = optionValue(p, "--board");
  if (!board) throw UsageError(p.mode + " needs --board B");
  if (board->size() != kPoints || board->find_first_not_of("012") != std::string::npos)
    throw UsageError("--board needs 24 characters 0, 1 or 2, not '" + *board + "'");
  // The fallback is used only when the option is absent and is not range-checked.
  const auto number = [&](const char* option, long long lo, long long hi, int fallback) {
    const std::string* v = optionValue(p, option);
    return v ? static_cast<int>(integer(option, *v, lo, hi)) : fallback;
  };
  Position pos;
  pos.board = *board;
  // Both counts default to the full number of pieces, so --board alone describes a position with
  // placing finished.
  pos.humanPlaced = number("--human-placed", 0, kPiecesPerSide, kPiecesPerSide);
  pos.computerPlaced = number("--computer-placed", 0, kPiecesPerSide, kPiecesPerSide);
  pos.moveCount = number("--move-count", 0, 1000000, 0);
  pos.giveUp = number("--give-up", 0, 1000000, 0);
  pos.trapWatch = number("--trap-watch", 0, 2, 0);
  pos.openingPlan = number("--opening-plan", 0, 14, 0);
  pos.randomStartPoint = number("--random-start-point", 0, 23, 0);
  pos.forcedJump = p.flags.count("--forced-jump") > 0;
  return pos;
}

int runTurn(const Parsed& p, std::ostream& out) {
  // The options are checked before the Harness gets the output stream.
  const Position pos = position(p);
  Answer answer = Answer::No;
  if (const std::string* a = optionValue(p, "--answer")) {
    if (*a != "yes" && *a != "no") throw UsageError("--answer needs yes or no, not '" + *a + "'");
    answer = *a == "yes" ? Answer::Yes : Answer::No;
  }

  Harness h(p.common, &out);
  TurnDriver driver(answer);
  h.dialogs().setDriver(&driver);
  applyPosition(h.game(), pos);
  // Both exceptions are ordinary ends of a turn here, so the board is still printed after them.
  try {
    h.game().ComputerZug();
  } catch (const RunEnded&) {
  } catch (const ProgramEnded&) {
  }
  h.output().gameStarted();  // the turn's board, also after an end of the game
  h.printBoard();
  return 0;
}

// The file stream lives in this scope because the runner reads through a pointer to it. State
// options without --board end in the error from position.
int runScript(const Parsed& p, std::istream& in, std::ostream& out) {
  std::ifstream file;
  std::istream* source = &in;
  if (p.file != "-") {
    file.open(p.file);
    if (!file) throw UsageError("cannot open " + p.file);
    source = &file;
  }
  Harness h(p.common, &out);
  // A position of its own is set by the first game start, once the game is reset.
  if (optionValue(p, "--board") || !p.values.empty() || !p.flags.empty()) h.setStartPosition(position(p));
  ScriptRunner runner(h, *source);
  runner.run();
  return 0;
}

// Zero games are accepted. Without --level, o.level stays unset and runSelfplay adds no level
// setting.
int runSelfplayMode(const Parsed& p, std::ostream& out) {
  SelfplayOptions o;
  o.common = p.common;
  const auto it = p.values.find("--games");
  if (it == p.values.end()) throw UsageError("selfplay needs --games N");
  o.games = static_cast<int>(integer("--games", it->second, 0, 100000000));
  if (const auto l = p.values.find("--level"); l != p.values.end())
    o.level = static_cast<int>(integer("--level", l->second, 1, static_cast<long long>(ai::kLevels.size())));
  o.limit = p.flags.count("--limit") > 0;
  o.greedy = p.flags.count("--greedy") > 0;
  std::ofstream transcript;
  if (const auto t = p.values.find("--transcript"); t != p.values.end()) {
    // Opened before the games begin, so a path that cannot be written stops the run at once.
    transcript.open(t->second);
    if (!transcript) throw UsageError("cannot write " + t->second);
    o.transcript = &transcript;
  }
  out << summaryLine(runSelfplay(o)) << '\n';
  return 0;
}

}  // namespace

// Help is recognised only as the first argument. A normal run returns 0.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  try {
    const Parsed p = parse(args);
    if (p.mode == "turn") return runTurn(p, out);
    if (p.mode == "script") return runScript(p, in, out);
    return runSelfplayMode(p, out);
  } catch (const std::runtime_error& e) {  // a UsageError, or an unreadable settings file
    // Flushing first keeps the boards already printed ahead of the error message when both streams
    // go to the same place.
    out.flush();
    err << "quarn-sim: " << e.what() << '\n';
    return 2;
  }
}

}  // namespace quarn::sim
