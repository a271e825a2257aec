// Game start, turn order, prompts, clock, the move counter, the ends of a
// game and the rule that a finished game never acts on the next one.
#include "tests/game_fakes.h"

namespace quarn::testing {
namespace {

using GameStart = GameFixture;

TEST_F(GameStart, ColourDecidesWhoPlacesFirst) {
  start(0);
  EXPECT_EQ(countPieces(pos().Board, kComputer), 1);
  EXPECT_EQ(pos().ComputerPlaced, 1);
  EXPECT_TRUE(time.isActive(TimerId::Timer4));
  settle();
  EXPECT_EQ(game.status(), "It´s your turn, you must set a piece.");

  start(1);
  EXPECT_EQ(countPieces(pos().Board, kComputer), 0);
  EXPECT_FALSE(time.isActive(TimerId::Timer4));
  EXPECT_EQ(game.status(), "It´s your turn, you must set a piece.");
  EXPECT_TRUE(soundPlayed(3, 12));
}

TEST_F(GameStart, RightButtonDoesNothing) {
  game.Start(MouseButton::Right, false);
  EXPECT_EQ(game.gamesStarted(), 0u);
  EXPECT_TRUE(sound.sounds.empty());
}

TEST_F(GameStart, GuestRoundKeepsItsTrapMemoryAndIsAnnounced) {
  settings.write(settings::kGuestTrapMemory, "1");
  settings.write(settings::kColor, "1");
  game.Start(MouseButton::Left, true);
  EXPECT_EQ(game.globals.GuestRound, 1);
  EXPECT_EQ(s().GuestAdd, "_g");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], "This round is played as guest and will not be counted.");
  EXPECT_TRUE(settings.read(settings::kGuestTrapMemory).has_value());

  game.Start(MouseButton::Left, false);
  EXPECT_EQ(game.globals.GuestRound, 0);
  EXPECT_FALSE(settings.read(settings::kGuestTrapMemory).has_value());
}

TEST_F(GameStart, BoardInputIsLockedForTheFirst100ms) {
  start(1);
  click(5);
  time.advance(99);
  click(5);
  EXPECT_EQ(pos().Board[5], kEmpty);
  time.advance(1);
  click(5);
  EXPECT_EQ(pos().Board[5], kHuman);
}

// The computer's memory that outlives a game: the start's reset of the game
// state leaves it as it was; the give-up count goes back to 0 by its own
// reset, which every start calls.
TEST_F(GameStart, TheComputersLastingMemorySurvivesAStart) {
  mem().TrapWatch = 2;
  mem().ForcedJump = 1;
  mem().HoldFlags[3] = 1;
  pos().GiveUpCnt = 7;
  start(1);
  EXPECT_EQ(mem().TrapWatch, 2);
  EXPECT_EQ(mem().ForcedJump, 1);
  EXPECT_EQ(mem().HoldFlags[3], 1);
  EXPECT_EQ(pos().GiveUpCnt, 0);
}

