// The two weighted counters of won games, "wonY" (the player) and "wonC" (the
// computer), kept in the settings store, and the colour rule of "Winner
// begins". The profile file that mirrors them belongs to the application.
#pragma once

#include "game/ports.h"

namespace quarn {

// The weight of a result by level: 1 (easy), 1.5 (normal), 2 (difficult).
double levelWeight(int level);

class SettingsScoreKeeping : public ScorePort {
 public:
  explicit SettingsScoreKeeping(SettingsStore& settings) : settings_(settings) {}
  void recordPlayerWin(bool guestRound) override;
  void ScoreComputerWin(bool guestRound) override;
  void ScoreDraw(bool guestRound) override;

 private:
  void add(const Setting& score, double weight);
  void winnerBegins(int color);

  SettingsStore& settings_;
};

}  // namespace quarn
