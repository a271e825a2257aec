// The player's input: the board-point handler's guards and refusals, the
// removal with protected pieces, the drags and the click targets.
#include "game/geometry.h"
#include "tests/game_fakes.h"

namespace quarn::testing {
namespace {

using PlayerInput = GameFixture;

// The refusals as the player reads them, per edition.
struct Refusals {
  Edition edition;
  std::string moveNotAllowed, clickOpponent, cannotRemove;
};
const Refusals kRefusals[] = {
    {Edition::English, "This move cannot be made.", "Click on one of your opponent´s pieces to remove it.",
     "This piece cannot be removed at the moment."},
    {Edition::German, "Dieser Zug kann nicht ausgeführt werden.", "Klicken Sie auf einen Stein Ihres Gegners, um ihn zu entfernen.",
     "Das Entfernen dieses Steins ist zur Zeit nicht möglich."},
};

// Refused moves leave the board alone, clear the selection and show the
// message in the edition's language.
TEST_F(PlayerInput, RefusedMovesInTheEditionsLanguage) {
  struct Case {
    std::initializer_list<int> human, computer;
    int from, to;
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, {16, 17, 18, 19}, 0, 4},         // sliding: not a neighbour
      {{0, 1, 2, 3}, {5, 16, 17, 18}, 0, 5},          // sliding: onto a computer piece
      {{0, 1, 3}, {5, 16, 17, 18}, 0, 5},             // jumping: onto a computer piece
  };
  for (const Refusals& r : kRefusals) {
    game.globals.edition = r.edition;
    for (const Case& c : cases) {
      dialogs.messages.clear();
      position(c.human, c.computer);
      const std::string before = boardText();
      click(c.from);
      click(c.to);
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{r.moveNotAllowed}) << c.from << "->" << c.to;
      EXPECT_EQ(boardText(), before);
      EXPECT_EQ(s().SelectedPoint, kNoPoint);
    }
  }
}

TEST_F(PlayerInput, JumpingReachesAnyEmptyPoint) {
  position({0, 1, 3}, {16, 17, 18, 20});
  click(0);
  click(23);
  EXPECT_EQ(pos().Board[23], kHuman);
  EXPECT_EQ(pos().Board[0], kEmpty);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlayerInput, ClickOnAnotherOwnPieceMovesTheSelection) {
  position({0, 1, 2, 3}, {16, 17, 18, 19});
  click(0);
  click(3);
  EXPECT_EQ(s().SelectedPoint, 3);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlayerInput, SelectionWhilePlacingIsOnlyCleared) {
  start(1);
  settle();
  click(0);  // placed; the computer places on 1
  settle();
  click(0);  // selects the own piece
  EXPECT_EQ(s().SelectedPoint, 0);
  click(5);  // clears the selection, places nothing
  EXPECT_EQ(s().SelectedPoint, kNoPoint);
  EXPECT_EQ(pos().Board[5], kEmpty);
  click(5);
  EXPECT_EQ(pos().Board[5], kHuman);
}

TEST_F(PlayerInput, RemovalRefusesEmptyOwnAndProtectedPieces) {
  // The player closes 1-4-2 with 14 -> 4; the computer holds the mill
  // 18-16-21 and a free piece on 9.
  for (const Refusals& r : kRefusals) {
    game.globals.edition = r.edition;
    dialogs.messages.clear();
    position({1, 2, 14, 6}, {16, 18, 21, 9});
    pos().RemovalPending = 0;
    click(14);
    click(4);
    ASSERT_EQ(pos().RemovalPending, 1);
    click(23);  // empty
    click(6);   // own
    click(16);  // protected while 9 is free
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{r.clickOpponent, r.clickOpponent, r.cannotRemove}));
  }
  EXPECT_EQ(pos().RemovalPending, 1);
  EXPECT_EQ(countPieces(pos().Board, kComputer), 4);
  click(9);
  EXPECT_EQ(pos().RemovalPending, 0);
  EXPECT_EQ(pos().Board[9], kEmpty);
}

