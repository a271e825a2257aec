/*
 * Keeps what the computer remembers and hands it to the strategy passed in: placing, trap
 * recording and sliding get the whole memory, jumping only the forced jump's value.
 */
#include "ai/computer_memory.h"

#include "ai/strategy.h"

namespace quarn::ai {

// A point not in kHoldFlagPoints reads as 0, just like a cleared flag.
int ComputerMemory::holdFlag(int point) const {
  for (std::size_t i = 0; i < kHoldFlagPoints.size(); ++i)
    if (kHoldFlagPoints[i] == point) return HoldFlags[i];
  return 0;
}

// A point not in the list changes nothing.
void ComputerMemory::setHoldFlag(int point, int value) {
  for (std::size_t i = 0; i < kHoldFlagPoints.size(); ++i)
    if (kHoldFlagPoints[i] == point) HoldFlags[i] = value;
}

void ComputerMind::newGame(RandomSource& rnd) {
  m_.RandomStartPoint = drawOf(rnd, kPoints);
  // With 0 here, ChoosePlacement draws a plan the first time it reaches its opening stage.
  m_.OpeningPlan = 0;
}

void ComputerMind::setUp(int trapWatch, int openingPlan, int randomStartPoint, bool forcedJump) {
  m_.TrapWatch = trapWatch;
  m_.OpeningPlan = openingPlan;
  m_.RandomStartPoint = randomStartPoint;
  // Stored as exactly 0 or 1, since IntelligentJump compares it with 1.
  m_.ForcedJump = forcedJump ? 1 : 0;
}

void ComputerMind::forgetTrapWatch() { m_.TrapWatch = 0; }

bool ComputerMind::countDownTrapWatch() {
  // Tested before counting down: from 2, three calls give true, true, false, and the count rests
  // at 0.
  if (m_.TrapWatch <= 0) return false;
  --m_.TrapWatch;
  return true;
}

void ComputerMind::forceJump() { m_.ForcedJump = 1; }

void ComputerMind::clearHoldFlags() { m_.HoldFlags.fill(0); }

Placement ComputerMind::choosePlacement(Strategy& strategy, const BoardArray& board, int level, bool trapMemorySet,
                                        RandomSource& rnd) {
  return strategy.ChoosePlacement(m_, board, level, trapMemorySet, rnd);
}

int ComputerMind::trapRecording(Strategy& strategy, const BoardArray& board) {
  return strategy.TrapRecording(m_, board);
}

Move ComputerMind::intelligentJump(Strategy& strategy, const BoardArray& board, int level, RandomSource& rnd) {
  return strategy.IntelligentJump(board, level, m_.ForcedJump, rnd);
}

SlideChoice ComputerMind::intelligentMove(Strategy& strategy, const BoardArray& board, int level, RandomSource& rnd) {
  return strategy.IntelligentMove(m_, board, level, rnd);
}

}  // namespace quarn::ai
