// Score keeping that keeps the profile file in step with the settings store:
// every counted result rewrites the file, so a program that is killed leaves
// file and store agreeing.
#pragma once

#include <functional>
#include <utility>

#include "game/ports.h"

namespace quarn {

class ProfileScoreKeeping : public ScorePort {
 public:
  // inner: the score keeping proper (SettingsScoreKeeping); rewriteProfile:
  // writes the profile file from the store (app: writeProfile).
  ProfileScoreKeeping(ScorePort& inner, std::function<void()> rewriteProfile)
      : inner_(inner), rewrite_(std::move(rewriteProfile)) {}
  void recordPlayerWin(bool guestRound) override;
  void ScoreComputerWin(bool guestRound) override;
  void ScoreDraw(bool guestRound) override;

 private:
  void counted(bool guestRound);

  ScorePort& inner_;
  std::function<void()> rewrite_;
};

}  // namespace quarn
