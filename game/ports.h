// The ports through which the game controller reaches everything outside the
// game: the window and its controls, time and timers, the modal dialogs,
// sounds, score keeping, the desktop and the end of the program. The Qt side
// implements them for the real window; tests and the headless driver use
// fakes and virtual time. Every port is small and knows nothing of the rules.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/random.h"
#include "base/settings.h"
#include "rules/board.h"

namespace quarn {

struct GameState;
namespace ai {
class Strategy;
}
using ComputerStrategy = ai::Strategy;

// ---- Input vocabulary -----------------------------------------------------------

enum class MouseButton { Left, Right, Middle };
enum class Key { Alt, F4, Escape, End, F1, Enter, Y, N, J, Other };
enum class Pointer { Normal, Busy };

// ---- Timers ---------------------------------------------------------------------

// The timers of the game window that carry the game flow.
enum class TimerId : int { Timer1, Timer3, Timer4, Timer5, Timer9, Timer10, Timer13 };
inline constexpr int kTimerCount = 7;

struct TimerSpec {
  TimerId id;
  int intervalMs;
  bool periodic;     // one-shot timers switch themselves off at the start of their tick
  const char* name;  // the game's own name of the timer
  const char* role;  // what its tick does
};

inline constexpr std::array<TimerSpec, kTimerCount> kTimerSpecs{{
    {TimerId::Timer1, 1, false, "Timer1", "lays out the stock drag handles"},
    {TimerId::Timer3, 1000, true, "Timer3", "the game clock"},
    {TimerId::Timer4, 300, false, "Timer4", "end check and the player's prompt"},
    {TimerId::Timer5, 1250, false, "Timer5", "clears the move trail"},
    {TimerId::Timer9, 100, false, "Timer9", "input unlock after a game start"},
    {TimerId::Timer10, 5000, false, "Timer10", "Alt key timeout"},
    {TimerId::Timer13, 100, true, "Timer13", "drop target of a dragged board piece"},
}};

inline constexpr const TimerSpec& timerSpec(TimerId id) { return kTimerSpecs[static_cast<int>(id)]; }

// Switching a timer on that already runs keeps its phase; restarting it means
// switching it off and on again.
class TimerPort {
 public:
  virtual ~TimerPort() = default;
  virtual void start(TimerId id) = 0;
  virtual void stop(TimerId id) = 0;
  virtual bool isActive(TimerId id) const = 0;
};

// Where the timers deliver their ticks: the game controller.
class TimerSink {
 public:
  virtual ~TimerSink() = default;
  virtual void onTimer(TimerId id) = 0;
};

// The time of day and the waits of the game.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Seconds since midnight, with fraction.
  virtual double secondsSinceMidnight() = 0;
  // A clock that never jumps back, in milliseconds; waits are measured on it
  // so that a pause spanning midnight still ends after its length.
  virtual std::int64_t monotonicMs() = 0;
  // A pause during which no window event and no timer is handled; the window
  // keeps showing what was drawn before.
  virtual void wait(int ms) = 0;
  // A pause that lets queued window events and timer ticks run.
  virtual void waitProcessingEvents(int ms) = 0;
  // A pause of a game sequence as a step: `over` is called once ms have
  // passed. By default the pause is made here (wait or waitProcessingEvents)
  // and `over` called at once. A window may return at once instead and call
  // `over` from its event loop; the game then holds back the input and the
  // ticks that arrive during a pause without events and delivers them after
  // the sequence.
  virtual void pause(int ms, bool processEvents, std::function<void()> over) {
    if (processEvents)
      waitProcessingEvents(ms);
    else
      wait(ms);
    over();
  }
};

// ---- The window -------------------------------------------------------------------

// Status bar, labels, pointer and the window as a whole.
class StatusView {
 public:
  virtual ~StatusView() = default;
  virtual void setStatus(const std::string& text) = 0;  // Label3
  virtual void showComputerLabel(bool visible) = 0;     // Label4, "Der Computer ist am Zug."
  virtual void setClock(const std::string& text) = 0;   // Label2
  virtual void inactiveSyms() = 0;                      // dim the bar texts before a question
  virtual void restoreActiveSyms() = 0;                 // undo the dimming when it is in effect
  virtual void setPointer(Pointer pointer) = 0;
  virtual void refresh() = 0;                           // repaint the window now
  virtual void bringToFront() = 0;
};

