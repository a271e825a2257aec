// The game controller: owns the game state and runs the game flow. It starts
// games, takes the player's mouse and keyboard input, runs the computer's
// turn and carries out its moves, writes the prompts, keeps the clock, asks
// the player's questions and runs the ends of a game. Everything outside the
// game is reached through the ports.
//
// There is no game loop. A handler runs its steps as a sequence (game/task.h):
// a completed player turn goes on with the computer's whole turn, whose pauses
// are steps the time source ends; 300 ms after the turn Timer4 writes the next
// prompt. An end of game awaits its overlay, and a new game may start from
// the start dialog meanwhile: the new game's start ends every sequence of the
// finished one at its next step (a pause's or a dialog's end), so a finished
// game never acts on the one that followed it. The program's end does the same
// (dropSequences, from GameApp::ExitProgram).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/computer_strategy.h"
#include "game/ports.h"
#include "game/task.h"
#include "game/texts.h"
#include "rules/rules.h"

namespace quarn {

class Rules;
namespace ai {
class ComputerMind;
}

// Values that belong to the whole program rather than to one game.
struct ProgramValues {
  Edition edition = Edition::English;
  bool english() const { return edition == Edition::English; }
  Answer DialogAnswer = Answer::None;
  OverlayTarget OverlayNext = OverlayTarget::StartDialog;
  int GuestRound = 0;
  int InputLock = 1;  // no input reaches the board until the first game start releases it
  int FirstStart = 1;
  std::string AppFolder;  // ends with a separator, or empty
};

class GameController : public TimerSink, private RulesPort {
 public:
  explicit GameController(const Ports& ports);
  ~GameController() override;
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // The state is the controller's to change; the window and the tools read it.
  const GameState& state() const { return s_; }
  // A rendering pass used up the trail's marks (FlowFlags::passDrawn).
  void passDrawn(bool skipped, bool frozen);
  // A position to play on (a script's start position): the rules and the
  // computer's mind set themselves up through their own steps.
  void setUpPosition(const std::function<void(Rules&, ai::ComputerMind&)>& setUp);
  ProgramValues globals;

  const std::string& status() const { return Label3_; }  // the status line
  // The status line shows the computer's turn, in the current language or in
  // either: a flag that the line's one setter keeps with the text it writes,
  // so that the input's guards do not hang on a text's wording.
  bool showsComputerTurn() const;
  bool showsAnyComputerTurn() const;
  const std::string& clock() const { return Label2_; }   // the game clock

  // ---- Start ---------------------------------------------------------------
  // The game reset when the window is loaded.
  void LoadWindow();
  // The start dialog's "Spiel starten": left button only. guestTicked is the
  // dialog's guest box; the dialog unticks it and closes itself afterwards,
  // in `started`, which follows when the game's start with its first turn is
  // over (within this call when nothing in it waits) and before the input
  // and ticks held meanwhile come.
  void Start(MouseButton button, bool guestTicked, std::function<void()> started = {});
  // Lays out the player's nine drag handles (Timer1's routine).
  void Timer1Routine();

  // ---- Player input ----------------------------------------------------------
  // The board-point handler: a press on point p (Image1), and every drop.
  void ImageMouseDown(int p, MouseButton button);
  // The drag of a board piece: moves and the release of the point where the
  // button went down; x, y relative to that point's cell.
  void ImageMouseMove(int p, int x, int y, bool leftHeld);
  void ImageMouseUp(int p, MouseButton button);
  // The stock drag: handle k of Schwarz2, x, y relative to the handle.
  void StockMouseDown(int k, MouseButton button);
  void StockMouseMove(int k, int x, int y, bool leftHeld);
  void StockMouseUp(int k, MouseButton button);
  // The click targets over the pieces.
  void SchwarzMouseDown(int k, MouseButton button);
  void WeissClick(int k);
  void KeyDown(Key key);
  void KeyUp(Key key);
  // Any request to close the game window. It is always refused; the program
  // ends only through ExitProgram.
  void QueryUnload();

  // ---- Timers ----------------------------------------------------------------
  void onTimer(TimerId id) override;

  // ---- Computer ----------------------------------------------------------------
  // The computer's turn, placing or moving, with its move and any removal.
  void ComputerZug();

