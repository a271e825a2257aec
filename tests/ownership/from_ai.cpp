// Built by the ownership check (cmake/ownership.cmake), never linked: what
// the computer's code can reach of the position. It reads it; a write does
// not compile.
#include "ai/computer_memory.h"
#include "ai/strategy.h"
#include "rules/board_state.h"

namespace quarn::ai {

int readsThePosition(const Rules& rules, ComputerMemory& memory) {
  memory.OpeningPlan = 1;  // its own memory
  return rules.state().Board[0] + rules.state().MoveCount;
}

void writesThePosition(Rules& rules) {
#if defined(QUARN_WRITE_POSITION)
  rules.state().Board[0] = kHuman;
#elif defined(QUARN_WRITE_POSITION_FIELD)
  rules.s_.MoveCount = 0;
#endif
  (void)rules;
}

}  // namespace quarn::ai