TEST_F(PlayerInput, AnyPieceWhenAllStandInMills) {
  position({1, 2, 14, 6}, {16, 18, 21});
  click(14);
  click(4);
  click(16);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(pos().Board[16], kEmpty);
  EXPECT_EQ(log.count(MoveKind::HumanRemove), 1);
}

TEST_F(PlayerInput, ClickOnOwnPieceWhileThePromptIsPendingOnlySelects) {
  position({0, 1, 2, 3, 10}, {16, 17, 18, 19});
  click(10);
  click(8);  // the computer answers; Timer4 is armed
  ASSERT_TRUE(time.isActive(TimerId::Timer4));
  const int moves = pos().MoveCount;
  click(0);
  EXPECT_EQ(s().SelectedPoint, 0);
  EXPECT_EQ(s().ComputerBusy, 1);
  click(5);  // still the computer's turn on the status bar
  EXPECT_EQ(pos().Board[5], kEmpty);
  EXPECT_EQ(pos().MoveCount, moves);
  settle();
  click(5);
  EXPECT_EQ(pos().Board[5], kHuman);
}

TEST_F(PlayerInput, ComputerTurnTextRefusesInput) {
  position({0, 1, 2, 3}, {16, 17, 18, 19});
  game.ComputerZug();
  settle();
  game.ComputerZug();  // ComputerBusy is still 1: no second turn
  EXPECT_EQ(log.turns, 1);
  s().ComputerBusy = 0;
  game.ComputerZug();
  ASSERT_EQ(game.status(), "It´s the computer´s turn.");
  click(0);
  click(5);
  EXPECT_EQ(pos().Board[5], kEmpty);
}

// ---- Drag of a board piece ------------------------------------------------------

class BoardDrag : public GameFixture {
 protected:
  // Drags the piece on `from` so that the floating piece covers the cell of
  // `to` (or lies off the board) and releases it after one tracking tick.
  void drag(int from, int to) {
    click(from);
    const PointCell& a = kPointCells[from];
    const int x = to < 0 ? -600 : kPointCells[to].x - a.x + kGripOffset;
    const int y = to < 0 ? 0 : kPointCells[to].y - a.y + kGripOffset;
    game.ImageMouseMove(from, x, y, true);
    time.advance(100);
    dropTarget = s().DropTarget;
    game.ImageMouseUp(from, MouseButton::Left);
  }
  int dropTarget = 0;
};

TEST_F(BoardDrag, TrackingFindsEveryPoint) {
  for (int to = 0; to < kPoints; ++to) {
    position({0, 1, 2, 3}, {16, 17, 18, 19});
    game.ImageMouseDown(0, MouseButton::Left);
    game.ImageMouseMove(0, kPointCells[to].x - kPointCells[0].x + kGripOffset,
                        kPointCells[to].y - kPointCells[0].y + kGripOffset, true);
    time.advance(100);
    EXPECT_EQ(s().DropTarget, to);
    game.ImageMouseUp(0, MouseButton::Right);
    time.stop(TimerId::Timer13);
    s().DropTarget = kNone;
  }
}

TEST_F(BoardDrag, DropOnANeighbourMovesWithRing) {
  position({0, 1, 2, 3}, {16, 17, 18, 19});
  drag(0, 5);
  EXPECT_EQ(dropTarget, 5);
  EXPECT_EQ(view.rings, std::vector<int>{5});
  EXPECT_EQ(pos().Board[5], kHuman);
  EXPECT_FALSE(time.isActive(TimerId::Timer13));
}

TEST_F(BoardDrag, DropOutsideKeepsThePieceSelected) {
  position({0, 1, 2, 3}, {16, 17, 18, 19});
  drag(0, -1);
  EXPECT_EQ(dropTarget, kNone);
  EXPECT_EQ(pos().Board[0], kHuman);
  EXPECT_EQ(s().SelectedPoint, 0);
  click(5);
  EXPECT_EQ(pos().Board[5], kHuman);
  EXPECT_EQ(pos().Board[0], kEmpty);
}

