#include "game/profile_scoring.h"

namespace quarn {

void ProfileScoreKeeping::counted(bool guestRound) {
  // A guest round changes no counter, so the file stays as it is.
  if (!guestRound && rewrite_) rewrite_();
}

void ProfileScoreKeeping::recordPlayerWin(bool guestRound) {
  inner_.recordPlayerWin(guestRound);
  counted(guestRound);
}

void ProfileScoreKeeping::ScoreComputerWin(bool guestRound) {
  inner_.ScoreComputerWin(guestRound);
  counted(guestRound);
}

void ProfileScoreKeeping::ScoreDraw(bool guestRound) {
  inner_.ScoreDraw(guestRound);
  counted(guestRound);
}

}  // namespace quarn
