// The watch and the recording of the trap memory; the pre-emption is a
// stage of the placing turn.
#include "ai/trap_memory.h"

#include "ai/computer_memory.h"
#include "ai/strategy.h"
#include "base/settings.h"

namespace quarn::ai {

std::string trapMemoryKey(const std::string& guestAdd) { return std::string(settings::kTrapMemory.key) + guestAdd; }

void WatchForTrap(ComputerMemory& s, const Position& pos) {
  if (s.TrapWatch > 0) return;
  // Every corner is looked at; the watch itself never places a piece.
  for (const Pattern& laid : kForkLaid)
    if (laid.matches(pos)) s.TrapWatch = 2;
}

int TrapRecording(ComputerMemory& s, const BoardArray& board) {
  const Position pos = Position::of(board);
  // Every test runs, even after a match; each match learns the lesson again.
  int learnt = 0;
  for (const Pattern& closed : kForkClosed) {
    if (closed.matches(pos)) {
      ++learnt;
      s.TrapWatch = 0;
    }
  }
  return learnt;
}

}  // namespace quarn::ai
