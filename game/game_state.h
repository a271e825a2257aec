// The state of one game window, in four parts by owner:
//   the position and the rules' counters   Rules / BoardState   rules/
//   the computer's memory                   ComputerMind         ai/
//   the player's drag and selection         PlayerInput          game/
//   the flow's flags                        FlowFlags            game/
// One instance lives in the game controller. The first two change only by
// their owners' named steps; everyone reads them through const references.
#pragma once

#include <string>

#include "ai/computer_memory.h"
#include "rules/board_state.h"

namespace quarn {

// The player's drag and selection; written by the controller's input
// handlers (game/).
struct PlayerInput {
  int SelectedPoint = kNoPoint;
  int AltDown = 0;
  int DragSource = kNone;
  int DragFromPoint = 0;
  int DropTarget = kNone;
  int StockRedrawn = 0;
};

// The flow's flags; written by the controller (game/).
struct FlowFlags {
  int ComputerBusy = 0;
  int GameOver = 0;
  int ClockMinutes = 0;
  int ClockSeconds = 0;
  std::string GuestAdd;  // the guest's settings suffix: "_g" in guest games
  int QuitEarly = 0;     // the next rendering pass ends after the board
  int WinShowing = 0;
  int AnimFromPoint = kNone;
  int MoveSearchBusy = 0;
  double SoundStamp = kNone;  // seconds since midnight, or -99

  // A rendering pass has drawn the board (not skipped): the trail's start
  // point is drawn again from now on, and QuitEarly has done its work (a
  // frozen layout stops the pass before QuitEarly is looked at).
  void passDrawn(bool skipped, bool layoutFrozen) {
    if (skipped) return;
    AnimFromPoint = kNone;
    if (!layoutFrozen) QuitEarly = 0;
  }
};

struct GameState : PlayerInput, FlowFlags {
  Rules rules;
  ai::ComputerMind computer;

  const BoardState& pos() const { return rules.state(); }
  const ai::ComputerMemory& memory() const { return computer.memory(); }
  bool placingPhase() const { return pos().placingPhase(); }
};

}  // namespace quarn
