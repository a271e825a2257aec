// Every game-state variable of the game window under its own name. One
// instance lives in the game controller; the rules, the strategies and the
// input handlers all read and write this one object.
#pragma once

#include <array>
#include <string>

#include "rules/board.h"

namespace quarn {

struct GameState {
  BoardArray Board{};
  PieceArray PieceImage{};
  int HumanPlaced = 0;
  int ComputerPlaced = 0;
  int SelectedPoint = kNoPoint;
  int RemovalPending = 0;
  int HumanMills = 0;
  int ComputerMills = 0;
  int HumanMillsSeen = 0;
  int ComputerMillsSeen = 0;
  int GiveUpCnt = 0;
  int MoveCount = 0;
  int ComputerBusy = 0;
  int GameOver = 0;
  int ClockMinutes = 0;
  int ClockSeconds = 0;
  int TrapWatch = 0;
  std::string GuestAdd;
  int RandomStartPoint = 0;
  int OpeningPlan = 0;
  int QuitEarly = 0;
  int WinShowing = 0;
  int AltDown = 0;
  int DragSource = kNone;
  int DragFromPoint = 0;
  int DropTarget = kNone;
  int StockRedrawn = 0;
  int AnimFromPoint = kNone;
  int MoveSearchBusy = 0;
  int ForcedJump = 0;
  std::array<int, 12> HoldFlags{};  // in the order of kHoldFlagPoints
  int p1_nein = kNoPoint;
  int p2_nein = kNoPoint;
  int p3_nein = kNoPoint;
  int BlockerPoint1 = kNoPoint;  // computer pieces that keep a player's mill shut
  int BlockerPoint2 = kNoPoint;
  double SoundStamp = kNone;  // seconds since midnight, or -99

  bool placingPhase() const { return HumanPlaced < kPiecesPerSide || ComputerPlaced < kPiecesPerSide; }
  int holdFlag(int point) const;
  void setHoldFlag(int point, int value);
};

}  // namespace quarn
