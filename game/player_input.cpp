// The player's mouse input: the board-point handler with its placing,
// removal and move branches, the stock drag, the drag of a board piece and
// the click targets laid over the pieces.
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/geometry.h"

namespace quarn {

// ---- The board-point handler ------------------------------------------------------

void GameController::ImageMouseDown(int p, MouseButton button) {
  enter([this, p, button] { run(imageMouseDown(p, button)); });
}

// A press is sorted by state: a pending removal comes first, then a missing selection (select an
// own piece or place a new one), and last a move of the selected piece. Drops from both drags and
// clicks on the piece controls end here too, so they obey the same rules as a press on the board.
Task<> GameController::imageMouseDown(int p, MouseButton button) {
  if (!isPoint(p)) co_return;
  if (globals.InputLock == 1) co_return;
  // Set before the turn checks below, so a press that merely selects can still begin a drag;
  // imageMouseMove and imageMouseUp do nothing while DragSource is kNone.
  if (button == MouseButton::Left && s_.pos().Board[p] == kHuman) s_.DragSource = 1;
  // The computer has just moved and the prompt is not written yet: a press
  // on an own piece only selects it.
  if (ports_.timers.isActive(TimerId::Timer4) && s_.pos().Board[p] == kHuman) {
    s_.SelectedPoint = p;
    ports_.view.refreshBoard();  // the ring moves to the selected piece
    co_return;
  }
  if (showsComputerTurn()) co_return;
  s_.ComputerBusy = 0;
  // Must precede the selection test: while a removal is due, even a press on an own piece goes to
  // removalBranch, which answers it with a message.
  if (s_.pos().RemovalPending == 1) {
    co_await removalBranch(p);
    co_return;
  }
  if (s_.SelectedPoint == kNoPoint) {
    if (s_.pos().Board[p] == kHuman) {
      s_.SelectedPoint = p;  // in the placing phase too
      ports_.view.refreshBoard();
      co_return;
    }
    if (!s_.placingPhase()) co_return;
    if (s_.pos().Board[p] != kEmpty) co_return;
    co_await placingBranch(p);
    co_return;
  }
  co_await moveBranch(p);
}

// Needs an empty point and no selection; imageMouseDown checks both. The turn ends either here,
// with the computer's reply, or in removalBranch when the new piece leaves a removal pending.
Task<> GameController::placingBranch(int p) {
  ViewPort& view = ports_.view;
  // The count before this placing doubles as the index of the piece control that goes to p.
  const int n = s_.pos().HumanPlaced;
  view.showPieceControl(kHuman, n, p, kPieceControlSize);
  setControl(kHuman, n, p);
  const std::int64_t t0 = ports_.time.monotonicMs();
  UpdateBoard();
  // The target grows with the screen row: point 0 lies in row 7 and gets 47 pixels, point 1 in row
  // 1 gets 41.
  view.showPieceControl(kHuman, n, p, kClickTargetSize[kPointCells[p].row]);
  s_.rules.placeControl(kHuman, p, n);
  view.drawHumanStock(kPiecesPerSide - s_.pos().HumanPlaced, -1);
  // Handles vanish from the bottom up, whichever one was dragged. With nine pieces a side and one
  // placed, 9 - 1 = 8 hides handle 8, even if the piece was taken from handle 2.
  const int emptied = kPiecesPerSide - s_.pos().HumanPlaced;
  view.hideStockHandle(emptied);
  if (emptied >= 0 && emptied < kPiecesPerSide) handleVisible_[emptied] = false;
  co_await CheckHide();
  // t0 was taken before the drawing, so the time spent on it counts towards the 100 ms.
  co_await waitSince(t0, 100);
  view.setPointer(Pointer::Busy);
  view.refresh();
  s_.rules.putDown(p, kHuman);
  record(MoveKind::HumanPlace, p);
  // The stamp can cause a sound to be dropped, so it is cleared before the request.
  s_.SoundStamp = kNone;
  PlaySound(SoundKind::Placed);
  s_.ComputerBusy = 0;
  co_await checkWin();
  co_await checkWin2();
  if (s_.pos().RemovalPending == 1) {  // the removal completes the turn
    view.setPointer(Pointer::Normal);
    view.refresh();
    co_return;
  }
  s_.rules.countMove();
  co_await computerZug();
  ports_.timers.start(TimerId::Timer4);
  view.setPointer(Pointer::Normal);
}

// Both refusals return before any state changes, so the removal stays pending and the next press
// comes back here.
Task<> GameController::removalBranch(int p) {
  if (s_.pos().Board[p] != kComputer) {
    co_await showMessage(text(texts::kClickOpponentPiece));
    co_return;
  }
  // A piece in a complete mill is protected while a free piece exists.
  if (!mayRemove(s_.pos().Board, p, kComputer)) {
    co_await showMessage(text(texts::kCannotRemove));
    co_return;
  }
  s_.rules.humanRemoves(p);
  record(MoveKind::HumanRemove, p);
  ports_.view.clearDrawings();
  co_await pause(100);
  // A turn with a removal is counted here because the earlier branch returned before its own last
  // count: placing and removing add 1 in all, moving and removing add 2.
  s_.rules.countMove();
  ports_.view.setPointer(Pointer::Busy);
  ports_.view.refresh();
  s_.SoundStamp = kNone;
  PlaySound(SoundKind::Removed);
  co_await computerZug();
  ports_.timers.start(TimerId::Timer4);
  ports_.view.setPointer(Pointer::Normal);
}

Task<> GameController::moveBranch(int p) {
  if (s_.placingPhase()) {  // a selection made while placing is only cleared
    s_.SelectedPoint = kNoPoint;
    ports_.view.refreshBoard();
    co_return;
  }
  const int from = s_.SelectedPoint;
  // Pressing another own piece changes the selection instead of counting as a forbidden move.
  if (s_.pos().Board[p] == kHuman) {
    s_.SelectedPoint = p;
    ports_.view.refreshBoard();
    co_return;
  }
  // Own pieces were handled above, so a jump has just the computer's pieces to refuse; a slide
  // must also pass CheckIfMoveLegal.
  if (jumps(s_.pos().Board, kHuman)) {
    if (s_.pos().Board[p] == kComputer) {
      co_await refuseMove();
      co_return;
    }
  } else {
    if (!CheckIfMoveLegal(from, p) || s_.pos().Board[p] != kEmpty) {
      co_await refuseMove();
      co_return;
    }
  }
  co_await carryOutPlayerMove(from, p);
}

// A move the rules do not allow: the message, then the selection is cleared.
Task<> GameController::refuseMove() {
  ports_.view.clearDrawings();
  UpdateBoard();
  co_await showMessage(text(texts::kMoveNotAllowed));
  s_.SelectedPoint = kNoPoint;
  ports_.view.refreshBoard();
}

// Lifts the piece, runs checkWin, puts it down and checks again. A plain move counts twice, here
// at the start and again before the computer's reply.
Task<> GameController::carryOutPlayerMove(int from, int to) {
  // A selection whose piece is gone would bring a piece from nowhere.
  if (!isPoint(from) || s_.pos().Board[from] != kHuman) {
    s_.SelectedPoint = kNoPoint;
    ports_.view.refreshBoard();
    co_return;
  }
  s_.rules.countMove();
  // Read before the lift, while the origin still holds the piece and its control index.
  const int control = s_.pos().PieceImage[from];
  ports_.view.movePieceControl(kHuman, control, to);
  setControl(kHuman, control, to);
  UpdateBoard();
  s_.rules.lift(from, to, control);
  s_.SelectedPoint = kNoPoint;
  co_await checkWin();  // with the piece lifted
  s_.rules.putDown(to, kHuman);
  s_.ComputerBusy = 0;
  record(MoveKind::HumanMove, from, to);
  co_await checkWin();
  co_await checkWin2();
  ports_.view.clearDrawings();
  s_.SoundStamp = kNone;
  PlaySound(SoundKind::Moved);
  if (s_.pos().RemovalPending == 1) co_return;  // the removal adds the turn's second move
  // ComputerBusy was set to 0 after putDown, so a 1 here comes from a step in between, and the
  // turn stops without a computer reply.
  if (s_.ComputerBusy == 1) co_return;
  s_.rules.countMove();
  co_await pause(100);
  ports_.view.setPointer(Pointer::Busy);
  co_await computerZug();
  ports_.timers.start(TimerId::Timer4);
  ports_.view.setPointer(Pointer::Normal);
}

// ---- The drag of a board piece --------------------------------------------------------

void GameController::ImageMouseMove(int p, int x, int y, bool leftHeld) {
  enter([this, p, x, y, leftHeld] { imageMouseMove(p, x, y, leftHeld); });
}

void GameController::imageMouseMove(int p, int x, int y, bool leftHeld) {
  if (!isPoint(p)) return;
  if (globals.InputLock == 1 || showsAnyComputerTurn() || s_.placingPhase() || s_.DragSource == kNone ||
      s_.ComputerBusy == 1 || !leftHeld)
    return;
  s_.DragFromPoint = p;
  ports_.view.paintBackgroundOver(p, kLiftedPatchSize, kLiftedPatchSize);  // the piece seems lifted
  // Starting a running timer keeps its phase, so frequent mouse moves do not delay the ticks that
  // look for the drop target.
  ports_.timers.start(TimerId::Timer13);
  const PointCell& c = kPointCells[p];
  // Cell coordinates become window coordinates, less the grip: at (10, 10) in the cell of point 0
  // this gives 151 + 58 + 10 - 20 = 199 and 101 + 368 + 10 - 20 = 459.
  floatX_ = kBoardBoxLeft + c.x + x - kGripOffset;
  floatY_ = kBoardBoxTop + c.y + y - kGripOffset;
  ports_.view.moveFloatingPiece(floatX_, floatY_);
  ports_.view.showFloatingPiece();
}

void GameController::ImageMouseUp(int p, MouseButton button) {
  enter([this, p, button] { run(imageMouseUp(p, button)); });
}

// A drop is played as a second press: the first press selected the piece, so pressing the drop
// target moves it there through moveBranch.
Task<> GameController::imageMouseUp(int p, MouseButton button) {
  if (!isPoint(p)) co_return;
  // Stopped ahead of the checks, so that an ignored release also ends the ticks.
  timerStop(TimerId::Timer13);
  if (globals.InputLock == 1 || showsAnyComputerTurn() || s_.ComputerBusy == 1 || s_.DragSource == kNone ||
      button != MouseButton::Left)
    co_return;
  ports_.view.hideFloatingPiece();
  s_.DragSource = kNone;
  if (isPoint(s_.DropTarget)) {
    co_await imageMouseDown(s_.DropTarget, MouseButton::Left);
  }
  // Released outside the board: the piece stays where it was, still selected.
  if (s_.DropTarget == kNone) ports_.view.clearDrawings();
  UpdateBoard();
}

// ---- The stock drag -----------------------------------------------------------------------

void GameController::StockMouseDown(int k, MouseButton button) {
  enter([this, k, button] {
    if (!stockHandleVisible(k) || button != MouseButton::Left) return;
    // 0 stands for a drag from the stock; a press on a board piece writes 1.
    s_.DragSource = 0;
    ports_.view.hideFloatingPiece();
  });
}

void GameController::StockMouseMove(int k, int x, int y, bool leftHeld) {
  enter([this, k, x, y, leftHeld] { stockMouseMove(k, x, y, leftHeld); });
}

void GameController::StockMouseUp(int k, MouseButton button) {
  enter([this, k, button] { run(stockMouseUp(k, button)); });
}

void GameController::stockMouseMove(int k, int x, int y, bool leftHeld) {
  if (!stockHandleVisible(k) || !leftHeld) return;
  ViewPort& view = ports_.view;
  // StockRedrawn limits this to one redraw per drag; stockMouseUp resets it.
  if (x > kStockRedrawPointerX && s_.StockRedrawn != 1) {
    view.drawHumanStock(kPiecesPerSide - s_.pos().HumanPlaced, k);
    s_.StockRedrawn = 1;
  }
  // The pointer in window coordinates.
  const int wx = kLeftColumnLeft + kStockHandleLeft + x;
  const int wy = kColumnTop + stockHandleTop(k) + y;
  floatX_ = wx - kGripOffset;
  floatY_ = wy - kGripOffset;
  view.moveFloatingPiece(floatX_, floatY_);
  // floatX_ equals x - 12, so the piece appears from x = 70, a little after the stock was redrawn
  // without it at x = 61.
  if (floatX_ > kFloatingShownFromX) view.showFloatingPiece();

  int found = kNone;
  for (int p = 0; p < kPoints; ++p) {
    const int left = kBoardBoxLeft + kPointCells[p].x;
    const int top = kBoardBoxTop + kPointCells[p].y;
    // The edges do not count: point 0 is hit for wx 210 to 253 and wy 470 to 515. Cells in the
    // middle column overlap by a few pixels, as with points 4 and 14, and there the lower index
    // wins.
    if (wx > left && wx < left + kCellWidth && wy > top && wy < top + kCellHeight) {
      found = p;
      break;
    }
  }
  setDropTarget(found);
}

Task<> GameController::stockMouseUp(int k, MouseButton button) {
  if (!stockHandleVisible(k) || button != MouseButton::Left) co_return;
  ViewPort& view = ports_.view;
  s_.StockRedrawn = 0;
  // Slot -1 leaves nothing out, so the dragged piece shows in the stock again until placingBranch
  // takes one away.
  view.drawHumanStock(kPiecesPerSide - s_.pos().HumanPlaced, -1);
  if (s_.DropTarget == kNone) {
    view.hideFloatingPiece();
    view.clearDrawings();
    UpdateBoard();
    co_return;
  }
  if (!isPoint(s_.DropTarget)) co_return;
  // Tested here because imageMouseDown would take a drop on an own piece as a selection.
  if (s_.pos().Board[s_.DropTarget] != kEmpty) {  // the piece goes back to the stock
    PlaySound(SoundKind::DroppedOnOccupied);
    view.hideFloatingPiece();
    view.clearDrawings();
    UpdateBoard();
    co_return;
  }
  co_await imageMouseDown(s_.DropTarget, MouseButton::Left);
}

// ---- Click targets ----------------------------------------------------------------------------

void GameController::SchwarzMouseDown(int k, MouseButton) {
  enter([this, k] {
    const int p = controlPoint(kHuman, k);
    // A control without a point on the board is ignored.
    if (isPoint(p)) run(imageMouseDown(p, MouseButton::Left));
  });
}

// A click on a computer piece matters mainly for a removal; with an own piece selected in the
// moving phase it is refused as a move.
void GameController::WeissClick(int k) {
  enter([this, k] {
    const int p = controlPoint(kComputer, k);
    if (isPoint(p)) run(imageMouseDown(p, MouseButton::Left));
  });
}

}  // namespace quarn
