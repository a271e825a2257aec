// Game start, prompts, clock and the other timers, keys and closing, sounds
// and the ends of a game.
#include "game/game_controller.h"
#include "game/game_state.h"

#include <cmath>

#include "ai/trap_memory.h"
#include "game/game_reset.h"
#include "game/geometry.h"

namespace quarn {

namespace {

// The last digit of the current seconds: reseeds the generator at a game
// start and picks among a kind's sounds.
int secondsDigit(TimeSource& time) {
  // Whole seconds since midnight, then the seconds of the minute, then their last digit: 47265.8
  // gives 47265, then 45, then 5. The result is 0 to 9.
  const long long seconds = static_cast<long long>(std::floor(time.secondsSinceMidnight()));
  return static_cast<int>(seconds % 60 % 10);
}

}  // namespace

GameController::GameController(const Ports& ports)
    : ports_(ports), state_(std::make_unique<GameState>()), s_(*state_) {
  for (auto& side : controlPoint_) side.fill(-1);
  handleVisible_.fill(false);
}

GameController::~GameController() = default;

// ---- Helpers --------------------------------------------------------------------

void GameController::setStatus(std::string_view text, bool computerTurn) {
  Label3_ = std::string(text);
  computerTurnShownIn_ = computerTurn ? std::optional(globals.edition) : std::nullopt;
  ports_.view.setStatus(Label3_);
  if (ports_.observer) ports_.observer->statusSet(Label3_);
}

void GameController::passDrawn(bool skipped, bool frozen) { s_.passDrawn(skipped, frozen); }

void GameController::setUpPosition(const std::function<void(Rules&, ai::ComputerMind&)>& setUp) {
  setUp(s_.rules, s_.computer);
}

bool GameController::showsComputerTurn() const {
  return computerTurnShownIn_ == globals.edition;
}

bool GameController::showsAnyComputerTurn() const { return computerTurnShownIn_.has_value(); }

void GameController::restartTimer(TimerId id) {
  timerStop(id);
  ports_.timers.start(id);
}

// A tick that fell due before this stop never comes.
void GameController::timerStop(TimerId id) {
  ++timerStops_[static_cast<int>(id)];
  ports_.timers.stop(id);
}

// ---- Sequences ------------------------------------------------------------------
//
// A handler runs its steps as a sequence (run). Where a step waits, the
// sequence stops and the handler returns; the time source or the dialog goes
// on with it. Only the innermost sequence under way runs: one that an input
// began during another's pause that lets events run. While the innermost
// waits in a pause that takes no input, every input and tick is held, in the
// order it came, and so is the end of an outer sequence's pause; all of it is
// delivered when the innermost ends or reaches a pause that lets events run.

bool GameController::holding() const {
  const Sequence* seq = current();
  return seq && seq->wait == Wait::Blocking;
}

namespace {

// Ends a finished game's sequence: it travels up through every step the
// sequence awaits, and run() lets it go.
struct Superseded {};

bool isSuperseded(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Superseded&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool GameController::superseded() const {
  const Sequence* seq = current();
  return seq && seq->superseded;
}

void GameController::checkpoint() const {
  if (superseded()) throw Superseded{};
}

// A new game begins: every sequence of the finished one ends at its next step.
void GameController::supersede() {
  for (auto& seq : running_)
    if (seq.get() != current()) seq->superseded = true;
}

void GameController::run(Task<> task, std::function<void()> then) {
  if (runDepth_ == 0) ended_.clear();
  ++runDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{runDepth_};
  auto owned = std::make_unique<Sequence>();
  Sequence* seq = owned.get();
  seq->task = std::move(task);
  seq->then = std::move(then);
  running_.push_back(std::move(owned));
  seq->task.start([this, seq] { sequenceEnded(seq); });
  if (!seq->ended) return;
  // It ended within this call: an exception that ended it goes on to the
  // caller, unless it was the end of a finished game's sequence.
  if (std::exception_ptr error = seq->task.error(); error && !isSuperseded(error)) std::rethrow_exception(error);
}

void GameController::sequenceEnded(Sequence* seq) {
  seq->ended = true;
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    if (it->get() != seq) continue;
    // Freed later: the sequence's last step is still on the stack.
    ended_.push_back(std::move(*it));
    running_.erase(it);
    break;
  }
  if (dropped_) return;
  if (seq->then) std::exchange(seq->then, nullptr)();
  if (dropped_) return;
  // The line that follows the sequence's input comes before what was held.
  if (running_.empty() && afterHeld_) afterHeld_(false);
  releaseHeld();
}

void GameController::dropSequences() {
  dropped_ = true;
  for (auto& seq : running_) seq->superseded = true;
  held_.clear();
  heldResumes_.clear();
}

void GameController::enter(std::function<void()> input) {
  if (dropped_) return;
  if (holding() || !held_.empty()) {
    held_.push_back({std::move(input)});
    return;
  }
  input();
}

// A tick that falls due while ticks are held waits, once however often it
// fell due, and only as long as the timer is not stopped meanwhile.
void GameController::enterTick(TimerId id) {
  if (dropped_) return;
  const int i = static_cast<int>(id);
  if (holding() || !held_.empty()) {
    for (const Held& h : held_)
      if (h.timer == i && h.timerStops == timerStops_[i]) return;
    held_.push_back({[this, id] { run(timerTick(id)); }, i, timerStops_[i]});
    return;
  }
  run(timerTick(id));
}

void GameController::releaseHeldForDialog() {
  std::erase_if(held_, [](const Held& h) { return h.timer < 0; });
  releaseHeld();
}

// What was held comes in its order while the innermost sequence takes input;
// then an outer sequence whose pause has ended goes on.
void GameController::releaseHeld() {
  while (!held_.empty() && !dropped_ && !holding()) {
    Held h = std::move(held_.front());
    held_.pop_front();
    if (h.timer >= 0 && h.timerStops != timerStops_[h.timer]) continue;  // stopped meanwhile
    h.deliver();
    if (afterHeld_) afterHeld_(true);
  }
  if (dropped_ || !held_.empty()) return;
  for (auto it = heldResumes_.begin(); it != heldResumes_.end(); ++it) {
    if (it->owner != current()) continue;
    std::function<void()> resume = std::move(it->resume);
    heldResumes_.erase(it);
    resume();
    return;
  }
}

Task<> GameController::pause(int ms, Wait kind) {
  Sequence* seq = current();
  const bool events = kind == Wait::Events;
  if (!seq || modalDepth_ > 0) {
    // Inside a dialog's own event loop the pause is made on the spot.
    if (events)
      ports_.time.waitProcessingEvents(ms);
    else
      ports_.time.wait(ms);
    checkpoint();
    co_return;
  }
  seq->wait = kind;
  if (events) releaseHeld();
  Callback<int> end([this, ms, events, seq](std::function<void(int)> over) {
    ports_.time.pause(ms, events, [this, seq, over, events] {
      if (dropped_) return;
      if (seq == current() && (!events || held_.empty())) {
        over(0);
        return;
      }
      // An inner sequence is under way, or input that this pause lets in
      // still waits: the pause's end waits its turn.
      heldResumes_.push_back({seq, [over] { over(0); }});
      releaseHeld();
    });
  });
  co_await end;
  seq->wait = Wait::None;
  checkpoint();
}

Task<> GameController::waitSince(std::int64_t t0, int ms) {
  const std::int64_t left = t0 + ms - ports_.time.monotonicMs();
  if (left > 0) co_await pause(static_cast<int>(left));
}

template <class T>
Task<T> GameController::step(Wait kind, std::function<void(std::function<void(T)>)> begin) {
  Sequence* seq = current();
  if (seq) seq->wait = kind;
  if (kind == Wait::Dialog) releaseHeldForDialog();
  Callback<T> answer([this, seq, begin = std::move(begin)](std::function<void(T)> done) {
    // A port that answers within this call runs its own event loop: pauses
    // inside it are made on the spot.
    ++modalDepth_;
    try {
      begin([this, seq, done](T v) {
        if (dropped_) return;
        if (modalDepth_ > 0 || !seq || seq == current()) {
          done(std::move(v));
          return;
        }
        heldResumes_.push_back({seq, [done, v] { done(v); }});
        releaseHeld();
      });
    } catch (...) {
      --modalDepth_;
      throw;
    }
    --modalDepth_;
  });
  T value = co_await answer;
  if (seq) seq->wait = Wait::None;
  co_return value;
}

// Inside a call that must end with its dialog answered (a window's own event
// loop, a port that answers within its call) the dialog is the modal call;
// elsewhere the port may answer later.
Task<Answer> GameController::askYesNo(const std::string& question, bool endIfSuperseded) {
  // Named, not a temporary of the co_await expression: GCC 12 destroys such
  // temporaries twice.
  const bool withinCall = modalDepth_ > 0;
  std::function<void(std::function<void(Answer)>)> ask = [this, question,
                                                          withinCall](std::function<void(Answer)> answered) {
    if (withinCall)
      answered(ports_.dialogs.askYesNo(question));
    else
      ports_.dialogs.askYesNoThen(question, std::move(answered));
  };
  const Answer a = co_await step<Answer>(Wait::Dialog, std::move(ask));
  if (endIfSuperseded) checkpoint();
  co_return a;
}

Task<> GameController::showMessage(const std::string& text) {
  const bool withinCall = modalDepth_ > 0;
  std::function<void(std::function<void(int)>)> show = [this, text, withinCall](std::function<void(int)> closed) {
    if (withinCall) {
      ports_.dialogs.showMessage(text);
      closed(0);
    } else {
      ports_.dialogs.showMessageThen(text, [closed] { closed(0); });
    }
  };
  co_await step<int>(Wait::Dialog, std::move(show));
  checkpoint();
}

// The overlay and the dialogs it leads to are a step like a question: the
// sequence goes on when the overlay has been taken away. A game started from
// its start dialog has superseded this sequence by then, which ends here.
Task<> GameController::runEndOverlay() {
  std::function<void(std::function<void(int)>)> show = [this](std::function<void(int)> closed) {
    ports_.dialogs.showEndOverlayThen(globals.OverlayNext, [closed] { closed(0); });
  };
  co_await step<int>(Wait::Dialog, std::move(show));
  checkpoint();
}

Task<> GameController::checkWin() {
  s_.rules.CheckWin(*this);
  co_await takePending();
}

Task<> GameController::checkWin2() {
  s_.rules.CheckWin2(*this);
  co_await takePending();
}

// The check marks a player's win as over at once; the mark takes effect
// after the win's presentation, as the other outcomes mark their own ends.
Task<> GameController::checkIfSomebodyWon() {
  const int before = s_.GameOver;
  const bool over = s_.rules.CheckIfSomebodyWon(*this);
  if (!pending_.valid()) {
    if (over) s_.GameOver = 1;
    co_return;
  }
  const bool markedOver = over && before != 1;
  co_await takePending();
  if (markedOver) s_.GameOver = 1;
}

int GameController::level() { return readInt(ports_.settings, settings::kLevel); }

void GameController::record(MoveKind kind, int from, int to) {
  if (ports_.observer) ports_.observer->moved({kind, from, to});
}

void GameController::setControl(PointValue side, int index, int point) {
  if (side <= 2 && index >= 0 && index < kPiecesPerSide) controlPoint_[side][index] = point;
}

int GameController::controlPoint(PointValue side, int index) const {
  if (side > 2 || index < 0 || index >= kPiecesPerSide) return -1;
  return controlPoint_[side][index];
}

void GameController::UpdateBoard() {
  ports_.view.drawPieces(s_);
  // The start point of a move, as playFallbackMove sets it, holds for one drawing and is forgotten
  // afterwards.
  s_.AnimFromPoint = kNone;
}

// ---- Start ------------------------------------------------------------------------

void GameController::LoadWindow() { Form_Load(s_, ports_.random, secondsDigit(ports_.time)); }

void GameController::Timer1Routine() {
  timerStop(TimerId::Timer1);
  ports_.view.layoutStockHandles();
  handleVisible_.fill(true);
}

// A game starts from the start dialog's control, from the event loop (the
// finished game's sequence waits for the overlay meanwhile and ends when it
// is taken away). Its first turn is a sequence like any other: the control's
// call returns at its first pause, and the dialog closes in `started`, after
// that turn, as it always has.
void GameController::Start(MouseButton button, bool guestTicked, std::function<void()> started) {
  run(startGame(button, guestTicked), std::move(started));
}

Task<> GameController::startGame(MouseButton button, bool guestTicked) {
  if (button != MouseButton::Left) co_return;
  if (ports_.observer) ports_.observer->gameStarting();
  ++gamesStarted_;
  supersede();
  ViewPort& view = ports_.view;

  view.setPointer(Pointer::Busy);
  globals.InputLock = 1;
  // An answer given in an earlier game must not turn this game's
  // computer-won sound into the given-up one.
  globals.DialogAnswer = Answer::None;
  PlaySound(SoundKind::GameStarted);
  view.prepareBoard();
  ports_.timers.start(TimerId::Timer3);
  view.layoutStockColumns();
  view.hideAllPieceControls();
  for (auto& side : controlPoint_) side.fill(-1);

  if (guestTicked) {
    globals.GuestRound = 1;
    SetGuestAdd(s_, 1);
  } else {
    globals.GuestRound = 0;
    SetGuestAdd(s_, 0);
    ports_.settings.remove(settings::kGuestTrapMemory);  // the guest's trap memory
  }

  view.prepareDragPiece();
  const bool firstStart = globals.FirstStart == 1;
  globals.FirstStart = 0;
  view.drawFullStocks(firstStart);
  view.enterGame();
  view.setPointer(Pointer::Normal);
  Form_Load(s_, ports_.random, secondsDigit(ports_.time));
  Timer1Routine();
  view.keepBoardBackground();
  Label2_ = "0:00";
  view.setClock(Label2_);
  view.refresh();

  if (globals.GuestRound == 1) {
    co_await showMessage(text(texts::kGuestRound));
  }

  // White makes the first placement: the player with "Color" 1.
  if (readInt(ports_.settings, settings::kColor) != 1) {
    view.refresh();
    view.setPointer(Pointer::Busy);
    co_await computerZug();
    ports_.timers.start(TimerId::Timer4);
    view.setPointer(Pointer::Normal);
  } else {
    view.hideFloatingPiece();
    setStatus(text(texts::kPlacePrompt));
  }

  ResetGiveUpCnt(s_);
  view.refreshStocks();
  view.finishStart(firstStart);
  if (ports_.observer) ports_.observer->gameStarted();
  restartTimer(TimerId::Timer9);
}

// ---- Timers -------------------------------------------------------------------------

void GameController::onTimer(TimerId id) { enterTick(id); }

Task<> GameController::timerTick(TimerId id) {
  switch (id) {
    case TimerId::Timer1:
      Timer1Routine();
      break;
    case TimerId::Timer3:
      Timer3Tick();
      break;
    case TimerId::Timer4:
      co_await Timer4Tick();
      break;
    case TimerId::Timer5:
      timerStop(TimerId::Timer5);
      ports_.view.clearDrawings();
      UpdateBoard();
      break;
    case TimerId::Timer9:
      timerStop(TimerId::Timer9);
      globals.InputLock = 0;
      break;
    case TimerId::Timer10:
      timerStop(TimerId::Timer10);
      s_.AltDown = 0;
      break;
    case TimerId::Timer13:
      Timer13Tick();
      break;
  }
}

void GameController::Timer3Tick() {
  ports_.view.restoreActiveSyms();
  // 1:59 is followed by 2:00. thinkingPause calls this method by hand as well, so one call must
  // stay worth exactly one second.
  if (++s_.ClockSeconds >= 60) {
    s_.ClockSeconds = 0;
    ++s_.ClockMinutes;
  }
  Label2_ = clockText(s_.ClockMinutes, s_.ClockSeconds);
  ports_.view.setClock(Label2_);
}

// The prompt refresh, 300 ms after the computer's turn.
Task<> GameController::Timer4Tick() {
  timerStop(TimerId::Timer4);
  co_await checkIfSomebodyWon();
  if (s_.GameOver == 1) {
    s_.GameOver = 0;
    co_return;
  }
  // A player shut in can neither move nor be asked anything: the computer wins.
  if (!s_.placingPhase() && shutIn(s_.pos().Board, kHuman)) {
    stopClock();
    showFinished();
    co_await computerWinSteps();
    if (s_.GameOver == 1) s_.GameOver = 0;
    co_return;
  }
  ports_.view.hideFloatingPiece();
  std::string prompt;
  if (!s_.placingPhase())
    prompt = text(jumps(s_.pos().Board, kHuman) ? texts::kJumpPrompt : texts::kSlidePrompt);
  else
    prompt = text(texts::kPlacePrompt);
  s_.DropTarget = kNone;
  s_.DragSource = kNone;
  if (moveLimitOn()) prompt += movesLeftSuffix(kMoveLimit - s_.pos().MoveCount, globals.english());
  setStatus(prompt);
  ports_.view.showComputerLabel(false);
  ports_.view.clearDrawings();
  UpdateBoard();
}

// Drop-target tracking while a board piece is dragged: the first point whose
// cell lies under the floating piece.
void GameController::Timer13Tick() {
  const int left = floatX_ - kBoardBoxLeft;
  const int top = floatY_ - kBoardBoxTop;
  int found = kNone;
  for (int p = 0; p < kPoints; ++p) {
    const PointCell& c = kPointCells[p];
    // Put differently, the spot kGripOffset to the right of and below the floating position must
    // lie strictly inside the cell. A spot exactly on an edge belongs to no cell.
    if (left > c.x - kGripOffset && c.x + kCellWidth - kGripOffset > left && top > c.y - kGripOffset &&
        c.y + kCellHeight - kGripOffset > top) {
      found = p;
      break;
    }
  }
  setDropTarget(found);
}

// A new point under a dragged piece gets the green ring when it is empty.
void GameController::setDropTarget(int found) {
  if (found == kNone) {
    s_.DropTarget = kNone;
    return;
  }
  if (found == s_.DropTarget) return;
  s_.DropTarget = found;
  ports_.view.clearDrawings();
  UpdateBoard();
  if (s_.pos().Board[found] == kEmpty) ports_.view.drawDropRing(found);
  ports_.view.refreshBoard();
}

// ---- Keys and closing ------------------------------------------------------------------

void GameController::KeyDown(Key key) {
  enter([this, key] { run(keyDown(key)); });
}

Task<> GameController::keyDown(Key key) {
  if (key == Key::Alt) {
    s_.AltDown = 1;
    restartTimer(TimerId::Timer10);
    co_return;
  }
  if (s_.AltDown == 1) {
    if (key == Key::F4) {
      s_.AltDown = 0;
      co_await Abandon();
    }
    co_return;
  }
  switch (key) {
    case Key::Escape:
      co_await Abandon();
      break;
    case Key::End:
      QuickExit();
      break;
    case Key::F1:
      OpenManual();
      break;
    default:
      break;
  }
}

void GameController::KeyUp(Key key) {
  enter([this, key] {
    if (key == Key::Alt) s_.AltDown = 0;
  });
}

Task<> GameController::Abandon() {
  if (s_.WinShowing == 1) co_return;
  const bool nothingPlaced = s_.pos().HumanPlaced == 0 && s_.pos().ComputerPlaced == 0;
  if (nothingPlaced) {
    globals.DialogAnswer = Answer::Yes;
  } else {
    timerStop(TimerId::Timer3);
    ports_.view.inactiveSyms();
    globals.DialogAnswer = Answer::None;
    globals.DialogAnswer = co_await askYesNo(text(texts::kAbortQuestion), false);
  }
  if (globals.DialogAnswer == Answer::Yes && s_.WinShowing == 1) {
    ports_.program.ExitProgram();
    co_return;
  }
  if (superseded()) co_return;
  if (globals.DialogAnswer != Answer::Yes) {  // the game goes on
    restartTimer(TimerId::Timer3);
    co_return;
  }
  if (nothingPlaced) {
    timerStop(TimerId::Timer3);
    globals.OverlayNext = OverlayTarget::StartDialog;
    co_await runEndOverlay();
    co_return;
  }
  setStatus(text(texts::kFinished));
  co_await computerWinOutcome(SoundKind::PlayerGaveUp);
}

void GameController::QueryUnload() {
  enter([this] { run(queryUnload()); });
}

Task<> GameController::queryUnload() {
  if (s_.WinShowing == 1) co_return;
  const bool nothingPlaced = s_.pos().HumanPlaced == 0 && s_.pos().ComputerPlaced == 0;
  if (!nothingPlaced) {
    timerStop(TimerId::Timer3);
    ports_.view.inactiveSyms();
    globals.DialogAnswer = Answer::None;
    globals.DialogAnswer = co_await askYesNo(text(texts::kAbortQuestion), false);
    if (superseded() && s_.WinShowing == 0) co_return;
    if (globals.DialogAnswer != Answer::Yes) restartTimer(TimerId::Timer3);
    if (globals.DialogAnswer == Answer::No) co_return;
  }
  if (s_.WinShowing == 1) {
    ports_.program.ExitProgram();
    co_return;
  }
  if (superseded()) co_return;
  if (nothingPlaced) {
    timerStop(TimerId::Timer3);
    globals.OverlayNext = OverlayTarget::StartDialog;
    co_await runEndOverlay();
    co_return;
  }
  co_await computerWinOutcome(SoundKind::ComputerWon);
}

// The computer wins: recorded, its heading, the overlay with the result
// dialog. Also the end of a game the player abandons (with its own sound).
Task<> GameController::computerWinOutcome(SoundKind soundKind) {
  ports_.score.ScoreComputerWin(globals.GuestRound == 1);
  ports_.dialogs.setResultHeading(text(texts::kComputerWonHeading));
  globals.OverlayNext = OverlayTarget::ResultDialog;
  PlaySound(soundKind);
  co_await runEndOverlay();
}

void GameController::QuickExit() {
  if (readInt(ports_.settings, settings::kQuickExit) != 1) return;
  ports_.settings.write(settings::kTimestamp, "");
  ports_.program.ExitProgram();
}

void GameController::OpenManual() {
  ports_.view.setPointer(Pointer::Busy);
  ports_.desktop.open(globals.AppFolder + std::string(texts::kManual.in(globals.english())));
  ports_.view.setPointer(Pointer::Normal);
}

// ---- Sound ------------------------------------------------------------------------------

void GameController::PlaySound(SoundKind kind) {
  UpdateBoard();
  // The end-of-game sounds are never dropped.
  if (kind >= SoundKind::ComputerWon) s_.SoundStamp = kNone;
  if (kind == SoundKind::ComputerWon && globals.DialogAnswer == Answer::Yes) kind = SoundKind::PlayerGaveUp;
  if (s_.SoundStamp != kNone) {
    double elapsed = ports_.time.secondsSinceMidnight() - s_.SoundStamp;
    if (elapsed < 0) elapsed += 86400.0;  // the stamp was taken before midnight
    s_.SoundStamp = kNone;
    // The computer's removal sound was just heard: drop the move sound that
    // follows it in the same turn.
    if (elapsed < 1.5) {
      ports_.sound.played(kind, 0);
      return;
    }
  }
  if (readInt(ports_.settings, settings::kSound) == 0 || !ports_.sound.playerAvailable()) {
    ports_.sound.played(kind, 0);
    return;
  }
  const int d = secondsDigit(ports_.time);
  int number = 0;
  switch (kind) {
    case SoundKind::Placed: number = 1 + d % 5; break;
    case SoundKind::Moved: number = 6 + d % 3; break;
    case SoundKind::Removed: number = 9 + d % 3; break;
    case SoundKind::GameStarted: number = 12; break;
    case SoundKind::ComputerWon: number = 13; break;
    case SoundKind::PlayerWon: number = 14; break;
    case SoundKind::PlayerGaveUp: number = 15; break;
    case SoundKind::DroppedOnOccupied: number = 16; break;
    default: return;
  }
  ports_.settings.write(settings::kSoundNumber, std::to_string(number));
  ports_.sound.played(kind, number);
}

// ---- Ends of a game ----------------------------------------------------------------------

// The trap memory's lesson is written once for every fork it found closed.
void GameController::trapRecording() {
  if (!s_.computer.countDownTrapWatch()) return;
  for (int n = s_.computer.trapRecording(ports_.strategy, s_.pos().Board); n > 0; --n)
    ports_.settings.write(settings::kTrapMemory.section, ai::trapMemoryKey(s_.GuestAdd), "1");
}

void GameController::humanMustRemove() {
  ports_.view.hideFloatingPiece();
  setStatus(text(texts::kRemovePrompt));
}

// The removal and the outcomes run as steps right after the check that started them.
void GameController::computerRemoves() { pending_ = WeissWin(); }

bool GameController::moveLimitOn() { return readInt(ports_.settings, settings::kLimit) == 1; }

void GameController::stopClock() { timerStop(TimerId::Timer3); }

void GameController::stopPromptTimer() { timerStop(TimerId::Timer4); }

void GameController::showFinished() { setStatus(text(texts::kFinished)); }

void GameController::playerWins() { pending_ = WonAnimation(); }

void GameController::computerWins() { pending_ = computerWinSteps(); }

void GameController::draw() { pending_ = drawSteps(); }

Task<> GameController::computerWinSteps() {
  co_await computerWinOutcome(SoundKind::ComputerWon);
  s_.GameOver = 1;
}

Task<> GameController::drawSteps() {
  ports_.score.ScoreDraw(globals.GuestRound == 1);
  ports_.dialogs.setResultHeading(text(texts::kDrawHeading));
  globals.OverlayNext = OverlayTarget::ResultDialog;
  co_await runEndOverlay();
  s_.GameOver = 1;
}

// The player's win presentation: records the win, lets the board stand for
// two seconds, then the overlay with the result dialog.
Task<> GameController::WonAnimation() {
  ports_.view.showComputerLabel(false);
  ports_.score.recordPlayerWin(globals.GuestRound == 1);
  s_.WinShowing = 1;
  try {
    co_await pause(0, Wait::Events);
    co_await pause(2000);
    co_await pause(0, Wait::Events);
    ports_.dialogs.setResultHeading(text(texts::kPlayerWonHeading));
    globals.OverlayNext = OverlayTarget::ResultDialog;
    PlaySound(SoundKind::PlayerWon);
    co_await runEndOverlay();
  } catch (const Superseded&) {
    s_.WinShowing = 0;
    throw;
  }
  s_.WinShowing = 0;
}

}  // namespace quarn
