// The `selfplay` mode: a built-in player plays N games against the computer.
// It picks uniformly among its legal actions (placements, removals, slides or
// jumps) with a generator of its own, answers the computer's give-up offer
// with a uniform yes or no, continues from the result dialog and starts the
// next game from the start dialog. A game that reaches kTurnCap actions of
// the player is abandoned (Escape, yes), so every game ends; a player whose
// pieces are all blocked has already lost at the prompt refresh.
#include <cstdio>
#include <utility>
#include <vector>
#include <ostream>

#include "sim/harness.h"

#include "game/game_state.h"

namespace quarn::sim {
namespace {

constexpr int kTurnCap = 2000;
// Long enough for the prompt (300 ms) and the input unlock (100 ms).
constexpr int kThinkMs = 350;

class BuiltInPlayer : public ModalDriver {
 public:
  BuiltInPlayer(Harness& h, const SelfplayOptions& o) : h_(h), o_(o), rng_(o.common.seed) {
    h_.dialogs().setDriver(this);
  }
  ~BuiltInPlayer() override { h_.dialogs().setDriver(nullptr); }

  void play() {
    try {
      h_.startUp();
      while (true) {
        note("wait " + std::to_string(kThinkMs));
        h_.time().advance(kThinkMs);
        act();
      }
    } catch (const ProgramEnded&) {
    }
  }

  Answer yesNo(const std::string&) override {
    const bool yes = abandoning_ || drawOf(rng_, 2) == 0;
    note(yes ? "answer yes" : "answer no");
    return yes ? Answer::Yes : Answer::No;
  }
  void message(const std::string&) override { note("answer ok"); }
  void resultDialog() override { note("answer continue"); }
  void startDialog() override {
    if (started_ >= o_.games) throw ProgramEnded{};
    ++started_;
    note("start");
    h_.startGame(false);
  }

 private:
  void note(const std::string& line) {
    if (o_.transcript) *o_.transcript << line << '\n';
  }
  void click(int p) {
    note("click " + std::to_string(p));
    h_.game().ImageMouseDown(p, MouseButton::Left);
  }
  void abandon() {
    note("key Escape");
    abandoning_ = true;
    h_.game().KeyDown(Key::Escape);
    abandoning_ = false;
  }
  // With a greedy player: only the actions that close a mill, when there are
  // any. fromTo maps an action to the point it leaves and the point it fills.
  template <typename FromTo>
  std::vector<int> preferMills(const std::vector<int>& options, FromTo fromTo) const {
    if (!o_.greedy) return options;
    std::vector<int> mills;
    for (int option : options) {
      BoardArray after = h_.state().pos().Board;
      const auto [from, to] = fromTo(option);
      after[from] = kEmpty;
      after[to] = kHuman;
      if (inCompleteMill(after, to, kHuman)) mills.push_back(option);
    }
    return mills.empty() ? options : mills;
  }
  int pick(const std::vector<int>& options) { return options[drawOf(rng_, static_cast<int>(options.size()))]; }

  void act() {
    const GameState& s = h_.state();
    if (h_.game().gamesStarted() != games_) {
      games_ = h_.game().gamesStarted();
      actions_ = 0;
    }
    if (++actions_ > kTurnCap) {
      abandon();
      return;
    }
    std::vector<int> options;
    if (s.pos().RemovalPending == 1) {
      for (int p = 0; p < kPoints; ++p)
        if (mayRemove(s.pos().Board, p, kComputer)) options.push_back(p);
      if (!options.empty()) click(pick(options));
      return;
    }
    if (s.placingPhase()) {
      for (int p = 0; p < kPoints; ++p)
        if (s.pos().Board[p] == kEmpty) options.push_back(p);
      if (!options.empty()) click(pick(preferMills(options, [](int p) { return std::pair{p, p}; })));
      return;
    }
    // Moves as from * 24 + to.
    const bool jumping = countPieces(s.pos().Board, kHuman) == 3;
    for (int from = 0; from < kPoints; ++from) {
      if (s.pos().Board[from] != kHuman) continue;
      for (int to = 0; to < kPoints; ++to)
        if (s.pos().Board[to] == kEmpty && (jumping || areNeighbours(from, to))) options.push_back(from * kPoints + to);
    }
    if (options.empty()) return;  // only while a turn is still being set up
    const int move = pick(preferMills(options, [](int m) { return std::pair{m / kPoints, m % kPoints}; }));
    click(move / kPoints);
    click(move % kPoints);
  }

  Harness& h_;
  const SelfplayOptions& o_;
  DefaultRandom rng_;
  int started_ = 0;
  bool abandoning_ = false;
  unsigned games_ = 0;  // the games started when the turn cap was last reset
  int actions_ = 0;
};

}  // namespace

SelfplayResult runSelfplay(const SelfplayOptions& options) {
  CommonOptions common = options.common;
  if (options.level) common.sets.emplace_back(settings::kLevel.section, settings::kLevel.key, std::to_string(*options.level));
  if (options.limit) common.sets.emplace_back(settings::kLimit.section, settings::kLimit.key, "1");
  Harness h(common, options.events);
  BuiltInPlayer player(h, options);
  player.play();
  SelfplayResult r;
  r.player = h.score().player;
  r.computer = h.score().computer;
  r.draw = h.score().draws;
  r.games = r.player + r.computer + r.draw;
  r.avgMoves = r.games > 0 ? static_cast<double>(h.recorder().moves) / r.games : 0.0;
  return r;
}

std::string summaryLine(const SelfplayResult& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "games=%d player=%d computer=%d draw=%d avg_moves=%.1f", r.games, r.player,
                r.computer, r.draw, r.avgMoves);
  return buf;
}

}  // namespace quarn::sim
