#include "rules/rules.h"

#include <algorithm>

namespace quarn {

int countPieces(const BoardArray& board, PointValue side) {
  return static_cast<int>(std::count(board.begin(), board.end(), side));
}

int GameState::holdFlag(int point) const {
  for (std::size_t i = 0; i < kHoldFlagPoints.size(); ++i)
    if (kHoldFlagPoints[i] == point) return HoldFlags[i];
  return 0;
}

void GameState::setHoldFlag(int point, int value) {
  for (std::size_t i = 0; i < kHoldFlagPoints.size(); ++i)
    if (kHoldFlagPoints[i] == point) HoldFlags[i] = value;
}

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

bool mayRemove(const BoardArray& board, int point, PointValue side) {
  if (!isPoint(point) || board[point] != side) return false;
  return !hasFreePiece(board, side) || !inCompleteMill(board, point, side);
}

int countMills(const BoardArray& board, PointValue side) {
  int n = 0;
  for (const Mill& m : kMillTable)
    if (board[m[0]] == side && board[m[1]] == side && board[m[2]] == side) ++n;
  return n;
}

void CheckWin(GameState& s, RulesPort& port) {
  if (s.TrapWatch > 0) {
    --s.TrapWatch;
    port.trapRecording();
  }
  s.HumanMills = countMills(s.Board, kHuman);
  s.ComputerMills = countMills(s.Board, kComputer);
  // Any complete mill on the board, however old, restarts the give-up count.
  if (s.HumanMills + s.ComputerMills > 0) s.GiveUpCnt = 0;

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
  s.HumanMillsSeen = s.HumanMills;
  s.ComputerMillsSeen = s.ComputerMills;
}

void CheckWin2(GameState& s, RulesPort& port) {
  if (!port.moveLimitOn()) return;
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

void CheckIfSomebodyWon(GameState& s, RulesPort& port) {
  if (s.placingPhase()) return;
  if (countPieces(s.Board, kComputer) < kJumpingPieces) {
    port.stopClock();
    port.showFinished();
    // Over from here; a game started from the win's overlay begins afresh.
    s.GameOver = 1;
    port.playerWins();
  } else if (countPieces(s.Board, kHuman) < kJumpingPieces) {
    port.stopClock();
    port.showFinished();
    port.computerWins();
  }
}

}  // namespace quarn