// The board box Picture1.
class BoardView {
 public:
  virtual ~BoardView() = default;
  // UpdateBoard: draw the pieces of the state from the piece cache, leaving
  // out AnimFromPoint (the controller resets it afterwards).
  virtual void drawPieces(const GameState& state) = 0;
  // Repaint the board box from the window's background picture: clears the
  // drop ring, the move trail and lifted pieces.
  virtual void clearDrawings() = 0;
  virtual void drawDropRing(int point) = 0;
  // Paint the background picture over width x height pixels at the point's cell.
  virtual void paintBackgroundOver(int point, int width, int height) = 0;
  virtual void DrawMovingLine(int from, int to) = 0;  // the move trail
  virtual void refreshBoard() = 0;
};

// Piece controls, stock columns, drag handles and the floating drag piece.
class PieceView {
 public:
  virtual ~PieceView() = default;
  // The piece control Schwarz(index) (side 1) or Weiss(index) (side 2): shown
  // at the cell of point with a square size in pixels (0: the control keeps
  // its own size).
  virtual void showPieceControl(PointValue side, int index, int point, int size) = 0;
  virtual void movePieceControl(PointValue side, int index, int point) = 0;
  virtual void hidePieceControl(PointValue side, int index) = 0;
  virtual void hideAllPieceControls() = 0;  // hidden and moved to (0, 0)
  // The player's stock column with `pieces` pieces; emptySlot (or -1) is left out.
  virtual void drawHumanStock(int pieces, int emptySlot) = 0;
  virtual void drawComputerStock(int pieces) = 0;
  virtual void setStockWidth(int width) = 0;  // both columns
  virtual void hideStocks() = 0;
  virtual void layoutStockHandles() = 0;      // handle k at (7, 12 + 50 k), visible
  virtual void hideStockHandle(int k) = 0;
  // Picture8, top-left corner in window coordinates.
  virtual void moveFloatingPiece(int x, int y) = 0;
  virtual void showFloatingPiece() = 0;
  virtual void hideFloatingPiece() = 0;
};

// The picture side of a game start.
class StartView {
 public:
  virtual ~StartView() = default;
  // Run a pending rendering pass at once and build the per-point piece cache.
  virtual void prepareBoard() = 0;
  // Both stock columns 55 pixels wide in their places, shown.
  virtual void layoutStockColumns() = 0;
  // The picture of the floating drag piece for the design and colour.
  virtual void prepareDragPiece() = 0;
  // Both stocks in full; on the first start only when the colour differs
  // from the one they were drawn in.
  virtual void drawFullStocks(bool firstStart) = 0;
  // Hide the start dialog and the overlay; bar text colours for the design.
  virtual void enterGame() = 0;
  virtual void keepBoardBackground() = 0;
  virtual void refreshStocks() = 0;
  // The last layout steps of a start that is not the program's first.
  virtual void finishStart(bool firstStart) = 0;
};

class ViewPort : public StatusView, public BoardView, public PieceView, public StartView {};

// A view that draws nothing: the base of fakes and of the headless driver.
class NullView : public ViewPort {
 public:
  void setStatus(const std::string&) override {}
  void showComputerLabel(bool) override {}
  void setClock(const std::string&) override {}
  void inactiveSyms() override {}
  void restoreActiveSyms() override {}
  void setPointer(Pointer) override {}
  void refresh() override {}
  void bringToFront() override {}
  void drawPieces(const GameState&) override {}
  void clearDrawings() override {}
  void drawDropRing(int) override {}
  void paintBackgroundOver(int, int, int) override {}
  void DrawMovingLine(int, int) override {}
  void refreshBoard() override {}
  void showPieceControl(PointValue, int, int, int) override {}
  void movePieceControl(PointValue, int, int) override {}
  void hidePieceControl(PointValue, int) override {}
  void hideAllPieceControls() override {}
  void drawHumanStock(int, int) override {}
  void drawComputerStock(int) override {}
  void setStockWidth(int) override {}
  void hideStocks() override {}
  void layoutStockHandles() override {}
  void hideStockHandle(int) override {}
  void moveFloatingPiece(int, int) override {}
  void showFloatingPiece() override {}
  void hideFloatingPiece() override {}
  void prepareBoard() override {}
  void layoutStockColumns() override {}
  void prepareDragPiece() override {}
  void drawFullStocks(bool) override {}
  void enterGame() override {}
  void keepBoardBackground() override {}
  void refreshStocks() override {}
  void finishStart(bool) override {}
};

// ---- Modal windows ------------------------------------------------------------------

// The yes/no dialog's answer, as DialogAnswer keeps it (None: not asked yet).
enum class Answer { None = 0, Yes = 1, No = 2 };
// The edition the program runs in: its texts, keys and manual.
enum class Edition { German, English };
// The window the end overlay leads to (OverlayNext).
enum class OverlayTarget { StartDialog = 2, ResultDialog = 7 };

