// The driver's wiring: the real game controller with recording ports,
// virtual time and an isolated settings store. The modal windows are handed
// to a ModalDriver: the script, the built-in player or the single turn.
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "game/computer_strategy.h"
#include "game/game_controller.h"
#include "game/score_keeping.h"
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

// One event a line. A board line is left out when the line before it is the
// same board line, and from the end of a game to the start of the next one
// (the finished game's board stays on the window behind the dialogs).
class Output {
 public:
  explicit Output(std::ostream* os) : os_(os) {}
  bool enabled() const { return os_ != nullptr; }
  void line(const std::string& text);
  void board(const BoardArray& board);
  void gameEnded() { betweenGames_ = true; }
  void gameStarted() { betweenGames_ = false; }

 private:
  std::ostream* os_;
  std::string last_;
  bool betweenGames_ = false;
};

// Texts of dialogs on one line: a line break becomes the two characters \n.
std::string oneLine(const std::string& text);
std::string boardString(const BoardArray& board);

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

class RecordingSettings : public SettingsStore {
 public:
  RecordingSettings(SettingsStore& inner, Output& out) : inner_(inner), out_(out) {}
  std::optional<std::string> read(std::string_view section, std::string_view key) override {
    return inner_.read(section, key);
  }
  void write(std::string_view section, std::string_view key, std::string_view value) override;
  void remove(std::string_view section, std::string_view key) override;

 private:
  SettingsStore& inner_;
  Output& out_;
};

class RecordingView : public NullView {
 public:
  explicit RecordingView(Output& out) : out_(out) {}
  void setStatus(const std::string& text) override;

 private:
  Output& out_;
  std::string status_;
};

class RecordingSound : public SoundPort {
 public:
  explicit RecordingSound(Output& out) : out_(out) {}
  bool playerAvailable() override { return true; }
  void played(int kind, int number) override;

 private:
  Output& out_;
};

class RecordingScore : public ScorePort {
 public:
  RecordingScore(SettingsStore& settings, Output& out) : inner_(settings), out_(out) {}
  void recordPlayerWin(bool guestRound) override;
  void ScoreComputerWin(bool guestRound) override;
  void ScoreDraw(bool guestRound) override;
  int player = 0, computer = 0, draws = 0;

 private:
  SettingsScoreKeeping inner_;
  Output& out_;
};

class RecordingDesktop : public DesktopPort {
 public:
  explicit RecordingDesktop(Output& out) : out_(out) {}
  void open(const std::string& target) override { out_.line("open " + target); }

 private:
  Output& out_;
};

class EndingProgram : public ProgramPort {
 public:
  void ExitProgram() override { throw ProgramEnded{}; }
};

class MoveRecorder : public GameObserver {
 public:
  MoveRecorder(Harness& h, Output& out) : h_(h), out_(out) {}
  void moved(const MoveRecord& move) override;
  void computerTurnEnded() override;
  long long moves = 0;  // placements, slides and jumps of both sides

 private:
  Harness& h_;
  Output& out_;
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
  bool english() const { return game_.globals.LanguageEnglish == 1; }

  // The program's start-up: the window's game reset, the drag handles and,
  // through the overlay, the start dialog.
  void startUp();
  // The start dialog's "Spiel starten".
  void startGame(bool guest);
  void printBoard() { out_.board(game_.state().Board); }

 private:
  Output out_;
  std::unique_ptr<SettingsStore> store_;
  RecordingSettings settings_;
  VirtualTime time_;
  ScriptedRandom random_;
  RecordingView view_;
  SimDialogs dialogs_;
  RecordingSound sound_;
  RecordingScore score_;
  RecordingDesktop desktop_;
  EndingProgram program_;
  AiStrategy strategy_;
  MoveRecorder recorder_;
  GameController game_;
};

}  // namespace quarn::sim