  // ---- Presentation ------------------------------------------------------------
  // Draws the pieces and requests a sound of the given kind (0..7).
  void PlaySound(SoundKind kind);
  void UpdateBoard();  // draws the pieces as the board holds them

  // The point a piece control stands on, or -1 (hidden or never placed).
  int controlPoint(PointValue side, int index) const;
  bool stockHandleVisible(int k) const { return k >= 0 && k < kPiecesPerSide && handleVisible_[k]; }

  // ---- Sequences -----------------------------------------------------------------
  // A sequence of the game (a move with the computer's answer, a tick, a key,
  // a game start) is under way: it has begun and not yet ended.
  bool busy() const { return !running_.empty(); }
  // The games started so far.
  unsigned gamesStarted() const { return gamesStarted_; }
  // Input and timer ticks are being held back: the sequence under way waits
  // in a pause that takes no input.
  bool holding() const;
  // Called with true after a held input or tick has been delivered, and with
  // false when the last sequence under way has ended.
  void setAfterHeld(std::function<void(bool delivered)> afterHeld) { afterHeld_ = std::move(afterHeld); }
  // The program ends: no sequence goes on, nothing held is delivered.
  void dropSequences();

 private:
  // How the sequence under way waits.
  enum class Wait { None, Blocking, Events, Dialog };
  struct Sequence {
    Task<> task;
    Wait wait = Wait::None;
    bool ended = false;
    bool superseded = false;  // a new game began, or the program ended
    std::function<void()> then;  // what follows its end, before anything held
  };
  // An input or a tick that waits for delivery.
  struct Held {
    std::function<void()> deliver;
    int timer = -1;           // a tick: the timer's index
    unsigned timerStops = 0;  // the timer's stops when the tick fell due
  };
  // The end of an outer sequence's pause, which waits until it is innermost again.
  struct HeldResume {
    const Sequence* owner;
    std::function<void()> resume;
  };
  // Runs a sequence; it goes on by itself after its pauses and dialogs.
  // `then` follows its end, before what was held during it is delivered.
  void run(Task<> task, std::function<void()> then = {});
  bool superseded() const;  // of the sequence under way
  void checkpoint() const;  // ends the sequence under way when it is superseded
  void supersede();
  void sequenceEnded(Sequence* seq);
  // An input from outside: now, or held while a pause takes no input.
  void enter(std::function<void()> input);
  void enterTick(TimerId id);
  void releaseHeld();
  // A dialog opens: held ticks come now, as a dialog's own event loop lets
  // them run; held mouse input and keys went to the dialog, which keeps
  // them from the board, so they are dropped.
  void releaseHeldForDialog();
  Sequence* current() const { return running_.empty() ? nullptr : running_.back().get(); }
  // A pause of the sequence: Blocking takes no input and no tick (they are
  // held and come afterwards), Events lets them run meanwhile.
  Task<> pause(int ms, Wait kind = Wait::Blocking);
  Task<> waitSince(std::int64_t t0, int ms);
  // A dialog's step; when a new game began while it was open, the sequence
  // ends here (unless the caller asks to decide that itself).
  Task<Answer> askYesNo(const std::string& question, bool endIfSuperseded = true);
  Task<> showMessage(const std::string& text);
  // The rules' checks; an outcome or a removal they start runs after them.
  Task<> checkWin();
  Task<> checkWin2();
  Task<> checkIfSomebodyWon();
  Task<> takePending() { return std::exchange(pending_, Task<>{}); }
  // Waits in the sequence under way until `begin`'s callback comes: at once,
  // or later from the event loop (held while an inner sequence is under way).
  template <class T>
  Task<T> step(Wait kind, std::function<void(std::function<void(T)>)> begin);
  void timerStop(TimerId id);

  // The steps of the public handlers.
  Task<> startGame(MouseButton button, bool guestTicked);
  Task<> imageMouseDown(int p, MouseButton button);
  void imageMouseMove(int p, int x, int y, bool leftHeld);
  Task<> imageMouseUp(int p, MouseButton button);
  void stockMouseMove(int k, int x, int y, bool leftHeld);
  Task<> stockMouseUp(int k, MouseButton button);
  Task<> keyDown(Key key);
  Task<> queryUnload();
  Task<> timerTick(TimerId id);
  Task<> computerZug();

