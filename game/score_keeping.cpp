/*
 * Adds the level's weight to the win counters in the settings store, except in guest rounds, then
 * applies the colour rule to the result.
 */
#include "game/score_keeping.h"

#include "ai/levels.h"

namespace quarn {

double levelWeight(int level) { return ai::levelOf(level).scoreWeight; }

void SettingsScoreKeeping::add(const Setting& score, double weight) {
  writeNumber(settings_, score, readNumber(settings_, score) + weight);
}

void SettingsScoreKeeping::winnerBegins(int color) {
  // Any value but 1 leaves the stored colour alone.
  if (readInt(settings_, settings::kColorAuto) == 1) writeNumber(settings_, settings::kColor, color);
}

void SettingsScoreKeeping::recordPlayerWin(bool guestRound) {
  if (!guestRound) add(settings::kWonY, levelWeight(readInt(settings_, settings::kLevel)));
  winnerBegins(1);
}

void SettingsScoreKeeping::ScoreComputerWin(bool guestRound) {
  if (!guestRound) add(settings::kWonC, levelWeight(readInt(settings_, settings::kLevel)));
  winnerBegins(0);
}

void SettingsScoreKeeping::ScoreDraw(bool guestRound) {
  if (!guestRound) {
    // Both sides get the full weight: at 1.5, counters 4 and 2 become 5.5 and 3.5.
    const double w = levelWeight(readInt(settings_, settings::kLevel));
    add(settings::kWonY, w);
    add(settings::kWonC, w);
  }
  // Same colour as after a computer win, guest round or not.
  winnerBegins(0);
}

}  // namespace quarn
