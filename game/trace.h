// The event lines of a game, one event a line: what the headless driver
// prints and what the real program writes to the file named by QUARN_TRACE.
// Both programs print through the same code: the game's events (moves,
// status, game starts, the modal windows) come to the TracePrinter, the
// game's observer; settings, sounds, results and the desktop are recorded by
// decorators around those ports (or stand alone where a port has nothing
// behind it):
//
//   place X / slide A B / jump A B / remove P        a computer action
//   human-place X / human-move A B / human-remove P  a player action
//   status TEXT            the status line changed
//   sound KIND N           a sound request (N: the number written, or -)
//   dialog KIND TEXT       a modal window opened (yesno, message, start, result)
//   open TARGET            a file or address handed to the desktop
//   setting Section/Key=Value   a write ("Section/Key deleted" for a delete)
//   end player|computer|draw
//   board B                the board after a turn, a command or an input
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "game/ports.h"
#include "base/settings.h"

namespace quarn {

// One event a line, flushed as it is written. A board line is left out when
// the line before it is the same board line, and from the end of a game to
// the start of the next one (the finished game's board stays on the window
// behind the dialogs).
class Output {
 public:
  explicit Output(std::ostream* os = nullptr, bool flushEachLine = false) : os_(os), flush_(flushEachLine) {}
  void setStream(std::ostream* os, bool flushEachLine) {
    os_ = os;
    flush_ = flushEachLine;
  }
  bool enabled() const { return os_ != nullptr; }
  void line(const std::string& text);
  void board(const BoardArray& board);
  void dialog(const std::string& kind, const std::string& text);
  void gameEnded() { betweenGames_ = true; }
  void gameStarted() { betweenGames_ = false; }

 private:
  std::ostream* os_;
  bool flush_;
  std::string last_;
  bool betweenGames_ = false;
};

// Texts of dialogs on one line: a line break (CR LF, CR or LF) becomes the
// two characters \n.
std::string oneLine(const std::string& text);
std::string boardString(const BoardArray& board);

class RecordingSettings : public SettingsStore {
 public:
  using SettingsStore::read, SettingsStore::write, SettingsStore::remove;
  RecordingSettings(SettingsStore& inner, Output& out) : inner_(inner), out_(out) {}
  std::optional<std::string> read(std::string_view section, std::string_view key) override {
    return inner_.read(section, key);
  }
  void write(std::string_view section, std::string_view key, std::string_view value) override;
  void remove(std::string_view section, std::string_view key) override;
  SettingsStore& inner() { return inner_; }

 private:
  SettingsStore& inner_;
  Output& out_;
};

// Without a sound port behind it, a sound player counts as available.
class RecordingSound : public SoundPort {
 public:
  explicit RecordingSound(Output& out, SoundPort* inner = nullptr) : out_(out), inner_(inner) {}
  bool playerAvailable() override { return inner_ ? inner_->playerAvailable() : true; }
  void played(SoundKind kind, int number) override;

 private:
  Output& out_;
  SoundPort* inner_;
};

// Prints the end of a game and counts the results before handing them on.
class RecordingScore : public ScorePort {
 public:
  RecordingScore(ScorePort& inner, Output& out) : inner_(inner), out_(out) {}
  void recordPlayerWin(bool guestRound) override;
  void ScoreComputerWin(bool guestRound) override;
  void ScoreDraw(bool guestRound) override;
  int player = 0, computer = 0, draws = 0;

 private:
  ScorePort& inner_;
  Output& out_;
};

class RecordingDesktop : public DesktopPort {
 public:
  explicit RecordingDesktop(Output& out, DesktopPort* inner = nullptr) : out_(out), inner_(inner) {}
  void open(const std::string& target) override;

 private:
  Output& out_;
  DesktopPort* inner_;
};

// The game's events: the moves of both sides, the status line when it
// changes, the modal windows as they open; the board after every computer
// turn and when a game start is done.
class TracePrinter : public GameObserver {
 public:
  TracePrinter(Output& out, std::function<const BoardArray&()> board) : out_(out), board_(std::move(board)) {}
  void moved(const MoveRecord& move) override;
  void computerTurnEnded() override { printBoard(); }
  void statusSet(const std::string& text) override;
  void gameStarting() override { out_.gameStarted(); }
  void gameStarted() override { printBoard(); }
  void dialogOpened(const std::string& kind, const std::string& text) override;
  void printBoard() {
    if (board_) out_.board(board_());
  }
  long long moves = 0;  // placements, slides and jumps of both sides

 private:
  Output& out_;
  std::function<const BoardArray&()> board_;
  std::string status_;
};

}  // namespace quarn
