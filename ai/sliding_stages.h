// The parts of the computer's sliding play below IntelligentMove (declared in
// ai/strategy.h). Like IntelligentMove they only choose: each returns the
// slide the computer plays (or no move) and leaves Board alone, while they
// return the points they exclude from the fallback search with the slide;
// only IntelligentMove writes the computer's memory (the hold flags).
#pragma once

#include "ai/strategy.h"
#include "rules/board.h"

namespace quarn::ai {

// Stage 6: the cross-line points whose computer piece holds a player's mill
// shut (a set hold flag), as a mask of points.
PointMask HolderPoints(const BoardArray& board);

// Stage 4: the running-mill slides.
Move IntelligentMove3(const BoardArray& board);

// The computer pieces that the emergency jump leaves standing.
struct Blockers {
  int BlockerPoint1 = kNoPoint;
  int BlockerPoint2 = kNoPoint;
};

// BlockerPoint1 is the first holder found and BlockerPoint2 the last holder
// after it (99 again at level 1).
Blockers CheckIsBlocked(const BoardArray& board, int level);

// With no threat: opens the first complete computer mill at its first point
// by the first legal slide. Under threat: records every complete computer
// mill as the excluded points, the last one standing, and plays nothing.
SlideChoice IntelligentMove2(const ComputerMemory& s, const BoardArray& board, int HumanThreat);

// The end of the choice: Table A, IntelligentMove2, the emergency jump of a
// computer with three pieces, Tables B and C. Reads the pins from HoldFlags;
// starts from the exclusions given.
SlideChoice IntelligentMovesContinued(const ComputerMemory& s, const BoardArray& board, int level, int HumanThreat,
                                      const Exclusions& excluded = {});

}  // namespace quarn::ai
