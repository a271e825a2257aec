// The computer's turn: the dispatch by phase, piece count and level, the
// give-up offer, the fallback search, and the executors that carry out the
// computer's placements, slides, jumps and removals with their pauses.
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/geometry.h"

#include "ai/levels.h"
#include "ai/trap_memory.h"

namespace quarn {

// ---- Dispatch ------------------------------------------------------------------------

void GameController::ComputerZug() { run(computerZug()); }

Task<> GameController::computerZug() {
  if (s_.ComputerBusy == 1) co_return;
  if (!s_.placingPhase()) {
    co_await ComputerZug2();
    ports_.timers.start(TimerId::Timer4);
  } else {
    s_.ComputerBusy = 1;
    co_await placingTurn();
  }
  if (ports_.observer) ports_.observer->computerTurnEnded();
}

Task<> GameController::ComputerZug2() {
  if (s_.ComputerBusy == 1) co_return;
  s_.ComputerBusy = 1;
  ViewPort& view = ports_.view;

  co_await checkIfSomebodyWon();
  if (s_.GameOver == 1) {
    s_.GameOver = 0;
    co_return;
  }

  // The start point of the fallback search; 0 is twice as likely as any other.
  int r = drawOf(ports_.random, kPoints);
  if (r >= 23) r = 0;

  if (co_await drawOffer()) co_return;

  view.hideFloatingPiece();
  setStatus(text(texts::kComputerTurn), true);
  view.showComputerLabel(true);
  view.refresh();

  const int human = countPieces(s_.pos().Board, kHuman);
  const int computer = countPieces(s_.pos().Board, kComputer);
  const int lvl = level();

  if (jumps(s_.pos().Board, kComputer) && human >= kJumpingPieces) {
    if (co_await jumpTurn(lvl)) co_return;
  }

  ai::Exclusions excluded;  // what the sliding strategy keeps the fallback search from
  if (s_.MoveSearchBusy == 0) {
    s_.MoveSearchBusy = 1;
    const ai::SlideChoice choice = s_.computer.intelligentMove(ports_.strategy, s_.pos().Board, lvl, ports_.random);
    excluded = choice.excluded;
    bool moved = false;
    if (choice.move.valid()) moved = co_await ExecuteComputerMove(choice.move.from, choice.move.to);
    s_.MoveSearchBusy = 0;
    if (moved) co_return;
  }

  co_await fallbackSearch(r, computer, lvl, excluded);
}

// After fifteen turns without any mill on the board the computer offers to
// end the game as a draw. True when the turn ends here: the offer was taken
// and the game is over.
Task<bool> GameController::drawOffer() {
  if (s_.rules.countTurnWithoutMill() < kGiveUpOfferTurns) co_return false;
  ViewPort& view = ports_.view;
  view.setPointer(Pointer::Normal);
  view.inactiveSyms();
  globals.DialogAnswer = Answer::None;
  globals.DialogAnswer = co_await askYesNo(text(texts::kGiveUpQuestion));
  if (globals.DialogAnswer == Answer::Yes) {
    // Like every other end: the clock stops and the status bar says so.
    timerStop(TimerId::Timer3);
    setStatus(text(texts::kFinished));
    ports_.score.ScoreDraw(globals.GuestRound == 1);
    ports_.dialogs.setResultHeading(text(texts::kDrawHeading));
    globals.OverlayNext = OverlayTarget::ResultDialog;
    co_await runEndOverlay();
    s_.GameOver = 1;
    co_return true;
  }
  if (globals.DialogAnswer == Answer::No) {
    view.setPointer(Pointer::Busy);
    s_.rules.drawDeclined();
  }
  co_return false;
}

// The computer with three pieces jumps: level 1 by its own table, the higher
// levels by the jump search. True when the turn ends here with a jump; false
// lets the slide search try.
Task<bool> GameController::jumpTurn(int lvl) {
  const ai::Move m = ai::levelOf(lvl).jumpsOnlyIntoMills
                         ? ports_.strategy.IntelligentJump_Level1(s_.pos().Board)
                         : s_.computer.intelligentJump(ports_.strategy, s_.pos().Board, lvl, ports_.random);
  bool jumped = false;
  if (m.valid()) jumped = co_await executeJump(m.from, m.to);
  co_return jumped;
}

// No strategy moved: any legal slide, found in up to three circles from r.
// The first circle respects the excluded points and the hold flags, the
// second only the excluded points, the third nothing; the third starts after
// r and looks at r last, and only with more than three pieces.
Task<> GameController::fallbackSearch(int r, int computerPieces, int lvl, ai::Exclusions excluded) {
  const ai::Move found = fallbackMove(r, computerPieces, excluded);
  if (found.valid()) {
    co_await playFallbackMove(found.from, found.to);
    co_return;
  }
  if (computerPieces == kJumpingPieces) {
    s_.computer.forceJump();
    const ai::Move m = s_.computer.intelligentJump(ports_.strategy, s_.pos().Board, lvl, ports_.random);
    if (m.valid()) co_await executeJump(m.from, m.to);
    co_return;
  }
  // The computer cannot move: the player wins.
  timerStop(TimerId::Timer3);
  timerStop(TimerId::Timer4);
  setStatus(text(texts::kFinished));
  co_await WonAnimation();
}

// The search itself: the first slide found, or none.
ai::Move GameController::fallbackMove(int r, int computerPieces, const ai::Exclusions& excludedPoints) {
  const ai::ComputerMemory& memory = s_.memory();
  const bool exclusions = excludedPoints.any();
  const auto excluded = [&](int q) { return excludedPoints.has(q); };
  const auto targetFrom = [&](int q) {
    if (s_.pos().Board[q] != kComputer) return int{kNoPoint};
    for (int t = 0; t < kPoints; ++t) {
      if (t == q || s_.pos().Board[t] != kEmpty) continue;
      if (CheckIfMoveLegal(q, t)) return t;
    }
    return int{kNoPoint};
  };

  for (int i = 0; i < kPoints; ++i) {
    const int q = (r + i) % kPoints;
    if ((exclusions && excluded(q)) || memory.holdFlag(q) == 1) continue;
    if (const int t = targetFrom(q); t != kNoPoint) return {q, t};
  }
  s_.computer.clearHoldFlags();
  for (int i = 0; i < kPoints; ++i) {
    const int q = (r + i) % kPoints;
    if (exclusions && excluded(q)) continue;
    if (const int t = targetFrom(q); t != kNoPoint) return {q, t};
  }
  if (exclusions) {
    for (int i = 1; i < kPoints; ++i) {
      const int q = (r + i) % kPoints;
      if (const int t = targetFrom(q); t != kNoPoint) return {q, t};
    }
    // r itself comes last, and only where no forced jump follows: with more
    // than three pieces a piece left movable on r would otherwise be missed
    // and the computer declared blocked although it can slide.
    if (computerPieces > 3) {
      if (const int t = targetFrom(r); t != kNoPoint) return {r, t};
    }
  }
  return {};
}

// ---- Pauses --------------------------------------------------------------------------------

// The computer's thinking pause: three steps of 0.62 s (the last one
// lastWaitMs) with the window frozen. The clock's timer cannot tick meanwhile,
// so the clock is ticked by hand twice and its timer restarted afterwards.
Task<> GameController::thinkingPause(std::int64_t since, int lastWaitMs) {
  co_await waitSince(since, 620);
  Timer3Tick();
  co_await waitSince(ports_.time.monotonicMs(), 620);
  Timer3Tick();
  co_await waitSince(ports_.time.monotonicMs(), lastWaitMs);
  restartTimer(TimerId::Timer3);
}

// ---- Placing -----------------------------------------------------------------------------------

Task<> GameController::placingTurn() {
  s_.ComputerBusy = 1;
  ports_.view.hideFloatingPiece();
  setStatus(text(texts::kComputerTurn), true);
  ports_.view.showComputerLabel(true);
  ports_.view.refresh();
  const int lvl = level();
  const bool trapMemorySet =
      readNumber(ports_.settings, settings::kTrapMemory.section, ai::trapMemoryKey(s_.GuestAdd)) == 1;
  const ai::Placement choice =
      s_.computer.choosePlacement(ports_.strategy, s_.pos().Board, lvl, trapMemorySet, ports_.random);
  if (!isPoint(choice.point) || s_.pos().Board[choice.point] != kEmpty) co_return;
  co_await placeComputerPiece(choice.point, choice.kind == ai::PlacementKind::WithPrompt);
}

Task<> GameController::placeComputerPiece(int point, bool withPrompt) {
  if (!s_.placingPhase()) co_return;
  ViewPort& view = ports_.view;
  co_await thinkingPause(ports_.time.monotonicMs(), 620);
  const int n = s_.pos().ComputerPlaced;
  view.showPieceControl(kComputer, n, point, 0);
  setControl(kComputer, n, point);
  if (withPrompt) PlaySound(SoundKind::Placed);
  s_.rules.placeControl(kComputer, point, n);
  s_.rules.countMove();
  view.drawComputerStock(kPiecesPerSide - s_.pos().ComputerPlaced);
  s_.rules.putDown(point, kComputer);
  record(MoveKind::Place, point);
  co_await CheckHide();
  co_await checkWin();
  co_await checkWin2();
  if (withPrompt)
    setStatus(text(texts::kPlacePrompt));
  else
    PlaySound(SoundKind::Placed);
}

// Once both sides have placed all nine pieces the stock columns shrink and
// disappear; queued events run between the steps.
Task<> GameController::CheckHide() {
  if (s_.placingPhase()) co_return;
  for (int w = 56; w >= 1; w -= 5) {
    co_await pause(30, Wait::Events);
    ports_.view.setStockWidth(w);
  }
  ports_.view.hideStocks();
}

// ---- Removal after a computer mill ----------------------------------------------------------------

Task<> GameController::WeissWin() {
  ViewPort& view = ports_.view;
  int p = ports_.strategy.ChooseRemoval(s_.pos().Board, level(), ports_.random);
  if (!mayRemove(s_.pos().Board, p, kHuman)) {
    // Never take a piece the removal rule protects or a point without one.
    p = kNoPoint;
    for (int q = 0; q < kPoints && p == kNoPoint; ++q)
      if (mayRemove(s_.pos().Board, q, kHuman)) p = q;
    if (p == kNoPoint) co_return;
  }
  PlaySound(s_.placingPhase() ? SoundKind::Placed : SoundKind::Moved);
  view.hideFloatingPiece();
  setStatus(text(texts::kComputerMill));
  UpdateBoard();
  view.refresh();
  co_await thinkingPause(ports_.time.monotonicMs(), 500);
  s_.rules.computerRemoves(p);
  view.hidePieceControl(kHuman, s_.pos().PieceImage[p]);
  setControl(kHuman, s_.pos().PieceImage[p], -1);
  view.refresh();
  record(MoveKind::Remove, p);
  co_await pause(500);
  s_.SoundStamp = kNone;
  PlaySound(SoundKind::Removed);
  // The move sound that the turn plays right after this is dropped.
  s_.SoundStamp = ports_.time.secondsSinceMidnight();
  co_await checkWin2();
  view.bringToFront();
}

// ---- Slides and jumps ----------------------------------------------------------------------------------

Task<bool> GameController::ExecuteComputerMove(int from, int to) {
  if (!isPoint(from) || !isPoint(to)) co_return false;
  if (s_.pos().Board[to] != kEmpty || s_.pos().Board[from] != kComputer) co_return false;
  // The sliding strategy hands over a jump only as its emergency jump, which
  // is legal while the computer has three pieces and the player at least three.
  const bool legal = CheckIfMoveLegal(from, to) ||
                     (jumps(s_.pos().Board, kComputer) && countPieces(s_.pos().Board, kHuman) >= kJumpingPieces);
  if (!legal) co_return false;
  const std::int64_t t0 = liftComputerPiece(from, to);
  co_await waitSince(t0, 1000);
  co_return co_await landComputerPiece(from, to, areNeighbours(from, to) ? MoveKind::Slide : MoveKind::Jump);
}

Task<bool> GameController::executeJump(int from, int to) {
  if (!isPoint(from) || !isPoint(to)) co_return false;
  if (s_.pos().Board[to] != kEmpty || s_.pos().Board[from] != kComputer) co_return false;
  const std::int64_t t0 = liftComputerPiece(from, to);
  co_await thinkingPause(t0, 620);
  co_return co_await landComputerPiece(from, to, MoveKind::Jump);
}

Task<> GameController::playFallbackMove(int from, int to) {
  const std::int64_t t0 = liftComputerPiece(from, to);
  s_.AnimFromPoint = from;
  UpdateBoard();
  co_await thinkingPause(t0, 620);
  co_await landComputerPiece(from, to, MoveKind::Slide);
}

// The first half of every computer slide or jump: the piece is painted out
// and the move trail drawn. Returns the time the move began.
std::int64_t GameController::liftComputerPiece(int from, int to) {
  const std::int64_t t0 = ports_.time.monotonicMs();
  ports_.view.paintBackgroundOver(from, kCellWidth, kCellHeight);
  ports_.view.DrawMovingLine(from, to);
  return t0;
}

// The second half, after the pause: the piece lands, the two mill checks and
// the limit check run, and the move sound follows. Returns false when the
// game ended and a new one was started meanwhile.
Task<bool> GameController::landComputerPiece(int from, int to, MoveKind kind) {
  ports_.view.refreshBoard();
  restartTimer(TimerId::Timer5);  // the trail goes 1.25 s from now
  const int control = s_.pos().PieceImage[from];
  ports_.view.movePieceControl(kComputer, control, to);
  setControl(kComputer, control, to);
  // First with the piece lifted, so that leaving one mill and closing
  // another counts as closing a mill.
  s_.rules.lift(from, to, control);
  record(kind, from, to);
  co_await checkWin();
  s_.rules.putDown(to, kComputer);
  co_await checkWin();
  co_await checkWin2();
  PlaySound(SoundKind::Moved);
  co_return true;
}

}  // namespace quarn