  // RulesPort: what the mill check and the end checks hand back.
  void trapRecording() override;
  void humanMustRemove() override;
  void computerRemoves() override;
  bool moveLimitOn() override;
  void stopClock() override;
  void stopPromptTimer() override;
  void showFinished() override;
  void playerWins() override;
  void computerWins() override;
  void draw() override;

  // Flow
  void Timer3Tick();    // the game clock's second
  Task<> Timer4Tick();    // the end check and the player's prompt after the computer's turn
  void Timer13Tick();   // follows the drop target of a dragged board piece
  Task<> WonAnimation();  // the player's win: scored, the board stands, then the result overlay
  Task<> runEndOverlay();
  Task<> Abandon();       // Esc: the player gives the game up, asked first when pieces are down
  Task<> computerWinOutcome(SoundKind soundKind);
  Task<> computerWinSteps();  // the computer-wins outcome
  Task<> drawSteps();         // the draw outcome
  void setDropTarget(int point);
  void QuickExit();   // End: closes the program at once when the setting allows it
  void OpenManual();  // F1: opens the manual in the edition's language

  // Player
  Task<> placingBranch(int p);
  Task<> removalBranch(int p);
  Task<> moveBranch(int p);
  Task<> refuseMove();
  Task<> carryOutPlayerMove(int from, int to);

  // Computer
  Task<> ComputerZug2();  // the turn itself: win check, draw offer, then by phase and level
  Task<bool> drawOffer();          // the draw offer after fifteen turns without a mill
  Task<bool> jumpTurn(int level);  // the turn of a computer down to three pieces
  Task<> placingTurn();
  Task<> placeComputerPiece(int point, bool withPrompt);
  Task<> CheckHide();  // shrinks and hides the stock columns once all pieces are placed
  Task<> WeissWin();   // the computer's removal after it closed a mill
  // Carry out a slide or jump the strategy chose; true when the piece landed
  // and the game goes on (false: refused, or a new game began meanwhile).
  Task<bool> ExecuteComputerMove(int from, int to);
  Task<bool> executeJump(int from, int to);
  Task<> fallbackSearch(int r, int computerPieces, int level, ai::Exclusions excluded);
  ai::Move fallbackMove(int r, int computerPieces, const ai::Exclusions& excluded);
  Task<> playFallbackMove(int from, int to);
  std::int64_t liftComputerPiece(int from, int to);
  Task<bool> landComputerPiece(int from, int to, MoveKind kind);
  Task<> thinkingPause(std::int64_t since, int lastWaitMs);

  // Helpers
  // Label3's one setter; computerTurn: the text is the computer's-turn text.
  void setStatus(std::string_view text, bool computerTurn = false);
  std::string text(const TextPair& t) const { return std::string(t.in(globals.english())); }
  void restartTimer(TimerId id);
  int level();
  void record(MoveKind kind, int from, int to = kNoPoint);
  void setControl(PointValue side, int index, int point);

  Ports ports_;
  // The game state lives behind a pointer, so that only the files that read
  // it depend on its parts' headers.
  std::unique_ptr<GameState> state_;
  GameState& s_;
  // The between-games flow, in game/ too, resets and steps the state.
  friend class DialogFlow;
  friend struct StateTestAccess;  // the tests' set-up of a game's state
  std::string Label3_;           // Label3: the status line
  std::optional<Edition> computerTurnShownIn_;  // Label3 shows the computer's turn in this edition
  std::string Label2_ = "0:00";  // Label2: the game clock
  std::array<std::array<int, kPiecesPerSide>, 3> controlPoint_{};  // [side][index]
  std::array<bool, kPiecesPerSide> handleVisible_{};
  int floatX_ = 0;
  int floatY_ = 0;

  std::vector<std::unique_ptr<Sequence>> running_;  // innermost last
  std::vector<std::unique_ptr<Sequence>> ended_;    // ended ones, freed at the next start
  std::deque<Held> held_;
  std::vector<HeldResume> heldResumes_;
  std::array<unsigned, kTimerCount> timerStops_{};  // the controller's stops of each timer
  std::function<void(bool)> afterHeld_;
  Task<> pending_;  // the outcome or removal a rules check started
  int runDepth_ = 0;    // calls of run() on the stack
  int modalDepth_ = 0;  // dialogs open in their own event loops: pauses inside them block
  bool dropped_ = false;
  unsigned gamesStarted_ = 0;
};

}  // namespace quarn
