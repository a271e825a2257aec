// The computer's memory: what its strategies keep from one call to the next
// and from one game to the next (the opening plan, the trap watch, the
// forced jump, the hold flags of the sliding play) and the random start
// point of its placing scan.
//
// ComputerMemory is plain data. In a game it lives inside a ComputerMind,
// which only the computer's code (ai/) changes: the rest of the game reads
// it through ComputerMind::memory() and changes it only by the named steps
// below.
#pragma once

#include <array>

#include "base/random.h"
#include "rules/board.h"

namespace quarn {
struct StateTestAccess;
}

namespace quarn::ai {

struct ComputerMemory {
  int TrapWatch = 0;  // placing turns left in which a closed corner fork is a lesson
  int RandomStartPoint = 0;
  int OpeningPlan = 0;
  int ForcedJump = 0;
  std::array<int, 12> HoldFlags{};  // in the order of kHoldFlagPoints

  int holdFlag(int point) const;
  void setHoldFlag(int point, int value);
};

class Strategy;
struct Placement;
struct Move;
struct SlideChoice;

// The one writer of a game's ComputerMemory. The strategy is passed in, so
// that tests can put a scripted one in its place.
class ComputerMind {
 public:
  const ComputerMemory& memory() const { return m_; }

  // A new game: a fresh random start point (one draw) and no opening plan.
  // The trap watch, the forced jump and the hold flags carry over.
  void newGame(RandomSource& rnd);
  void forgetTrapWatch();  // the start dialog's reset
  // A script's start position: the memory it gives.
  void setUp(int trapWatch, int openingPlan, int randomStartPoint, bool forcedJump);
  // The start of every mill check: true when a trap watch was running (it
  // is counted down), so that the lesson is looked for.
  bool countDownTrapWatch();
  // No slide found: the jump search is asked with the forced jump set.
  void forceJump();
  // The fallback search's second circle no longer respects the hold flags.
  void clearHoldFlags();

  Placement choosePlacement(Strategy& strategy, const BoardArray& board, int level, bool trapMemorySet,
                            RandomSource& rnd);
  int trapRecording(Strategy& strategy, const BoardArray& board);
  Move intelligentJump(Strategy& strategy, const BoardArray& board, int level, RandomSource& rnd);
  SlideChoice intelligentMove(Strategy& strategy, const BoardArray& board, int level, RandomSource& rnd);

 private:
  ComputerMemory m_;
  friend struct quarn::StateTestAccess;  // the tests' set-up of the computer's memory
};

}  // namespace quarn::ai
