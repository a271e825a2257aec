// The computer's turn: the give-up offer, the fallback search with its hold
// flags and excluded points, the forced jump, the executors and the sound
// stamp of the computer's removal.
#include "tests/game_fakes.h"

namespace quarn::testing {
namespace {

using ComputerTurn = GameFixture;

// Only the computer's piece on 14 can move, and no mill can form.
constexpr std::initializer_list<int> kShutInHuman{4, 5, 6, 7, 20};
constexpr std::initializer_list<int> kShutInComputer{0, 1, 2, 3, 14};

TEST_F(ComputerTurn, GiveUpOfferDeclinedTheComputerStillMoves) {
  position(kShutInHuman, kShutInComputer);
  pos().GiveUpCnt = 14;
  dialogs.answers = {Answer::No};
  click(20);
  click(19);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], "Do you want to give up?\r\nThe game will end in a draw.");
  EXPECT_EQ(log.count(MoveKind::Slide), 1);
  EXPECT_EQ(pos().GiveUpCnt, 8);
  EXPECT_TRUE(score.results.empty());
  // Seven more turns without a mill bring the offer back.
  for (int turn = 0; turn < 7; ++turn) {
    settle();
    s().ComputerBusy = 0;
    game.ComputerZug();
  }
  EXPECT_EQ(dialogs.questions.size(), 2u);
}

TEST_F(ComputerTurn, GiveUpOfferAcceptedIsADrawWithoutMove) {
  position(kShutInHuman, kShutInComputer);
  pos().GiveUpCnt = 14;
  dialogs.answers = {Answer::Yes};
  click(20);
  click(19);
  EXPECT_EQ(score.results, std::vector<std::string>{"draw"});
  EXPECT_EQ(dialogs.headings, std::vector<std::string>{"The game ended in a draw."});
  EXPECT_EQ(dialogs.overlays, std::vector<OverlayTarget>{OverlayTarget::ResultDialog});
  EXPECT_EQ(log.count(MoveKind::Slide), 0);
  EXPECT_EQ(s().GameOver, 1);
  // The clock stops and the status bar says the game is over, as at every end.
  EXPECT_FALSE(time.isActive(TimerId::Timer3));
  EXPECT_EQ(game.status(), "The game is finished.");
  const std::string status = game.status();
  time.advance(300);  // the prompt refresh consumes GameOver and writes nothing
  EXPECT_EQ(s().GameOver, 0);
  EXPECT_EQ(game.status(), status);
}

TEST_F(ComputerTurn, NoLegalSlideLoses) {
  // The corners 0..3 are shut in by the player's pieces on 4..7.
  position({4, 5, 6, 7, 10}, {0, 1, 2, 3});
  click(10);
  click(14);
  EXPECT_EQ(log.count(MoveKind::Slide), 0);
  EXPECT_EQ(game.status(), "The game is finished.");
  EXPECT_EQ(score.results, std::vector<std::string>{"player"});
  EXPECT_EQ(dialogs.headings.back(), "Congratulations, you won this game!");
  EXPECT_FALSE(time.isActive(TimerId::Timer3));
  EXPECT_TRUE(soundPlayed(5, 14));
}

TEST_F(ComputerTurn, ThreePiecesShutInAskForTheForcedJump) {
  position({4, 5, 6, 7, 10}, {0, 1, 3});
  strategy.jumps = {ai::Move{}, ai::Move{0, 20}};
  click(10);
  click(14);
  EXPECT_EQ(strategy.forcedSeen, (std::vector<int>{0, 1}));
  EXPECT_EQ(mem().ForcedJump, 1);
  ASSERT_EQ(log.count(MoveKind::Jump), 1);
  EXPECT_EQ(pos().Board[20], kComputer);
  EXPECT_EQ(pos().Board[0], kEmpty);
  EXPECT_TRUE(score.results.empty());
}

TEST_F(ComputerTurn, JumpStrategyMovesFirstWithThreePieces) {
  for (int level : {1, 2}) {
    position({4, 5, 6, 7, 10}, {0, 1, 3});
    settings.write(settings::kLevel, std::to_string(level));
    strategy.jumps = {ai::Move{1, 20}};
    strategy.moveCalls = 0;
    settle();
    click(10);
    click(14);
    EXPECT_EQ(pos().Board[20], kComputer) << level;
    EXPECT_EQ(strategy.moveCalls, 0);
  }
}

