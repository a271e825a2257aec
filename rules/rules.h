// The rules procedures of the game: move legality, removal protection, mill
// detection and the end-of-game checks. Each returns its verdict.
#pragma once

#include "rules/board.h"

namespace quarn {

struct BoardState;

// A slide is legal when (from, to) is one of the 64 neighbour pairs.
bool CheckIfMoveLegal(int from, int to);

// Removal protection: is point in a complete mill of side?
bool inCompleteMill(const BoardArray& board, int point, PointValue side);

// The removal rule both sides follow: while side still has a piece outside
// every complete mill, only such a free piece may be taken; when every piece
// of side stands in a mill, any of them may be taken.
bool hasFreePiece(const BoardArray& board, PointValue side);
bool mayRemove(const BoardArray& board, int point, PointValue side);

// Complete mills of side, counted in mill scan order.
int countMills(const BoardArray& board, PointValue side);

// Does side have a piece with an empty neighbour, that is a slide?
bool canSlide(const BoardArray& board, PointValue side);

// Does side jump, that is, has it exactly three pieces? (Meant for the moving
// phase; with fewer the game is already over.)
bool jumps(const BoardArray& board, PointValue side);
// Is side shut in: four or more pieces, none of which can slide? In the
// moving phase such a side has lost; with three it would jump instead.
bool shutIn(const BoardArray& board, PointValue side);

// What the mill check and the end checks hand to the rest of the game.
class RulesPort {
 public:
  virtual ~RulesPort() = default;
  // The trap-memory step at the start of every mill check: the computer
  // counts its trap watch down and records a lesson it finds.
  virtual void trapRecording() = 0;
  // The player closed a mill: hide the floating piece, show the removal prompt.
  virtual void humanMustRemove() = 0;
  // The computer closed a mill: it chooses and removes a piece (WeissWin).
  virtual void computerRemoves() = 0;
  virtual bool moveLimitOn() = 0;
  virtual void stopClock() = 0;        // Timer3
  virtual void stopPromptTimer() = 0;  // Timer4
  virtual void showFinished() = 0;     // "The game is finished."
  // The outcome sequences; each returns when the end overlay has closed.
  virtual void playerWins() = 0;
  virtual void computerWins() = 0;
  virtual void draw() = 0;
};

// The mill check (called after placements and, twice, after slides and jumps).
void CheckWin(BoardState& s, RulesPort& port);
// The 50-move limit check.
void CheckWin2(const BoardState& s, RulesPort& port);
// The fewer-than-three check of the moving phase. True when the computer is
// down to two pieces: the game is over from here (the player's win runs).
bool CheckIfSomebodyWon(const BoardState& s, RulesPort& port);

}  // namespace quarn
