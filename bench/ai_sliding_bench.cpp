// One sliding decision of the computer (IntelligentMove through all its
// stages) over a fixed set of moving-phase positions, against a reference
// that only reads the board and scans every neighbour slide once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ai/computer_memory.h"
#include "ai/strategy.h"
#include "base/random.h"
#include "rules/board.h"

namespace {

// The board and the computer's memory as one decision sees them.
struct DecisionState : quarn::ai::ComputerMemory {
  quarn::BoardArray Board{};
  int HumanPlaced = 0, ComputerPlaced = 0;
};

using namespace quarn;

// A cheap, repeatable stream of values in [0, 1).
class StepRandom : public RandomSource {
 public:
  double next() override {
    value_ += 0.6180339887498949;
    if (value_ >= 1.0) value_ -= 1.0;
    return value_;
  }
  void reseed(std::uint64_t) override { value_ = 0.0; }

 private:
  double value_ = 0.0;
};

// Positions of the moving phase: 4 to 9 computer pieces and 3 to 9 player
// pieces spread over the board by a fixed generator.
std::vector<DecisionState> movingPhasePositions() {
  std::vector<DecisionState> positions;
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  const auto next = [&x](int n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<int>(x % static_cast<std::uint64_t>(n));
  };
  for (int i = 0; i < 256; ++i) {
    DecisionState s;
    s.HumanPlaced = s.ComputerPlaced = kPiecesPerSide;
    const int computer = 4 + next(6);
    const int human = 3 + next(7);
    for (int placed = 0; placed < computer + human;) {
      const int p = next(kPoints);
      if (s.Board[p] != kEmpty) continue;
      s.Board[p] = placed < computer ? kComputer : kHuman;
      ++placed;
    }
    positions.push_back(s);
  }
  return positions;
}

void runDecisions(benchmark::State& state, int level) {
  std::vector<DecisionState> positions = movingPhasePositions();
  StepRandom rnd;
  std::size_t i = 0;
  for (auto _ : state) {
    DecisionState& s = positions[i++ % positions.size()];
    benchmark::DoNotOptimize(ai::IntelligentMove(s, s.Board, level, rnd));
  }
}
void BM_IntelligentMoveNormal(benchmark::State& state) { runDecisions(state, 2); }
void BM_IntelligentMoveDifficult(benchmark::State& state) { runDecisions(state, 3); }
BENCHMARK(BM_IntelligentMoveNormal);
BENCHMARK(BM_IntelligentMoveDifficult);

// The floor of any decision: read the board into masks and look at every
// slide of a computer piece to an empty neighbour once.
void BM_IntelligentMove_Reference(benchmark::State& state) {
  const std::vector<DecisionState> positions = movingPhasePositions();
  std::size_t i = 0;
  for (auto _ : state) {
    const DecisionState& s = positions[i++ % positions.size()];
    const Position pos = Position::of(s.Board);
    int slides = 0;
    for (int from = 0; from < kPoints; ++from) {
      if ((pos.computer & bit(from)) == 0) continue;
      for (int to = 0; to < kPoints; ++to) slides += (pos.empty & bit(to)) != 0 && areNeighbours(from, to);
    }
    benchmark::DoNotOptimize(slides);
  }
}
BENCHMARK(BM_IntelligentMove_Reference);

}  // namespace
