// The driver's wiring: the real game controller with recording ports,
// virtual time and an isolated settings store. The modal windows are handed
// to a ModalDriver: the script, the built-in player or the single turn.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <stdexcept>
#include <string>

#include "game/computer_strategy.h"
#include "game/game_controller.h"
#include "game/score_keeping.h"
#include "game/trace.h"
#include "game/virtual_time.h"
#include "sim/sim.h"

namespace quarn::sim {

// The program ended through its exit routine.
struct ProgramEnded {};
// The run ends here, with a window still open (end of the script, end of a turn).
struct RunEnded {};

// A bad argument or script line: exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The event printer and the recording ports are shared with the real
// program (game/trace.h).
using quarn::boardString;
using quarn::MoveRecorder;
using quarn::oneLine;
using quarn::Output;
using quarn::RecordingDesktop;
using quarn::RecordingScore;
using quarn::RecordingSettings;
using quarn::RecordingSound;
using quarn::RecordingView;

class ModalDriver {
 public:
  virtual ~ModalDriver() = default;
  virtual int yesNo(const std::string& question) = 0;  // 1 yes, 2 no
  virtual void message(const std::string& text) = 0;
  virtual void resultDialog() = 0;  // returns when "Continue" closes it
  // Returns when a game has been started from it; its close ends the program.
  virtual void startDialog() = 0;
};

class Harness;

// A position given on the command line (--board and the state options).
struct Position {
  std::string board;  // 24 characters '0', '1', '2'
  int humanPlaced = 9, computerPlaced = 9, moveCount = 0, giveUp = 0, trapWatch = 0, openingPlan = 0,
      randomStartPoint = 0;
  bool forcedJump = false;
};

// Sets the position on the state; the mill baselines are the complete mills
// on the board, so only a mill closed afterwards counts.
void applyPosition(GameState& s, const Position& pos);

// The recording view, which sets a waiting position once a game start has
// reset the game, before the first turn.
class SimView : public RecordingView {
 public:
  using RecordingView::RecordingView;
  std::function<void()> afterReset;  // runs once
  void keepBoardBackground() override {
    RecordingView::keepBoardBackground();
    if (afterReset) std::exchange(afterReset, nullptr)();
  }
};

class EndingProgram : public ProgramPort {
 public:
  void ExitProgram() override { throw ProgramEnded{}; }
};

class SimDialogs : public DialogPort {
 public:
  SimDialogs(Harness& h, Output& out) : h_(h), out_(out) {}
  void setDriver(ModalDriver* driver) { driver_ = driver; }
  int askYesNo(const std::string& question) override;
  void showMessage(const std::string& text) override;
  void setResultHeading(const std::string& text) override { heading_ = text; }
  void showEndOverlay(int overlayNext) override;
  void startDialog();

 private:
  Harness& h_;
  Output& out_;
  ModalDriver* driver_ = nullptr;
  std::string heading_;
};

class Harness {
 public:
  // out: where events go, or nullptr for none.
  Harness(const CommonOptions& options, std::ostream* out);

  GameController& game() { return game_; }
  GameState& state() { return game_.state(); }
  Output& output() { return out_; }
  VirtualTime& time() { return time_; }
  SimDialogs& dialogs() { return dialogs_; }
  RecordingScore& score() { return score_; }
  MoveRecorder& recorder() { return recorder_; }
  SettingsStore& settings() { return settings_; }
  RandomSource& random() { return random_; }
  DesktopPort& desktop() { return desktop_; }
  bool english() const { return game_.globals.LanguageEnglish == 1; }

  // The program's start-up: the window's game reset, the drag handles and,
  // through the overlay, the start dialog.
  void startUp();
  // The start dialog's "Spiel starten".
  void startGame(bool guest);
  // The next game start sets this position once it has reset the game. When
  // the player then begins, the prompt refresh is armed as after a computer
  // turn, so the prompt (or an end) fits the position.
  void setStartPosition(const Position& pos) { startPosition_ = pos; }
  void printBoard() { out_.board(game_.state().Board); }

 private:
  Output out_;
  std::unique_ptr<SettingsStore> store_;
  RecordingSettings settings_;
  VirtualTime time_;
  ScriptedRandom random_;
  SimView view_;
  std::optional<Position> startPosition_;
  SimDialogs dialogs_;
  RecordingSound sound_;
  SettingsScoreKeeping scoreKeeping_;
  RecordingScore score_;
  RecordingDesktop desktop_;
  EndingProgram program_;
  AiStrategy strategy_;
  MoveRecorder recorder_;
  GameController game_;
};

}  // namespace quarn::sim
