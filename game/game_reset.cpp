#include "game/game_reset.h"

#include "game/game_state.h"

namespace quarn {

void Form_Load(GameState& s, RandomSource& rnd, int secondsDigit) {
  s.rules.newGame();
  s.SoundStamp = kNone;
  s.SelectedPoint = kNoPoint;
  s.MoveSearchBusy = 0;
  s.ComputerBusy = 0;
  s.GameOver = 0;
  s.ClockMinutes = s.ClockSeconds = 0;
  rnd.reseed(static_cast<std::uint64_t>(secondsDigit));
  s.computer.newGame(rnd);
  // Left alone on purpose: TrapWatch (only ResetVars), GiveUpCnt
  // (ResetGiveUpCnt), ForcedJump, HoldFlags, the drag state.
}

void ResetVars(GameState& s) {
  s.rules.resetPlaced();
  s.computer.forgetTrapWatch();
}

void ResetGiveUpCnt(GameState& s) { s.rules.resetGiveUpCount(); }

void SetGuestAdd(GameState& s, int flag) { s.GuestAdd = flag == 1 ? "_g" : ""; }

void SetQuitEarly(GameState& s) { s.QuitEarly = 1; }

}  // namespace quarn