class DialogPort {
 public:
  virtual ~DialogPort() = default;
  // The yes/no dialog, modal. Returns the answer: yes, or no (also for any
  // other way of closing it); the caller keeps it in DialogAnswer.
  virtual Answer askYesNo(const std::string& question) = 0;
  // The message dialog with only its "Ok" button, modal.
  virtual void showMessage(const std::string& text) = 0;
  // The same two dialogs as steps of a game sequence: `answered` is called
  // when the dialog has closed. By default the modal call above is made and
  // `answered` called at once; a window may return at once instead and call
  // it from its event loop (the dialog keeps the main window's input out).
  virtual void askYesNoThen(const std::string& question, std::function<void(Answer)> answered) {
    answered(askYesNo(question));
  }
  virtual void showMessageThen(const std::string& text, std::function<void()> closed) {
    showMessage(text);
    closed();
  }
  // The heading of the result dialog.
  virtual void setResultHeading(const std::string& text) = 0;
  // The end-overlay sequence: overlay colour, initForm, the overlay modal. It
  // opens the result dialog or the start dialog and returns when the
  // overlay has closed; a new game may have started from inside it.
  virtual void showEndOverlay(OverlayTarget overlayNext) = 0;
  // The same as a step of a game sequence: `closed` is called when the
  // overlay has been taken away. By default the modal call above is made and
  // `closed` called at once; a window may return at once instead and call it
  // from its event loop, so that a game started from the start dialog does
  // not start inside the finished game's call.
  virtual void showEndOverlayThen(OverlayTarget overlayNext, std::function<void()> closed) {
    showEndOverlay(overlayNext);
    closed();
  }
};

// ---- Sound, score keeping, desktop, program ------------------------------------------

// What a sound tells the player; its number in the trace is the value.
enum class SoundKind {
  Placed = 0,             // a piece is placed
  Moved = 1,              // a piece slides or jumps
  Removed = 2,            // a piece is removed after a mill
  GameStarted = 3,
  ComputerWon = 4,
  PlayerWon = 5,
  PlayerGaveUp = 6,       // played for ComputerWon right after the player gave up or abandoned
  DroppedOnOccupied = 7,  // a stock piece was dropped on an occupied point
};

class SoundPort {
 public:
  virtual ~SoundPort() = default;
  virtual bool playerAvailable() = 0;  // SoundPlayerAvailable
  // One sound request: the kind played (after the give-up substitution) and
  // the number written to "Temporary" "Sound", or 0 when nothing was written
  // (dropped by the stamp, sound switched off, no player). The port starts
  // the sound player when a number was written.
  virtual void played(SoundKind kind, int number) = 0;
};

class ScorePort {
 public:
  virtual ~ScorePort() = default;
  // The records of a finished game; a guest round is not counted but still
  // reassigns the colour under "Winner begins".
  virtual void recordPlayerWin(bool guestRound) = 0;
  virtual void ScoreComputerWin(bool guestRound) = 0;
  virtual void ScoreDraw(bool guestRound) = 0;
};

class DesktopPort {
 public:
  virtual ~DesktopPort() = default;
  // Hand a file path or web address to the desktop; nothing is waited for.
  virtual void open(const std::string& target) = 0;
};

class ProgramPort {
 public:
  virtual ~ProgramPort() = default;
  // The exit routine: saves the profile and ends the program. Nothing of the
  // game runs after it.
  virtual void ExitProgram() = 0;
};

// ---- Observation ------------------------------------------------------------------------

// What a game's moves were, for the headless driver and for tests.
enum class MoveKind { Place, Slide, Jump, Remove, HumanPlace, HumanMove, HumanRemove };
struct MoveRecord {
  MoveKind kind;
  int from;  // the point (place, remove) or the origin
  int to;    // the destination of a move, else kNoPoint
};

// What happens in the game and between games, as it happens: the trace
// printer (game/trace.h) of both programs is one.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  virtual void moved(const MoveRecord& move) = 0;
  virtual void computerTurnEnded() = 0;
  // The status line was set (also to the text it already shows).
  virtual void statusSet(const std::string& /*text*/) {}
  // A game start begins (the finished game's board is left behind), and it
  // is done (the new game's first turn has been taken).
  virtual void gameStarting() {}
  virtual void gameStarted() {}
  // A modal window opens: yesno, message, result or start, with its text.
  virtual void dialogOpened(const std::string& /*kind*/, const std::string& /*text*/) {}
};

// ---- All of them ------------------------------------------------------------------------

struct Ports {
  ViewPort& view;
  TimeSource& time;
  TimerPort& timers;
  RandomSource& random;
  SettingsStore& settings;
  DialogPort& dialogs;
  SoundPort& sound;
  ScorePort& score;
  DesktopPort& desktop;
  ProgramPort& program;
  ComputerStrategy& strategy;
  GameObserver* observer = nullptr;
};

}  // namespace quarn
