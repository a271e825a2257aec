// The tests' way into the parts of the game state that only their owners
// change: a test sets up the position or the computer's memory it needs.
#pragma once

#include "game/game_controller.h"
#include "game/game_state.h"

namespace quarn {

struct StateTestAccess {
  static BoardState& of(Rules& r) { return r.s_; }
  static ai::ComputerMemory& of(ai::ComputerMind& m) { return m.m_; }
  static GameState& of(GameController& g) { return g.s_; }
};

inline GameState& stateOf(GameController& g) { return StateTestAccess::of(g); }
inline BoardState& posOf(GameState& s) { return StateTestAccess::of(s.rules); }
inline const BoardState& posOf(const GameState& s) { return s.pos(); }
inline ai::ComputerMemory& memoryOf(GameState& s) { return StateTestAccess::of(s.computer); }
inline const ai::ComputerMemory& memoryOf(const GameState& s) { return s.memory(); }

}  // namespace quarn
