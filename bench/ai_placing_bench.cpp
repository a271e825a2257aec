// The cost of one placing decision and one removal choice of the computer at
// the difficult level, each against the cost of reading the board into masks
// and scanning its 24 points once.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/computer_memory.h"
#include "ai/strategy.h"
#include "rules/rules.h"

namespace {

// The board and the computer's memory as one decision sees them.
struct DecisionState : quarn::ai::ComputerMemory {
  quarn::BoardArray Board{};
  int HumanPlaced = 0, ComputerPlaced = 0;
};

using namespace quarn;

// Positions from placing phases of games in which the player places at
// random and the computer answers with its own rule chain.
struct Positions {
  std::vector<BoardArray> beforeComputer;  // the computer is to place
  std::vector<BoardArray> afterComputer;   // the computer has placed
};

const Positions& typicalPositions() {
  static const Positions positions = [] {
    Positions out;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      DefaultRandom rnd(seed);
      DecisionState s;
      s.RandomStartPoint = drawOf(rnd, 24);
      for (int turn = 0; turn < kPiecesPerSide; ++turn) {
        std::vector<int> empty;
        for (int p = 0; p < kPoints; ++p)
          if (s.Board[p] == kEmpty) empty.push_back(p);
        s.Board[empty[drawOf(rnd, static_cast<int>(empty.size()))]] = kHuman;
        out.beforeComputer.push_back(s.Board);
        const ai::Placement placed = ai::ChoosePlacement(s, s.Board, 3, true, rnd);
        if (!isPoint(placed.point)) break;
        s.Board[placed.point] = kComputer;
        out.afterComputer.push_back(s.Board);
      }
    }
    return out;
  }();
  return positions;
}

// A stand-in for the least a decision has to do: the masks and one scan.
int plainScan(const BoardArray& board, int start) {
  const Position pos = Position::of(board);
  for (int i = 0; i < kPoints; ++i) {
    const int p = (start + i) % kPoints;
    if (pos.empty & bit(p)) return p;
  }
  return kNoPoint;
}

void BM_ChoosePlacement(benchmark::State& state) {
  const std::vector<BoardArray>& boards = typicalPositions().beforeComputer;
  DecisionState s;
  DefaultRandom rnd(3);
  std::size_t i = 0;
  for (auto _ : state) {
    s.Board = boards[i++ % boards.size()];
    s.OpeningPlan = 0;
    s.TrapWatch = 0;
    benchmark::DoNotOptimize(ai::ChoosePlacement(s, s.Board, 3, true, rnd));
  }
}
BENCHMARK(BM_ChoosePlacement);

void BM_ChoosePlacement_Reference(benchmark::State& state) {
  const std::vector<BoardArray>& boards = typicalPositions().beforeComputer;
  DecisionState s;
  std::size_t i = 0;
  for (auto _ : state) {
    s.Board = boards[i++ % boards.size()];
    benchmark::DoNotOptimize(plainScan(s.Board, static_cast<int>(i % kPoints)));
  }
}
BENCHMARK(BM_ChoosePlacement_Reference);

void BM_ChooseRemoval(benchmark::State& state) {
  const std::vector<BoardArray>& boards = typicalPositions().afterComputer;
  DefaultRandom rnd(5);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ai::ChooseRemoval(boards[i++ % boards.size()], 3, rnd));
}
BENCHMARK(BM_ChooseRemoval);

void BM_ChooseRemoval_Reference(benchmark::State& state) {
  const std::vector<BoardArray>& boards = typicalPositions().afterComputer;
  std::size_t i = 0;
  for (auto _ : state) {
    const BoardArray& board = boards[i++ % boards.size()];
    benchmark::DoNotOptimize(plainScan(board, 0));
  }
}
BENCHMARK(BM_ChooseRemoval_Reference);

}  // namespace
