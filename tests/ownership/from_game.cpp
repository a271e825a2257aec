// Built by the ownership check (cmake/ownership.cmake), never linked: what
// the controller's code can reach of the game state. It reads the position
// and the computer's memory and changes them only by their owners' named
// steps; a write of either does not compile.
#include "game/game_controller.h"
#include "game/game_state.h"

namespace quarn {

int readsTheState(GameState& s) {
  s.SelectedPoint = kNoPoint;  // the player's input and the flow's flags are its own
  s.GameOver = 0;
  s.rules.countMove();  // a named step of the rules
  s.computer.forceJump();
  return s.pos().Board[0] + s.memory().ForcedJump;
}

// As the controller's own code holds it: the whole state, not const.
void writesTheState(GameState& s) {
#if defined(QUARN_WRITE_POSITION)
  s.pos().Board[3] = kComputer;
#elif defined(QUARN_WRITE_POSITION_FIELD)
  s.rules.s_.MoveCount = 0;
#elif defined(QUARN_WRITE_MEMORY)
  s.memory().ForcedJump = 1;
#elif defined(QUARN_WRITE_MEMORY_FIELD)
  s.computer.m_.HoldFlags.fill(0);
#endif
  (void)s;
}

}  // namespace quarn
