// The position and the rules' counters: what stands on the board, which
// piece control stands where, how many pieces each side has placed, the mill
// baselines, the give-up count and the move count.
//
// BoardState is plain data. In a game it lives inside a Rules, which only the
// rules procedures (rules/) change: the rest of the game reads it through
// Rules::state() and changes it only by the named moves below.
#pragma once

#include "rules/board.h"

namespace quarn {

struct BoardState {
  BoardArray Board{};
  PieceArray PieceImage{};
  int HumanPlaced = 0;
  int ComputerPlaced = 0;
  int RemovalPending = 0;  // the player closed a mill and must take a piece
  int HumanMills = 0;
  int ComputerMills = 0;
  int HumanMillsSeen = 0;
  int ComputerMillsSeen = 0;
  int GiveUpCnt = 0;  // computer turns since the last mill on the board
  int MoveCount = 0;  // the player's moves, for the move limit

  bool placingPhase() const { return HumanPlaced < kPiecesPerSide || ComputerPlaced < kPiecesPerSide; }
};

class RulesPort;

// The one writer of a game's BoardState.
class Rules {
 public:
  const BoardState& state() const { return s_; }

  // ---- A game's start ----------------------------------------------------------
  void newGame();            // empty board, no pieces placed, every count at 0
  void resetPlaced();        // both placement counts back to 0
  void resetGiveUpCount();   // every game start
  // A position to play on (a script's start position): the pieces get their
  // controls in point order, and the mill baselines are the complete mills
  // on the board, so only a mill closed afterwards counts.
  void setUp(const BoardArray& board, int humanPlaced, int computerPlaced, int moveCount, int giveUp);
  void clearBoard();         // the start dialog's change of design shows an empty board

  // ---- Pieces ---------------------------------------------------------------------
  // A piece of side is placed with piece control `control`: the control's
  // point and the side's placement count. The piece stands on the board only
  // from putDown on, after the placement's pause.
  void placeControl(PointValue side, int point, int control);
  void putDown(int point, PointValue side);
  // A slide or jump begins: from and to are empty, the control moves to `to`.
  void lift(int from, int to, int control);
  // The player takes a computer piece and the removal is done.
  void humanRemoves(int point);
  // The computer takes a player's piece.
  void computerRemoves(int point);

  // ---- Counts ---------------------------------------------------------------------
  void countMove();  // one move of the player towards the move limit
  // One more computer turn without a mill; returns the count.
  int countTurnWithoutMill();
  void drawDeclined();  // the offer comes again after a few turns

  // ---- The checks (rules/rules.cpp) -------------------------------------------------
  void CheckWin(RulesPort& port);
  void CheckWin2(RulesPort& port);
  bool CheckIfSomebodyWon(RulesPort& port);

 private:
  BoardState s_;
  friend struct StateTestAccess;  // the tests' set-up of positions
};

}  // namespace quarn
