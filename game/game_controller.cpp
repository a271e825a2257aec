// Game start, prompts, clock and the other timers, keys and closing, sounds
// and the ends of a game.
#include "game/game_controller.h"

#include <cmath>

#include "ai/trap_memory.h"
#include "game/game_reset.h"
#include "game/geometry.h"

namespace quarn {

namespace {

// The last digit of the current seconds: reseeds the generator at a game
// start and picks among a kind's sounds.
int secondsDigit(TimeSource& time) {
  const long long seconds = static_cast<long long>(std::floor(time.secondsSinceMidnight()));
  return static_cast<int>(seconds % 60 % 10);
}

}  // namespace

GameController::GameController(const Ports& ports) : ports_(ports) {
  for (auto& side : controlPoint_) side.fill(-1);
  handleVisible_.fill(false);
}

// ---- Helpers --------------------------------------------------------------------

void GameController::setStatus(std::string_view text) {
  Label3_ = std::string(text);
  ports_.view.setStatus(Label3_);
  if (ports_.observer) ports_.observer->statusSet(Label3_);
}

bool GameController::showsComputerTurn() const {
  return Label3_ == texts::kComputerTurn.in(globals.LanguageEnglish == 1);
}

bool GameController::showsAnyComputerTurn() const {
  return Label3_ == texts::kComputerTurn.english || Label3_ == texts::kComputerTurn.german;
}

void GameController::restartTimer(TimerId id) {
  ports_.timers.stop(id);
  ports_.timers.start(id);
}

void GameController::waitSince(std::int64_t t0, int ms) {
  const std::int64_t left = t0 + ms - ports_.time.monotonicMs();
  if (left > 0) ports_.time.wait(static_cast<int>(left));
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
  s_.AnimFromPoint = kNone;
}

// ---- Start ------------------------------------------------------------------------

void GameController::LoadWindow() { Form_Load(s_, ports_.random, secondsDigit(ports_.time)); }

void GameController::Timer1Routine() {
  ports_.timers.stop(TimerId::Timer1);
  ports_.view.layoutStockHandles();
  handleVisible_.fill(true);
}

void GameController::Start(MouseButton button, bool guestTicked) {
  if (button != MouseButton::Left) return;
  if (ports_.observer) ports_.observer->gameStarting();
  ++s_.Epoch;
  const unsigned epoch = s_.Epoch;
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
    ports_.dialogs.showMessage(text(texts::kGuestRound));
    if (restarted(epoch)) return;
  }

