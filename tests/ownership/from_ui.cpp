// Built by the ownership check (cmake/ownership.cmake), never linked: what
// the window's code can reach of the game state. It draws from the whole
// state; a write of the memory, the flow's flags or the player's drag does
// not compile, even through the controller it forwards the input to.
#include "game/game_controller.h"
#include "game/game_state.h"
#include "ui/main_window.h"
#include "ui/render.h"

namespace quarn::ui {

int readsTheState(const GameState& s) { return s.pos().Board[0] + s.memory().TrapWatch + s.QuitEarly; }

void writesTheState(GameController& game) {
  const GameState& s = game.state();
#if defined(QUARN_WRITE_MEMORY)
  s.memory().TrapWatch = 0;
#elif defined(QUARN_WRITE_MEMORY_FIELD)
  s.computer.m_.ForcedJump = 0;
#elif defined(QUARN_WRITE_FLOW)
  s.QuitEarly = 0;
#elif defined(QUARN_WRITE_INPUT)
  s.SelectedPoint = 0;
#endif
  (void)s;
}

}  // namespace quarn::ui