// ---- Stock drag -------------------------------------------------------------------

class StockDrag : public GameFixture {
 protected:
  void dragStock(int k, int to) {
    game.StockMouseDown(k, MouseButton::Left);
    const int handleX = kLeftColumnLeft + kStockHandleLeft, handleY = kColumnTop + stockHandleTop(k);
    const int wx = to < 0 ? 100 : kBoardBoxLeft + kPointCells[to].x + kGripOffset;
    const int wy = to < 0 ? handleY : kBoardBoxTop + kPointCells[to].y + kGripOffset;
    game.StockMouseMove(k, wx - handleX, wy - handleY, true);
    game.StockMouseUp(k, MouseButton::Left);
  }
};

TEST_F(StockDrag, DropsOnEmptyOccupiedAndOffTheBoard) {
  start(1);
  settle();
  dragStock(0, 17);
  EXPECT_EQ(pos().Board[17], kHuman);
  EXPECT_EQ(pos().HumanPlaced, 1);
  EXPECT_FALSE(game.stockHandleVisible(8));
  settle();
  const int computerPoint = log.moves.back().from;
  dragStock(0, computerPoint);  // occupied: back to the stock with sound 7
  EXPECT_EQ(pos().HumanPlaced, 1);
  EXPECT_TRUE(soundPlayed(7, 16));
  dragStock(0, -1);
  EXPECT_EQ(pos().HumanPlaced, 1);
  EXPECT_EQ(s().DropTarget, kNone);
}

TEST_F(StockDrag, NinthPlacementsCollapseTheStocks) {
  start(1);
  for (int turn = 0; turn < 40 && s().placingPhase(); ++turn) {
    settle();
    int p = 0;
    if (pos().RemovalPending == 1) {
      while (!mayRemove(pos().Board, p, kComputer)) ++p;
    } else {
      while (pos().Board[p] != kEmpty) ++p;
    }
    click(p);
  }
  EXPECT_EQ(pos().HumanPlaced, 9);
  EXPECT_EQ(pos().ComputerPlaced, 9);
  EXPECT_TRUE(view.stocksHidden);
  for (int k = 0; k < 9; ++k) EXPECT_FALSE(game.stockHandleVisible(k));
}

// ---- Click targets ------------------------------------------------------------------

TEST_F(PlayerInput, ClickTargetsSizedByRowAndMappedBack) {
  for (int p = 0; p < kPoints; ++p) {
    start(1);
    settle();
    view.shown.clear();
    click(p);
    ASSERT_GE(view.shown.size(), 2u);
    const FakeView::Shown& sized = view.shown[1];
    EXPECT_EQ(sized.side, kHuman);
    EXPECT_EQ(sized.point, p);
    EXPECT_EQ(sized.size, 40 + kPointCells[p].row) << p;
    EXPECT_EQ(game.controlPoint(kHuman, 0), p);
  }
  // The Schwarz control over a piece acts like its point, whatever the button.
  start(1);
  settle();
  click(6);
  settle();
  game.SchwarzMouseDown(0, MouseButton::Right);
  EXPECT_EQ(s().SelectedPoint, 6);
}

TEST_F(PlayerInput, WeissClickActsOnItsPoint) {
  start(0);
  settle();
  const int p = game.controlPoint(kComputer, 0);
  ASSERT_TRUE(isPoint(p));
  EXPECT_EQ(pos().Board[p], kComputer);
  // A click on the computer's piece in the placing phase changes nothing.
  game.WeissClick(0);
  EXPECT_EQ(pos().HumanPlaced, 0);
  EXPECT_EQ(s().SelectedPoint, kNoPoint);
}

}  // namespace
}  // namespace quarn::testing