  // White makes the first placement: the player with "Color" 1.
  if (readInt(ports_.settings, settings::kColor) != 1) {
    view.refresh();
    view.setPointer(Pointer::Busy);
    ComputerZug();
    if (restarted(epoch)) return;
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

void GameController::onTimer(TimerId id) {
  switch (id) {
    case TimerId::Timer1:
      Timer1Routine();
      break;
    case TimerId::Timer3:
      Timer3Tick();
      break;
    case TimerId::Timer4:
      Timer4Tick();
      break;
    case TimerId::Timer5:
      ports_.timers.stop(TimerId::Timer5);
      ports_.view.clearDrawings();
      UpdateBoard();
      break;
    case TimerId::Timer9:
      ports_.timers.stop(TimerId::Timer9);
      globals.InputLock = 0;
      break;
    case TimerId::Timer10:
      ports_.timers.stop(TimerId::Timer10);
      s_.AltDown = 0;
      break;
    case TimerId::Timer13:
      Timer13Tick();
      break;
  }
}

void GameController::Timer3Tick() {
  ports_.view.restoreActiveSyms();
  if (++s_.ClockSeconds >= 60) {
    s_.ClockSeconds = 0;
    ++s_.ClockMinutes;
  }
  Label2_ = clockText(s_.ClockMinutes, s_.ClockSeconds);
  ports_.view.setClock(Label2_);
}

// The prompt refresh, 300 ms after the computer's turn.
void GameController::Timer4Tick() {
  ports_.timers.stop(TimerId::Timer4);
  const unsigned epoch = s_.Epoch;
  CheckIfSomebodyWon(s_, *this);
  if (restarted(epoch)) return;
  if (s_.GameOver == 1) {
    s_.GameOver = 0;
    return;
  }
  // A player shut in can neither move nor be asked anything: the computer wins.
  if (!s_.placingPhase() && shutIn(s_.Board, kHuman)) {
    stopClock();
    showFinished();
    computerWins();
    if (restarted(epoch)) return;
    if (s_.GameOver == 1) s_.GameOver = 0;
    return;
  }
  ports_.view.hideFloatingPiece();
  std::string prompt;
  if (!s_.placingPhase())
    prompt = text(jumps(s_.Board, kHuman) ? texts::kJumpPrompt : texts::kSlidePrompt);
  else
    prompt = text(texts::kPlacePrompt);
  s_.DropTarget = kNone;
  s_.DragSource = kNone;
  if (moveLimitOn()) prompt += movesLeftSuffix(kMoveLimit - s_.MoveCount, globals.LanguageEnglish == 1);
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
  if (s_.Board[found] == kEmpty) ports_.view.drawDropRing(found);
  ports_.view.refreshBoard();
}

// ---- Keys and closing ------------------------------------------------------------------

void GameController::KeyDown(Key key) {
  if (key == Key::Alt) {
    s_.AltDown = 1;
    restartTimer(TimerId::Timer10);
    return;
  }
  if (s_.AltDown == 1) {
    if (key == Key::F4) {
      s_.AltDown = 0;
      Abandon();
    }
    return;
  }
  switch (key) {
    case Key::Escape:
      Abandon();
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
  if (key == Key::Alt) s_.AltDown = 0;
}

void GameController::Abandon() {
  if (s_.WinShowing == 1) return;
  const unsigned epoch = s_.Epoch;
  const bool nothingPlaced = s_.HumanPlaced == 0 && s_.ComputerPlaced == 0;
  if (nothingPlaced) {
    globals.DialogAnswer = Answer::Yes;
  } else {
    ports_.timers.stop(TimerId::Timer3);
    ports_.view.inactiveSyms();
    globals.DialogAnswer = Answer::None;
    globals.DialogAnswer = ports_.dialogs.askYesNo(text(texts::kAbortQuestion));
  }
  if (globals.DialogAnswer == Answer::Yes && s_.WinShowing == 1) {
    ports_.program.ExitProgram();
    return;
  }
  if (restarted(epoch)) return;
  if (globals.DialogAnswer != Answer::Yes) {  // the game goes on
    restartTimer(TimerId::Timer3);
    return;
  }
  if (nothingPlaced) {
    ports_.timers.stop(TimerId::Timer3);
    globals.OverlayNext = OverlayTarget::StartDialog;
    runEndOverlay();
    return;
  }
  setStatus(text(texts::kFinished));
  computerWinOutcome(SoundKind::PlayerGaveUp);
}

void GameController::QueryUnload() {
  if (s_.WinShowing == 1) return;
  const unsigned epoch = s_.Epoch;
  const bool nothingPlaced = s_.HumanPlaced == 0 && s_.ComputerPlaced == 0;
  if (!nothingPlaced) {
    ports_.timers.stop(TimerId::Timer3);
    ports_.view.inactiveSyms();
    globals.DialogAnswer = Answer::None;
    globals.DialogAnswer = ports_.dialogs.askYesNo(text(texts::kAbortQuestion));
    if (restarted(epoch) && s_.WinShowing == 0) return;
    if (globals.DialogAnswer != Answer::Yes) restartTimer(TimerId::Timer3);
    if (globals.DialogAnswer == Answer::No) return;
  }
  if (s_.WinShowing == 1) {
    ports_.program.ExitProgram();
    return;
  }
  if (restarted(epoch)) return;
  if (nothingPlaced) {
    ports_.timers.stop(TimerId::Timer3);
    globals.OverlayNext = OverlayTarget::StartDialog;
    runEndOverlay();
    return;
  }
  computerWinOutcome(SoundKind::ComputerWon);
}

// The computer wins: recorded, its heading, the overlay with the result
// dialog. Also the end of a game the player abandons (with its own sound).
void GameController::computerWinOutcome(SoundKind soundKind) {
  ports_.score.ScoreComputerWin(globals.GuestRound == 1);
  ports_.dialogs.setResultHeading(text(texts::kComputerWonHeading));
  globals.OverlayNext = OverlayTarget::ResultDialog;
  PlaySound(soundKind);
  runEndOverlay();
}

void GameController::QuickExit() {
  if (readInt(ports_.settings, settings::kQuickExit) != 1) return;
  ports_.settings.write(settings::kTimestamp, "");
  ports_.program.ExitProgram();
}

void GameController::OpenManual() {
  ports_.view.setPointer(Pointer::Busy);
  ports_.desktop.open(globals.AppFolder + std::string(texts::kManual.in(globals.LanguageEnglish == 1)));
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
  for (int n = ports_.strategy.TrapRecording(s_); n > 0; --n)
    ports_.settings.write(settings::kTrapMemory.section, ai::trapMemoryKey(s_), "1");
}

void GameController::humanMustRemove() {
  ports_.view.hideFloatingPiece();
  setStatus(text(texts::kRemovePrompt));
}

void GameController::computerRemoves() { WeissWin(); }

bool GameController::moveLimitOn() { return readInt(ports_.settings, settings::kLimit) == 1; }

void GameController::stopClock() { ports_.timers.stop(TimerId::Timer3); }

void GameController::stopPromptTimer() { ports_.timers.stop(TimerId::Timer4); }

void GameController::showFinished() { setStatus(text(texts::kFinished)); }

void GameController::runEndOverlay() { ports_.dialogs.showEndOverlay(globals.OverlayNext); }

void GameController::playerWins() { WonAnimation(); }

void GameController::computerWins() {
  const unsigned epoch = s_.Epoch;
  computerWinOutcome(SoundKind::ComputerWon);
  setGameOverUnlessRestarted(s_, epoch);
}

void GameController::draw() {
  const unsigned epoch = s_.Epoch;
  ports_.score.ScoreDraw(globals.GuestRound == 1);
  ports_.dialogs.setResultHeading(text(texts::kDrawHeading));
  globals.OverlayNext = OverlayTarget::ResultDialog;
  runEndOverlay();
  setGameOverUnlessRestarted(s_, epoch);
}

// The player's win presentation: records the win, lets the board stand for
// two seconds, then the overlay with the result dialog.
void GameController::WonAnimation() {
  const unsigned epoch = s_.Epoch;
  ports_.view.showComputerLabel(false);
  ports_.score.recordPlayerWin(globals.GuestRound == 1);
  s_.WinShowing = 1;
  ports_.time.waitProcessingEvents(0);
  ports_.time.wait(2000);
  ports_.time.waitProcessingEvents(0);
  if (!restarted(epoch)) {
    ports_.dialogs.setResultHeading(text(texts::kPlayerWonHeading));
    globals.OverlayNext = OverlayTarget::ResultDialog;
    PlaySound(SoundKind::PlayerWon);
    runEndOverlay();
  }
  s_.WinShowing = 0;
}

}  // namespace quarn