TEST(MovesLeftSuffix, BothLanguages) {
  struct Case {
    int left;
    bool english;
    const char* suffix;
  };
  const Case cases[] = {
      {12, true, " (Still 12 remaining moves)"}, {2, true, " (Still 2 remaining moves)"},
      {1, true, " (Still 1 remaining move)"},    {0, true, ""},
      {-3, true, ""},                            {12, false, " (Noch 12 verbleibende Züge)"},
      {1, false, " (Noch 1 verbleibender Zug)"}, {0, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(movesLeftSuffix(c.left, c.english), c.suffix) << c.left;
}

using Prompt = GameFixture;

// The prompt written by Timer4 for the phase, the player's piece count and
// the move limit.
TEST_F(Prompt, ByPhasePieceCountAndLimit) {
  struct Case {
    const char* board;  // nullptr: placing phase with three placements each
    int moveCount;
    bool limit;
    bool english;
    const char* prompt;
  };
  const Case cases[] = {
      {nullptr, 6, false, true, "It´s your turn, you must set a piece."},
      {"111100000000000022220000", 20, false, true, "It´s your turn."},
      {"111000000000000022220000", 20, false, true, "It´s your turn, you are allowed to jump."},
      {"111100000000000022220000", 48, true, true, "It´s your turn. (Still 2 remaining moves)"},
      {"111100000000000022220000", 49, true, true, "It´s your turn. (Still 1 remaining move)"},
      {"111100000000000022220000", 50, true, true, "It´s your turn."},
      {nullptr, 38, true, false, "Sie sind am Zug und müssen einen Stein setzen. (Noch 12 verbleibende Züge)"},
      {"111000000000000022220000", 49, true, false, "Sie sind am Zug und dürfen springen. (Noch 1 verbleibender Zug)"},
  };
  for (const Case& c : cases) {
    if (c.board) {
      position(c.board);
    } else {
      position("111000000000000022200000");
      pos().HumanPlaced = pos().ComputerPlaced = 3;
    }
    pos().MoveCount = c.moveCount;
    settings.write(settings::kLimit, c.limit ? "1" : "0");
    game.globals.edition = c.english ? Edition::English : Edition::German;
    time.start(TimerId::Timer4);
    time.advance(300);
    EXPECT_EQ(game.status(), c.prompt);
    EXPECT_FALSE(time.isActive(TimerId::Timer4));
  }
}

// The input's guards ask a flag whether the status line shows the
// computer's turn; it agrees with the line's text in both editions.
TEST_F(Prompt, TheComputersTurnFlagAgreesWithTheText) {
  for (const bool english : {true, false}) {
    game.globals.edition = english ? Edition::English : Edition::German;
    start(0);  // the computer begins
    int seen = 0;
    const auto agree = [&] {
      const std::string& t = game.status();
      EXPECT_EQ(game.showsComputerTurn(), t == texts::kComputerTurn.in(english)) << t;
      EXPECT_EQ(game.showsAnyComputerTurn(), t == texts::kComputerTurn.english || t == texts::kComputerTurn.german)
          << t;
      seen += game.showsComputerTurn();
    };
    agree();
    for (int p : {5, 9, 13, 17}) {
      settle();
      agree();
      click(p);
      agree();
    }
    EXPECT_GT(seen, 0);
    // Asked in the other edition, the text is not that edition's.
    game.globals.edition = english ? Edition::German : Edition::English;
    EXPECT_EQ(game.showsComputerTurn(), game.status() == texts::kComputerTurn.in(!english));
  }
}

TEST_F(Prompt, LeftoverGameOverSuppressesOnePrompt) {
  position("111100000000000022220000");
  game.ComputerZug();  // leaves the computer's-turn text
  s().GameOver = 1;
  time.advance(300);
  EXPECT_EQ(game.status(), "It´s the computer´s turn.");
  EXPECT_EQ(s().GameOver, 0);
}

TEST_F(GameStart, ClockCountsMinutesAndSeconds) {
  start(1);
  EXPECT_EQ(game.clock(), "0:00");
  time.advance(7000);
  EXPECT_EQ(view.clock, "0:07");
  time.advance(53000);
  EXPECT_EQ(view.clock, "1:00");
  time.advance(545000);
  EXPECT_EQ(view.clock, "10:05");
}

TEST_F(GameStart, ComputerPlacementTicksTheClockTwiceAndRestartsIt) {
  start(0);  // the computer's first placement with its thinking pause
  EXPECT_EQ(view.clock, "0:02");
  EXPECT_EQ(time.dueAt(TimerId::Timer3), time.monotonicMs() + 1000);
}

using MoveCounter = GameFixture;

TEST_F(MoveCounter, PlacingAddsOnePerPlacement) {
  start(1);
  settle();
  click(10);
  EXPECT_EQ(pos().MoveCount, 2);  // the player's placement and the computer's
  EXPECT_EQ(log.count(MoveKind::Place), 1);
}

TEST_F(MoveCounter, PlacementClosingAMillWaitsForTheRemoval) {
  start(1);
  settle();
  pos().Board[1] = pos().Board[4] = kHuman;
  pos().Board[20] = kComputer;
  pos().HumanPlaced = 2;
  pos().ComputerPlaced = 1;
  pos().MoveCount = 3;
  click(2);
  EXPECT_EQ(pos().RemovalPending, 1);
  EXPECT_EQ(pos().MoveCount, 3);
  EXPECT_EQ(game.status(), "Remove a piece from your opponent.");
  click(20);
  EXPECT_EQ(pos().MoveCount, 5);  // the removal and the computer's placement
}

TEST_F(MoveCounter, MovingTurnAddsTwoWithOrWithoutRemoval) {
  position({0, 1, 3, 10, 14}, {16, 17, 18, 19});
  click(0);
  click(5);  // closes nothing
  EXPECT_EQ(pos().MoveCount, 2);
  EXPECT_EQ(log.count(MoveKind::HumanMove), 1);
  EXPECT_EQ(log.turns, 1);

  settle();
  position({1, 2, 10, 14}, {16, 17, 18, 19});
  pos().MoveCount = 0;
  click(14);
  click(4);  // closes 1-4-2
  EXPECT_EQ(pos().MoveCount, 1);
  EXPECT_EQ(pos().RemovalPending, 1);
  click(17);
  EXPECT_EQ(pos().MoveCount, 2);
  EXPECT_EQ(pos().Board[17], kEmpty);
  EXPECT_EQ(log.turns, 2);
}

// ---- Ends of a game ---------------------------------------------------------

using Ending = GameFixture;

struct LimitCase {
  std::initializer_list<int> human, computer;
  const char* result;
  const char* heading;
};
// The player's slide 3 -> 5 reaches the limit.
const LimitCase kLimitCases[] = {
    {{0, 1, 2, 3, 8, 9}, {16, 17, 19, 22, 23}, "player", "Congratulations, you won this game!"},
    {{0, 1, 2, 3}, {16, 17, 19, 22, 23}, "computer", "The computer won this game."},
    {{0, 1, 2, 3}, {16, 17, 19, 22}, "draw", "The game ended in a draw."},
};

TEST_F(Ending, LimitDecidesByPieceCount) {
  // As in the real program, the overlay leads to the next game.
  dialogs.onOverlay = [this](OverlayTarget) { start(1); };
  for (const LimitCase& c : kLimitCases) {
    score.results.clear();
    settle();
    position(c.human, c.computer);
    settings.write(settings::kLimit, "1");
    pos().MoveCount = 49;
    click(3);
    click(5);
    ASSERT_EQ(score.results.size(), 1u) << c.result;
    EXPECT_EQ(score.results[0], c.result);
    EXPECT_EQ(dialogs.headings.back(), c.heading);
    EXPECT_EQ(dialogs.overlays.back(), OverlayTarget::ResultDialog);
  }
}

TEST_F(Ending, ComputerDownToTwoLosesAtThePrompt) {
  position({0, 1, 2, 3}, {16, 17});
  time.start(TimerId::Timer4);
  time.advance(300);
  EXPECT_EQ(score.results, std::vector<std::string>{"player"});
  EXPECT_EQ(dialogs.headings.back(), "Congratulations, you won this game!");
  EXPECT_EQ(s().GameOver, 0);  // set by the check and consumed by the same tick
  EXPECT_EQ(game.status(), "The game is finished.");
  EXPECT_EQ(s().WinShowing, 0);
}

TEST_F(Ending, PlayerDownToTwoLosesAtThePrompt) {
  position({16, 17}, {0, 1, 2, 3});
  time.start(TimerId::Timer4);
  time.advance(300);
  EXPECT_EQ(score.results, std::vector<std::string>{"computer"});
  EXPECT_EQ(dialogs.headings.back(), "The computer won this game.");
  EXPECT_EQ(s().GameOver, 0);  // set by the outcome and consumed by the same tick: no prompt
  EXPECT_EQ(game.status(), "The game is finished.");
}

TEST_F(Ending, NothingEndsWhilePlacing) {
  position({0, 1, 2, 3}, {16});
  pos().ComputerPlaced = 8;
  time.start(TimerId::Timer4);
  time.advance(300);
  EXPECT_TRUE(score.results.empty());
  EXPECT_EQ(game.status(), "It´s your turn, you must set a piece.");
}

// A new game started from inside the end overlay: the finished game's
// sequence stops and the new game is exactly as its start set it up.
class EndOverlayStartsNewGame : public GameFixture {
 protected:
  void newGameInsideOverlay(int color) {
    dialogs.onOverlay = [this, color](OverlayTarget) {
      dialogs.onOverlay = nullptr;
      settings.write(settings::kLimit, "0");
      const int armed = time.starts(TimerId::Timer4);
      start(color);
      placesAfterRestart = log.count(MoveKind::Place);
      promptArmsAtStart = time.starts(TimerId::Timer4) - armed;
      promptArmsBefore = armed;
    };
  }
  // Prompt timer arms by the new game's start, and since the finished game.
  int promptArms() const { return time.starts(TimerId::Timer4) - promptArmsBefore; }
  int placesAfterRestart = -1;
  int promptArmsAtStart = -1;
  int promptArmsBefore = 0;
};

TEST_F(EndOverlayStartsNewGame, EndOnThePlayersMove) {
  for (int color : {0, 1}) {
    for (const LimitCase& c : kLimitCases) {
      settle();
      position(c.human, c.computer);
      settings.write(settings::kLimit, "1");
      pos().MoveCount = 49;
      newGameInsideOverlay(color);
      const unsigned games = game.gamesStarted();
      click(3);
      click(5);
      ASSERT_EQ(game.gamesStarted(), games + 1) << c.result;
      // The computer begins with one piece, or the player with an empty board.
      const int computerPieces = color == 0 ? 1 : 0;
      EXPECT_EQ(countPieces(pos().Board, kComputer), computerPieces) << c.result << " color " << color;
      EXPECT_EQ(countPieces(pos().Board, kHuman), 0);
      EXPECT_EQ(log.count(MoveKind::Place), placesAfterRestart);
      EXPECT_EQ(pos().MoveCount, computerPieces);
      EXPECT_EQ(s().GameOver, 0);
      EXPECT_EQ(s().WinShowing, 0);
      EXPECT_EQ(time.isActive(TimerId::Timer4), color == 0);
      EXPECT_EQ(promptArmsAtStart, computerPieces);
      EXPECT_EQ(promptArms(), computerPieces);  // armed by the start only
      time.advance(300);
      EXPECT_EQ(game.status(), "It´s your turn, you must set a piece.");
    }
  }
}

TEST_F(EndOverlayStartsNewGame, EndOnTheComputersMovePlayerBegins) {
  // The player's slide brings the count to 49 and the turn to 50; the
  // computer's slide then ends the game with more computer pieces.
  position({0, 1, 2, 3}, {16, 17, 19, 22, 23});
  settings.write(settings::kLimit, "1");
  pos().MoveCount = 48;
  newGameInsideOverlay(1);
  click(3);
  click(5);
  EXPECT_EQ(log.count(MoveKind::Slide), 1);
  EXPECT_EQ(score.results, std::vector<std::string>{"computer"});
  EXPECT_EQ(boardText(), std::string(24, '0'));
  EXPECT_EQ(pos().MoveCount, 0);
  EXPECT_EQ(s().GameOver, 0);
  EXPECT_FALSE(time.isActive(TimerId::Timer4));
  EXPECT_EQ(promptArms(), 0);
  EXPECT_EQ(game.status(), "It´s your turn, you must set a piece.");
  EXPECT_EQ(sound.sounds.back().kind, 3);  // nothing of the old move after the start
}

}  // namespace
}  // namespace quarn::testing