// The fallback search from r: the first circle passes over held and
// excluded points, the second clears the hold flags, the third drops the
// exclusions and looks at r itself last, unless the computer has three
// pieces and the forced jump follows instead.
TEST_F(ComputerTurn, FallbackCircles) {
  struct Case {
    std::initializer_list<int> computer;
    int r;
    int hold;      // a held point, or -1
    int excluded;  // p1_nein, or 99
    int from, to;  // the expected slide; from -1: none, the forced jump is asked for
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 14, 22}, 0, -1, kNoPoint, 14, 10},
      {{0, 1, 2, 3, 14, 22}, 0, 14, kNoPoint, 22, 9},
      {{0, 1, 2, 3, 14}, 0, 14, kNoPoint, 14, 10},
      {{0, 1, 2, 3, 14, 22}, 0, -1, 14, 22, 9},
      {{0, 1, 2, 3, 14}, 0, -1, 14, 14, 10},
      {{0, 1, 2, 3, 14, 22}, 22, 22, kNoPoint, 14, 10},
      // The only movable piece stands on r, which is excluded.
      {{0, 1, 2, 3, 14}, 14, -1, 14, 14, 10},
      {{0, 1, 2, 14}, 14, -1, 14, 14, 10},
      {{0, 1, 2, 14}, 14, 14, 14, 14, 10},
      {{0, 1, 14}, 14, -1, 14, -1, -1},
  };
  for (const Case& c : cases) {
    log.moves.clear();
    score.results.clear();
    strategy.forcedSeen.clear();
    settle();
    position({4, 5, 6, 7, 20}, c.computer);
    mem().HoldFlags.fill(0);
    mem().ForcedJump = 0;
    if (c.hold >= 0) mem().setHoldFlag(c.hold, 1);
    strategy.excluded = {c.excluded, kNoPoint, kNoPoint};
    rnd.push((c.r + 0.5) / 24.0);
    click(20);
    click(19);
    std::vector<MoveRecord> slides;
    for (const MoveRecord& m : log.moves)
      if (m.kind == MoveKind::Slide) slides.push_back(m);
    EXPECT_TRUE(score.results.empty()) << "r " << c.r;
    if (c.from < 0) {
      EXPECT_TRUE(slides.empty());
      EXPECT_EQ(mem().ForcedJump, 1);
      EXPECT_EQ(strategy.forcedSeen.back(), 1);
    } else {
      ASSERT_EQ(slides.size(), 1u) << "r " << c.r;
      EXPECT_EQ(slides[0].from, c.from) << "r " << c.r;
      EXPECT_EQ(slides[0].to, c.to);
    }
  }
}

TEST_F(ComputerTurn, SlideTakesOneSecondAndLeavesTheTrailForTimer5) {
  position({0, 1, 2, 3}, {16, 17, 18, 22});
  strategy.slides = {ai::Move{22, 23}};
  const std::int64_t before = time.monotonicMs();
  game.ComputerZug();
  EXPECT_EQ(time.monotonicMs() - before, 1000);
  EXPECT_EQ(pos().Board[23], kComputer);
  EXPECT_EQ(log.count(MoveKind::Slide), 1);  // the strategy's slide ends the turn: no fallback slide
  EXPECT_TRUE(time.isActive(TimerId::Timer5));
  EXPECT_EQ(pos().MoveCount, 0);  // computer moves never count
}

TEST_F(ComputerTurn, SlideOutOfOneMillIntoAnotherRemoves) {
  // 9 -> 22 leaves the mill 12-9-13 and closes 21-22-23.
  position({0, 3, 10, 5}, {12, 9, 13, 21, 23});
  strategy.slides = {ai::Move{9, 22}};
  game.ComputerZug();
  EXPECT_EQ(log.count(MoveKind::Remove), 1);
  EXPECT_EQ(countPieces(pos().Board, kHuman), 3);
}

// The computer's removal sound drops the placing or moving sound its turn
// plays right after it; a placement with prompt sounds before the mill.
TEST_F(ComputerTurn, RemovalSoundDropsTheFollowingMoveSound) {
  struct Case {
    bool placing;
    ai::PlacementKind kind;
    std::vector<int> kinds;  // kinds of the sounds of the computer's turn
    std::vector<bool> heard;
  };
  const Case cases[] = {
      {false, ai::PlacementKind::WithoutPrompt, {1, 2, 1}, {true, true, false}},
      {true, ai::PlacementKind::WithoutPrompt, {0, 2, 0}, {true, true, false}},
      {true, ai::PlacementKind::WithPrompt, {0, 0, 2}, {true, true, true}},
  };
  for (const Case& c : cases) {
    if (c.placing) {
      start(1);
      settle();
      pos().Board[1] = pos().Board[4] = kComputer;
      pos().Board[10] = pos().Board[11] = kHuman;
      pos().HumanPlaced = pos().ComputerPlaced = 2;
      strategy.placements = {{2, c.kind}};
    } else {
      position({0, 3, 10, 12}, {16, 17, 18, 22});
      strategy.slides = {ai::Move{22, 21}};
    }
    click(c.placing ? 20 : 0);
    if (!c.placing) click(5);
    ASSERT_GE(sound.sounds.size(), c.kinds.size());
    const std::size_t from = sound.sounds.size() - c.kinds.size();
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ(sound.sounds[from + i].kind, c.kinds[i]) << i;
      EXPECT_EQ(sound.sounds[from + i].number > 0, c.heard[i]) << i;
    }
    EXPECT_EQ(log.count(MoveKind::Remove), 1);
    log.moves.clear();
    sound.sounds.clear();
    settle();
  }
}

TEST_F(ComputerTurn, RemovalShowsItsTextAndPausesBeforeThePieceGoes) {
  position({0, 3, 10, 12}, {16, 17, 18, 22});
  strategy.slides = {ai::Move{22, 21}};
  click(0);
  const std::int64_t before = time.monotonicMs();
  click(5);
  // 0.1 s before the turn, 1 s slide, 0.62 + 0.62 + 0.5 s pause, 0.5 s wait.
  EXPECT_EQ(time.monotonicMs() - before, 100 + 1000 + 1740 + 500);
  EXPECT_EQ(game.status(), "The computer closed a mill and is allowed to remove one of your pieces.");
  EXPECT_EQ(pos().Board[3], kEmpty);  // the lowest removable piece
}

}  // namespace
}  // namespace quarn::testing
