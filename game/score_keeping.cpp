#include "game/score_keeping.h"

namespace quarn {

double levelWeight(int level) {
  if (level == 1) return 1.0;
  if (level == 3) return 2.0;
  return 1.5;
}

void SettingsScoreKeeping::add(const char* key, double weight) {
  writeNumber(settings_, "Settings", key, readNumber(settings_, "Settings", key) + weight);
}

void SettingsScoreKeeping::winnerBegins(int color) {
  if (readInt(settings_, "Settings", "Color_auto") == 1) writeNumber(settings_, "Settings", "Color", color);
}

void SettingsScoreKeeping::recordPlayerWin(bool guestRound) {
  if (!guestRound) add("wonY", levelWeight(readInt(settings_, "Settings", "Level")));
  winnerBegins(1);
}

void SettingsScoreKeeping::ScoreComputerWin(bool guestRound) {
  if (!guestRound) add("wonC", levelWeight(readInt(settings_, "Settings", "Level")));
  winnerBegins(0);
}

void SettingsScoreKeeping::ScoreDraw(bool guestRound) {
  if (!guestRound) {
    const double w = levelWeight(readInt(settings_, "Settings", "Level"));
    add("wonY", w);
    add("wonC", w);
  }
  winnerBegins(0);
}

}  // namespace quarn
