/*
 * Changes a game's BoardState by named steps and judges positions: mills, protected pieces, slides
 * and the end of the game. The judging functions work on a bare board, and the checks build on
 * them and report outcomes through RulesPort. Mills are noticed by comparing a fresh count with
 * the stored baselines, so those checks depend on being run after each change that opens or closes
 * one. A placed or moved piece gets its control first and appears on the board only with putDown,
 * so scans in between do not count it.
 */
#include "rules/rules.h"

#include "rules/board_state.h"

#include <algorithm>

namespace quarn {

int countPieces(const BoardArray& board, PointValue side) {
  return static_cast<int>(std::count(board.begin(), board.end(), side));
}

// ---- Rules: the named changes of a game's BoardState ----------------------------------

void Rules::newGame() {
  s_.Board.fill(kEmpty);
  s_.PieceImage.fill(0);
  s_.HumanPlaced = 0;
  s_.ComputerPlaced = 0;
  s_.RemovalPending = 0;
  s_.HumanMills = s_.ComputerMills = 0;
  s_.HumanMillsSeen = s_.ComputerMillsSeen = 0;
  s_.MoveCount = 0;
  // Left alone on purpose: GiveUpCnt (resetGiveUpCount).
}

void Rules::resetPlaced() {
  s_.HumanPlaced = 0;
  s_.ComputerPlaced = 0;
}

void Rules::resetGiveUpCount() { s_.GiveUpCnt = 0; }

void Rules::setUp(const BoardArray& board, int humanPlaced, int computerPlaced, int moveCount, int giveUp) {
  // The next free control per side, indexed by the point's value, so board may hold only 0, 1 and
  // 2. Player pieces on points 0 and 5 get controls 0 and 1; a computer piece on point 3 gets 0 of
  // its own.
  int index[3] = {0, 0, 0};
  for (int q = 0; q < kPoints; ++q) {
    s_.Board[q] = board[q];
    s_.PieceImage[q] = board[q] == kEmpty ? 0 : index[board[q]]++;
  }
  s_.HumanPlaced = humanPlaced;
  s_.ComputerPlaced = computerPlaced;
  s_.MoveCount = moveCount;
  s_.GiveUpCnt = giveUp;
  // Without these baselines the next CheckWin would take mills already standing in the start
  // position for newly closed ones and grant a removal.
  s_.HumanMillsSeen = countMills(s_.Board, kHuman);
  s_.ComputerMillsSeen = countMills(s_.Board, kComputer);
}

void Rules::clearBoard() { s_.Board.fill(kEmpty); }

// The count follows from the control, not from the old count: control 4 makes it 5. Controls
// therefore have to be handed out in the order 0 to 8, or placingPhase() ends at the wrong time.
void Rules::placeControl(PointValue side, int point, int control) {
  s_.PieceImage[point] = control;
  if (side == kHuman) s_.HumanPlaced = control + 1;
  else s_.ComputerPlaced = control + 1;
}

void Rules::putDown(int point, PointValue side) { s_.Board[point] = side; }

// The old control entry at from stays, so PieceImage means something only where a piece stands or
// is about to be put down.
void Rules::lift(int from, int to, int control) {
  s_.Board[from] = kEmpty;
  s_.Board[to] = kEmpty;
  s_.PieceImage[to] = control;
}

void Rules::humanRemoves(int point) {
  s_.Board[point] = kEmpty;
  s_.PieceImage[point] = 0;
  s_.RemovalPending = 0;
}

void Rules::computerRemoves(int point) { s_.Board[point] = kEmpty; }

void Rules::countMove() { ++s_.MoveCount; }

int Rules::countTurnWithoutMill() { return ++s_.GiveUpCnt; }

void Rules::drawDeclined() { s_.GiveUpCnt = kGiveUpOfferAgain; }

// The quarn:: prefix is needed: inside the class the member's name hides the free function.
void Rules::CheckWin(RulesPort& port) { quarn::CheckWin(s_, port); }
void Rules::CheckWin2(RulesPort& port) { quarn::CheckWin2(s_, port); }
bool Rules::CheckIfSomebodyWon(RulesPort& port) { return quarn::CheckIfSomebodyWon(s_, port); }

// ---- The rules procedures ---------------------------------------------------------------

bool CheckIfMoveLegal(int from, int to) { return areNeighbours(from, to); }

bool inCompleteMill(const BoardArray& board, int point, PointValue side) {
  for (const Mill& m : kMillTable) {
    if (board[m[0]] == side && board[m[1]] == side && board[m[2]] == side &&
        (m[0] == point || m[1] == point || m[2] == point))
      return true;
  }
  return false;
}

bool jumps(const BoardArray& board, PointValue side) { return countPieces(board, side) == kJumpingPieces; }

// A side with three pieces or fewer is never shut in, even if none of them has an empty neighbour.
bool shutIn(const BoardArray& board, PointValue side) {
  return countPieces(board, side) > kJumpingPieces && !canSlide(board, side);
}

bool canSlide(const BoardArray& board, PointValue side) {
  PointMask empty = 0;
  for (int p = 0; p < kPoints; ++p)
    if (board[p] == kEmpty) empty |= bit(p);
  for (int p = 0; p < kPoints; ++p)
    if (board[p] == side && (kNeighbourMasks[p] & empty) != 0) return true;
  return false;
}

bool hasFreePiece(const BoardArray& board, PointValue side) {
  for (int p = 0; p < kPoints; ++p)
    if (board[p] == side && !inCompleteMill(board, p, side)) return true;
  return false;
}

// With pieces on 1, 4, 2 and 10, only 10 may be taken, since the other three form a mill. Without
// the piece on 10, each of the three may be taken.
bool mayRemove(const BoardArray& board, int point, PointValue side) {
  if (!isPoint(point) || board[point] != side) return false;
  return !hasFreePiece(board, side) || !inCompleteMill(board, point, side);
}

// Counts lines, not pieces: a side on 1, 2, 4, 14 and 16 has two mills that share point 4.
int countMills(const BoardArray& board, PointValue side) {
  int n = 0;
  for (const Mill& m : kMillTable)
    if (board[m[0]] == side && board[m[1]] == side && board[m[2]] == side) ++n;
  return n;
}

void CheckWin(BoardState& s, RulesPort& port) {
  port.trapRecording();
  s.HumanMills = countMills(s.Board, kHuman);
  s.ComputerMills = countMills(s.Board, kComputer);
  // Any complete mill on the board, however old, restarts the give-up count.
  if (s.HumanMills + s.ComputerMills > 0) s.GiveUpCnt = 0;

  // Only a rise in the count matters, so two mills closed by one move still bring one removal. The
  // baseline is raised before the port is called, so a check run from within that call does not
  // report the same mill again.
  if (s.HumanMills > s.HumanMillsSeen) {
    s.HumanMillsSeen = s.HumanMills;
    s.RemovalPending = 1;
    port.humanMustRemove();
    return;
  }
  if (s.ComputerMills > s.ComputerMillsSeen) {
    s.ComputerMillsSeen = s.ComputerMills;
    port.computerRemoves();
    return;
  }
  // Reached only when neither count rose, so this can only lower a baseline. That lets a reopened
  // mill count again: the baseline falls from 1 to 0 while it is open, and closing it gives 1 > 0.
  // It needs a check while the mill is open.
  s.HumanMillsSeen = s.HumanMills;
  s.ComputerMillsSeen = s.ComputerMills;
}

void CheckWin2(const BoardState& s, RulesPort& port) {
  if (!port.moveLimitOn()) return;
  // At 49 moves play goes on; at 50 the side with more pieces wins, and equal numbers are a draw.
  if (s.MoveCount < kMoveLimit) return;
  const int human = countPieces(s.Board, kHuman);
  const int computer = countPieces(s.Board, kComputer);
  port.stopClock();
  port.stopPromptTimer();
  port.showFinished();
  // The player's win by the limit does not set GameOver; the other two
  // outcomes set it themselves.
  if (human > computer) port.playerWins();
  else if (human < computer) port.computerWins();
  else port.draw();
}

bool CheckIfSomebodyWon(const BoardState& s, RulesPort& port) {
  // While pieces are still being placed, fewer than three on the board is normal and no loss.
  if (s.placingPhase()) return false;
  if (countPieces(s.Board, kComputer) < kJumpingPieces) {
    port.stopClock();
    port.showFinished();
    port.playerWins();
    return true;
  }
  if (countPieces(s.Board, kHuman) < kJumpingPieces) {
    port.stopClock();
    port.showFinished();
    port.computerWins();
  }
  return false;
}

}  // namespace quarn
