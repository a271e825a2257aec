#include "game/game_reset.h"

namespace quarn {

void Form_Load(GameState& s, RandomSource& rnd, int secondsDigit) {
  s.Board.fill(kEmpty);
  s.PieceImage.fill(0);
  s.SoundStamp = kNone;
  s.HumanPlaced = 0;
  s.ComputerPlaced = 0;
  s.SelectedPoint = kNoPoint;
  s.RemovalPending = 0;
  s.HumanMills = s.ComputerMills = 0;
  s.HumanMillsSeen = s.ComputerMillsSeen = 0;
  s.MoveSearchBusy = 0;
  s.ComputerBusy = 0;
  s.GameOver = 0;
  s.ClockMinutes = s.ClockSeconds = 0;
  s.MoveCount = 0;
  rnd.reseed(static_cast<std::uint64_t>(secondsDigit));
  s.RandomStartPoint = drawOf(rnd, kPoints);
  s.OpeningPlan = 0;
  // Left alone on purpose: TrapWatch (only ResetVars), GiveUpCnt
  // (ResetGiveUpCnt), ForcedJump, HoldFlags, the drag state.
}

void ResetVars(GameState& s) {
  s.HumanPlaced = 0;
  s.ComputerPlaced = 0;
  s.TrapWatch = 0;
}

void ResetGiveUpCnt(GameState& s) { s.GiveUpCnt = 0; }

void SetGuestAdd(GameState& s, int flag) { s.GuestAdd = flag == 1 ? "_g" : ""; }

void SetQuitEarly(GameState& s) { s.QuitEarly = 1; }

}  // namespace quarn
