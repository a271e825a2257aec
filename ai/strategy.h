// The computer's decisions. Every function here only chooses: it reads the
// board, draws from the random source in the order of the rules, and updates
// the strategy's own state variables named in its signature. Carrying a
// move out (pauses, mill checks, sounds) is the game controller's job.
#pragma once

#include <string>

#include "ai/pattern.h"
#include "base/random.h"

namespace quarn::ai {

struct ComputerMemory;  // ai/computer_memory.h

// ---- Placing phase ----------------------------------------------------------

enum class PlacementKind { WithPrompt, WithoutPrompt };
struct Placement {
  int point = kNoPoint;  // kNoPoint: no placement (cannot happen while placing)
  PlacementKind kind = PlacementKind::WithoutPrompt;
};

// The placing rule chain, from the draw of r11 to the fallback scan.
// Reads Board, RandomStartPoint; may update OpeningPlan and TrapWatch.
// trapMemorySet: the trap memory (trapMemoryKey) reads 1.
Placement ChoosePlacement(ComputerMemory& s, const BoardArray& board, int level, bool trapMemorySet, RandomSource& rnd);

// ---- Trap memory --------------------------------------------------------------

// The recording at the start of every mill check, after TrapWatch has been
// counted down: the lesson is learnt once for every closed fork it finds (and
// TrapWatch is set to 0); returns how many times. The controller writes the
// lesson ("IntMove4" + GuestAdd = "1") that many times.
int TrapRecording(ComputerMemory& s, const BoardArray& board);

// ---- Removal after a computer mill ----------------------------------------------

// WeissWin's choice: the player's point to remove (steps up to the final
// choice through the shared removal rule). Draws r10 at level 2.
int ChooseRemoval(const BoardArray& board, int level, RandomSource& rnd);

// ---- Jumping ---------------------------------------------------------------------

Move IntelligentJump_Level1(const BoardArray& board);  // level 1: only completes an own mill
// The jump of a computer with three pieces: complete, block, open a fork, or
// jump towards a line of its own, weakened by draws below level 3.
Move IntelligentJump(const BoardArray& board, int level, int ForcedJump, RandomSource& rnd);

// ---- Sliding -----------------------------------------------------------------------

// The points the sliding strategy excludes from the first two circles of the
// fallback search (the pieces of a mill it keeps standing, a piece that holds
// a player's mill shut); kNoPoint where none.
struct Exclusions {
  int p1_nein = kNoPoint;
  int p2_nein = kNoPoint;
  int p3_nein = kNoPoint;
  bool any() const { return p1_nein != kNoPoint; }
  bool has(int q) const { return q == p1_nein || q == p2_nein || q == p3_nein; }
  friend bool operator==(const Exclusions&, const Exclusions&) = default;
};

// What the sliding strategy decided in one turn: the slide to play, or no
// move, and the points it excluded for the fallback search of that turn.
struct SlideChoice {
  Move move;
  Exclusions excluded;
};

// The sliding strategy: IntelligentMove with all its stages. Returns the
// slide to play (executed by ExecuteComputerMove; an emergency jump counts as
// such a slide), or no move, with the points excluded from the fallback
// search. Updates the hold flags, which the fallback search reads and which
// outlast the turn.
SlideChoice IntelligentMove(ComputerMemory& s, const BoardArray& board, int level, RandomSource& rnd);

// The computer's decisions as the game asks for them, through its
// ComputerMind. RuleStrategy hands every question to the rule tables above;
// tests put a scripted strategy in its place to reach positions that the
// real one avoids.
class Strategy {
 public:
  virtual ~Strategy() = default;
  virtual Placement ChoosePlacement(ComputerMemory& s, const BoardArray& board, int level, bool trapMemorySet,
                                    RandomSource& rnd) = 0;
  virtual int TrapRecording(ComputerMemory& s, const BoardArray& board) = 0;
  virtual int ChooseRemoval(const BoardArray& board, int level, RandomSource& rnd) = 0;
  virtual Move IntelligentJump_Level1(const BoardArray& board) = 0;
  virtual Move IntelligentJump(const BoardArray& board, int level, int forcedJump, RandomSource& rnd) = 0;
  virtual SlideChoice IntelligentMove(ComputerMemory& s, const BoardArray& board, int level, RandomSource& rnd) = 0;
};

class RuleStrategy : public Strategy {
 public:
  Placement ChoosePlacement(ComputerMemory& s, const BoardArray& board, int level, bool trapMemorySet,
                            RandomSource& rnd) override {
    return ai::ChoosePlacement(s, board, level, trapMemorySet, rnd);
  }
  int TrapRecording(ComputerMemory& s, const BoardArray& board) override { return ai::TrapRecording(s, board); }
  int ChooseRemoval(const BoardArray& board, int level, RandomSource& rnd) override {
    return ai::ChooseRemoval(board, level, rnd);
  }
  Move IntelligentJump_Level1(const BoardArray& board) override { return ai::IntelligentJump_Level1(board); }
  Move IntelligentJump(const BoardArray& board, int level, int forcedJump, RandomSource& rnd) override {
    return ai::IntelligentJump(board, level, forcedJump, rnd);
  }
  SlideChoice IntelligentMove(ComputerMemory& s, const BoardArray& board, int level, RandomSource& rnd) override {
    return ai::IntelligentMove(s, board, level, rnd);
  }
};

}  // namespace quarn::ai
