// The event lines of a game, one event a line: what the headless driver
// prints and what the real program writes to the file named by QUARN_TRACE.
// The recorders are decorators around the real ports (or stand alone where a
// port has nothing behind it), so both programs print through the same code:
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
  void dialog(const std::string& kind);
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

// Records the status line and hands every call on to the window (or to
// nothing when there is none).
class RecordingView : public ViewPort {
 public:
  explicit RecordingView(Output& out, ViewPort* inner = nullptr) : out_(out), inner_(inner ? *inner : none_) {}

  void setStatus(const std::string& text) override;
  void showComputerLabel(bool visible) override { inner_.showComputerLabel(visible); }
  void setClock(const std::string& text) override { inner_.setClock(text); }
  void inactiveSyms() override { inner_.inactiveSyms(); }
  void restoreActiveSyms() override { inner_.restoreActiveSyms(); }
  void setPointer(Pointer pointer) override { inner_.setPointer(pointer); }
  void refresh() override { inner_.refresh(); }
  void bringToFront() override { inner_.bringToFront(); }
  void drawPieces(const GameState& state) override { inner_.drawPieces(state); }
  void clearDrawings() override { inner_.clearDrawings(); }
  void drawDropRing(int point) override { inner_.drawDropRing(point); }
  void paintBackgroundOver(int point, int width, int height) override {
    inner_.paintBackgroundOver(point, width, height);
  }
  void DrawMovingLine(int from, int to) override { inner_.DrawMovingLine(from, to); }
  void refreshBoard() override { inner_.refreshBoard(); }
  void showPieceControl(PointValue side, int index, int point, int size) override {
    inner_.showPieceControl(side, index, point, size);
  }
  void movePieceControl(PointValue side, int index, int point) override { inner_.movePieceControl(side, index, point); }
  void hidePieceControl(PointValue side, int index) override { inner_.hidePieceControl(side, index); }
  void hideAllPieceControls() override { inner_.hideAllPieceControls(); }
  void drawHumanStock(int pieces, int emptySlot) override { inner_.drawHumanStock(pieces, emptySlot); }
  void drawComputerStock(int pieces) override { inner_.drawComputerStock(pieces); }
  void setStockWidth(int width) override { inner_.setStockWidth(width); }
  void hideStocks() override { inner_.hideStocks(); }
  void layoutStockHandles() override { inner_.layoutStockHandles(); }
  void hideStockHandle(int k) override { inner_.hideStockHandle(k); }
  void moveFloatingPiece(int x, int y) override { inner_.moveFloatingPiece(x, y); }
  void showFloatingPiece() override { inner_.showFloatingPiece(); }
  void hideFloatingPiece() override { inner_.hideFloatingPiece(); }
  void prepareBoard() override { inner_.prepareBoard(); }
  void layoutStockColumns() override { inner_.layoutStockColumns(); }
  void prepareDragPiece() override { inner_.prepareDragPiece(); }
  void drawFullStocks(bool firstStart) override { inner_.drawFullStocks(firstStart); }
  void enterGame() override { inner_.enterGame(); }
  void keepBoardBackground() override { inner_.keepBoardBackground(); }
  void refreshStocks() override { inner_.refreshStocks(); }
  void finishStart(bool firstStart) override { inner_.finishStart(firstStart); }

 private:
  Output& out_;
  NullView none_;
  ViewPort& inner_;
  std::string status_;
};

// Without a sound port behind it, a sound player counts as available.
class RecordingSound : public SoundPort {
 public:
  explicit RecordingSound(Output& out, SoundPort* inner = nullptr) : out_(out), inner_(inner) {}
  bool playerAvailable() override { return inner_ ? inner_->playerAvailable() : true; }
  void played(int kind, int number) override;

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

// The moves of both sides; the board after every computer turn.
class MoveRecorder : public GameObserver {
 public:
  MoveRecorder(Output& out, std::function<const BoardArray&()> board) : out_(out), board_(std::move(board)) {}
  void moved(const MoveRecord& move) override;
  void computerTurnEnded() override;
  long long moves = 0;  // placements, slides and jumps of both sides

 private:
  Output& out_;
  std::function<const BoardArray&()> board_;
};

// The yes/no and message dialogs as they open, and the board when they have
// been answered. The end overlay prints nothing itself: the windows it opens
// do.
class RecordingDialogs : public DialogPort {
 public:
  RecordingDialogs(DialogPort& inner, Output& out, std::function<const BoardArray&()> board)
      : inner_(inner), out_(out), board_(std::move(board)) {}
  int askYesNo(const std::string& question) override;
  void showMessage(const std::string& text) override;
  void setResultHeading(const std::string& text) override { inner_.setResultHeading(text); }
  void showEndOverlay(int overlayNext) override { inner_.showEndOverlay(overlayNext); }

 private:
  DialogPort& inner_;
  Output& out_;
  std::function<const BoardArray&()> board_;
};

}  // namespace quarn
