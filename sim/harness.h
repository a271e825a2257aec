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
#include "game/dialog_flow.h"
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
using quarn::oneLine;
using quarn::Output;
using quarn::RecordingDesktop;
using quarn::RecordingScore;
using quarn::RecordingSettings;
using quarn::RecordingSound;
using quarn::TracePrinter;

class ModalDriver {
 public:
  virtual ~ModalDriver() = default;
  virtual Answer yesNo(const std::string& question) = 0;  // Yes or No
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
void applyPosition(GameController& game, const Position& pos);

// The view, which draws nothing and sets a waiting position once a game
// start has reset the game, before the first turn.
class SimView : public NullView {
 public:
  std::function<void()> afterReset;  // runs once
  void keepBoardBackground() override {
    if (afterReset) std::exchange(afterReset, nullptr)();
  }
};

class EndingProgram : public ProgramPort {
 public:
  void ExitProgram() override { throw ProgramEnded{}; }
};

// The windows of the between-games flow, answered by a ModalDriver. The
// overlay's own timer lets its virtual time pass.
class SimWindows : public DialogWindows {
 public:
  explicit SimWindows(VirtualTime& time) : time_(time) {}
  void setDriver(ModalDriver* driver) { driver_ = driver; }
  void dim() override { time_.advance(DialogFlow::kOverlayTimerMs); }
  void undim() override {}
  Answer yesNo(const std::string& question) override { return driver_ ? driver_->yesNo(question) : Answer::No; }
  void message(const std::string& text) override {
    if (driver_) driver_->message(text);
  }
  void result(const std::string&, int) override {
    if (driver_) driver_->resultDialog();
  }
  void start() override {
    if (driver_) driver_->startDialog();
  }
  bool screenChanged() override { return false; }
  void prepareRestart() override {}
  bool programEnded() override { return false; }

 private:
  VirtualTime& time_;
  ModalDriver* driver_ = nullptr;
};

class Harness {
 public:
  // out: where events go, or nullptr for none.
  Harness(const CommonOptions& options, std::ostream* out);

  GameController& game() { return game_; }
  const GameState& state() const { return game_.state(); }
  Output& output() { return out_; }
  VirtualTime& time() { return time_; }
  SimWindows& dialogs() { return windows_; }
  DialogFlow& flow() { return flow_; }
  RecordingScore& score() { return score_; }
  TracePrinter& recorder() { return printer_; }
  SettingsStore& settings() { return settings_; }
  RandomSource& random() { return random_; }
  DesktopPort& desktop() { return desktop_; }
  bool english() const { return game_.globals.english(); }

  // The program's start-up: the window's game reset, the drag handles and,
  // through the overlay, the start dialog.
  void startUp();
  // The start dialog's "Spiel starten" (with the position of setStartPosition).
  void startGame(bool guest);
  // The next game start sets this position once it has reset the game. When
  // the player then begins, the prompt refresh is armed as after a computer
  // turn, so the prompt (or an end) fits the position.
  void setStartPosition(const Position& pos) { startPosition_ = pos; }
  void printBoard() { printer_.printBoard(); }

 private:
  Output out_;
  std::unique_ptr<SettingsStore> store_;
  RecordingSettings settings_;
  VirtualTime time_;
  ScriptedRandom random_;
  SimView view_;
  std::optional<Position> startPosition_;
  SimWindows windows_;
  RecordingSound sound_;
  SettingsScoreKeeping scoreKeeping_;
  RecordingScore score_;
  RecordingDesktop desktop_;
  EndingProgram program_;
  AiStrategy strategy_;
  TracePrinter printer_;
  DialogFlow flow_;
  GameController game_;
};

}  // namespace quarn::sim
