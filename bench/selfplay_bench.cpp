// Self-play throughput of the whole game in virtual time: the controller,
// the rules, the computer's strategies and the score keeping, driven by the
// headless driver's built-in player. The reference plays the same number of
// games between two random players with the rules procedures alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/random.h"
#include "rules/board_state.h"
#include "rules/rules.h"
#include "sim/sim.h"

namespace {

// Measures games per second, one batch of kGamesPerRun games per timed iteration. BM_Selfplay
// hands each batch to runSelfplay, while BM_Selfplay_Reference calls randomGame directly. There
// QuietRules stands in for the controller: the rules procedures report through it, and randomGame
// reads its two flags to see whether a piece must go or the game has ended. Both benchmarks set
// the same counters, so speed and game length compare side by side.
constexpr int kGamesPerRun = 100;

void BM_Selfplay(benchmark::State& state) {
  std::uint64_t seed = 1;
  long long moves = 0;
  for (auto _ : state) {
    quarn::sim::SelfplayOptions o;
    o.games = kGamesPerRun;
    o.level = static_cast<int>(state.range(0));
    o.limit = true;
    // A new seed per iteration gives each batch its own games, and starting from 1 makes every
    // call of this function repeat the same sequence.
    o.common.seed = seed++;
    const quarn::sim::SelfplayResult r = quarn::sim::runSelfplay(o);
    moves += static_cast<long long>(r.avgMoves * r.games);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kGamesPerRun);
  state.counters["games/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kGamesPerRun), benchmark::Counter::kIsRate);
  state.counters["moves/game"] = static_cast<double>(moves) / static_cast<double>(state.iterations() * kGamesPerRun);
}
// One run per level, with the 50-move limit on.
BENCHMARK(BM_Selfplay)->ArgName("level")->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// The rules procedures without the controller: both sides pick uniformly
// among their legal placements, slides, jumps and removals.
class QuietRules : public quarn::RulesPort {
 public:
  void trapRecording() override {}
  void humanMustRemove() override {}
  void computerRemoves() override { computerMustRemove = true; }
  bool moveLimitOn() override { return false; }
  void stopClock() override {}
  void stopPromptTimer() override {}
  void showFinished() override {}
  void playerWins() override { over = true; }
  void computerWins() override { over = true; }
  void draw() override { over = true; }
  bool computerMustRemove = false;
  bool over = false;
};

// Needs at least one option, since the index is drawn below the size. Placing meets this, as at
// most 17 of the 24 points are taken before the last piece is set; slides and removals test for an
// empty list first.
int pick(quarn::RandomSource& rnd, const std::vector<int>& options) {
  return options[quarn::drawOf(rnd, static_cast<int>(options.size()))];
}

long long randomGame(quarn::DefaultRandom& rnd) {
  using namespace quarn;
  BoardState s;
  QuietRules port;
  PointValue side = kComputer;
  long long moves = 0;
  std::vector<int> options;
  // The cap ends games that reach no result, since QuietRules keeps the move limit off.
  for (int turn = 0; turn < 400 && !port.over; ++turn) {
    options.clear();
    const PointValue other = side == kHuman ? kComputer : kHuman;
    if ((side == kHuman ? s.HumanPlaced : s.ComputerPlaced) < kPiecesPerSide) {
      for (int p = 0; p < kPoints; ++p)
        if (s.Board[p] == kEmpty) options.push_back(p);
      const int p = pick(rnd, options);
      s.Board[p] = side;
      ++(side == kHuman ? s.HumanPlaced : s.ComputerPlaced);
      CheckWin(s, port);
    } else {
      const bool jumping = countPieces(s.Board, side) == 3;
      // Each move is packed into one number, from * 24 + to: 18 to 19 becomes 451, and 451 / 24
      // gives back 18, 451 % 24 gives 19.
      for (int from = 0; from < kPoints; ++from) {
        if (s.Board[from] != side) continue;
        for (int to = 0; to < kPoints; ++to)
          if (s.Board[to] == kEmpty && (jumping || CheckIfMoveLegal(from, to)))
            options.push_back(from * kPoints + to);
      }
      // A side without a legal move ends the game here, and this turn is not counted.
      if (options.empty()) break;
      const int m = pick(rnd, options);
      s.Board[m / kPoints] = kEmpty;
      // CheckWin sees the board with the piece lifted, then again with it set down.
      CheckWin(s, port);
      s.Board[m % kPoints] = side;
      CheckWin(s, port);
    }
    ++moves;
    // Whichever signal is raised, the side that just moved takes a piece of the other. Both are
    // cleared even when no piece may be removed, or the demand would carry over to the next turn.
    if (s.RemovalPending == 1 || port.computerMustRemove) {
      options.clear();
      for (int p = 0; p < kPoints; ++p)
        if (mayRemove(s.Board, p, other)) options.push_back(p);
      if (!options.empty()) s.Board[pick(rnd, options)] = kEmpty;
      s.RemovalPending = 0;
      port.computerMustRemove = false;
    }
    CheckWin2(s, port);
    CheckIfSomebodyWon(s, port);
    side = other;
  }
  return moves;
}

void BM_Selfplay_Reference(benchmark::State& state) {
  quarn::DefaultRandom rnd(1);
  long long moves = 0;
  for (auto _ : state) {
    for (int g = 0; g < kGamesPerRun; ++g) moves += randomGame(rnd);
    benchmark::DoNotOptimize(moves);
  }
  state.SetItemsProcessed(state.iterations() * kGamesPerRun);
  state.counters["games/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kGamesPerRun), benchmark::Counter::kIsRate);
  state.counters["moves/game"] = static_cast<double>(moves) / static_cast<double>(state.iterations() * kGamesPerRun);
}
BENCHMARK(BM_Selfplay_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
