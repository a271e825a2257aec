// The game reset run at every game start, and the small resets that the
// start dialog and the game start call.
#pragma once

#include "base/random.h"

namespace quarn {

struct GameState;

// Resets the game state for a new game. secondsDigit is the last digit of
// the current time of day's seconds; the generator is reseeded with it.
void Form_Load(GameState& s, RandomSource& rnd, int secondsDigit);

void ResetVars(GameState& s);       // placement counters and TrapWatch (design change)
void ResetGiveUpCnt(GameState& s);  // every game start
void SetGuestAdd(GameState& s, int flag);  // the guest's settings suffix: "_g" when flag is 1
void SetQuitEarly(GameState& s);           // the next rendering pass ends after the board

}  // namespace quarn
