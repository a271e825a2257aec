// The parts of the computer's sliding play below IntelligentMove (declared in
// ai/strategy.h). Like IntelligentMove they only choose: each returns the
// slide the computer plays (or no move) and leaves Board alone, while they
// write the strategy's own state (HoldFlags, p1_nein..p3_nein,
// BlockerPoint1/2) exactly as the game controller and its fallback search
// expect to find it.
#pragma once

#include "ai/strategy.h"
#include "rules/board.h"

namespace quarn::ai {

// Stage 6: the cross-line points whose computer piece holds a player's mill
// shut (a set hold flag), as a mask of points.
PointMask HolderPoints(const BoardArray& board);

// Stage 4: the running-mill slides.
Move IntelligentMove3(const BoardArray& board);

// Fills BlockerPoint1 (first holder found) and BlockerPoint2 (last holder
// after it; 99 again at level 1).
void CheckIsBlocked(ComputerMemory& s, const BoardArray& board, int level);

// With no threat: opens the first complete computer mill at its first point
// by the first legal slide. Under threat: records every complete computer
// mill as the excluded points, the last one standing, and plays nothing.
Move IntelligentMove2(ComputerMemory& s, const BoardArray& board, int HumanThreat);

// The end of the choice: Table A, IntelligentMove2, the emergency jump of a
// computer with three pieces, Tables B and C. Reads the pins from HoldFlags.
Move IntelligentMovesContinued(ComputerMemory& s, const BoardArray& board, int level, int HumanThreat);

}  // namespace quarn::ai
