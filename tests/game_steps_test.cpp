// The game's sequences as steps. With pauses that end from the clock, as on
// the window's real clock, a click returns while the computer's turn waits;
// input and ticks that arrive meanwhile wait too and come afterwards, and
// the game plays exactly as with pauses that pass at once.
#include "tests/game_fakes.h"

namespace quarn::testing {
namespace {

class Steps : public GameFixture {
 protected:
  Steps() {
    time.setPausesAsSteps(true);
    game.setAfterHeld([this](bool delivered) { delivered_ += delivered; });
  }
  int delivered_ = 0;
};

TEST_F(Steps, AClickReturnsWhileTheComputerThinksAndTheTurnEndsFromTheClock) {
  start(1);
  settle();
  click(0);
  EXPECT_TRUE(game.busy());
  EXPECT_TRUE(game.holding());
  EXPECT_EQ(log.count(MoveKind::HumanPlace), 0);  // the piece lands 0.1 s after the press
  time.advance(100);
  EXPECT_EQ(log.count(MoveKind::HumanPlace), 1);
  EXPECT_EQ(log.count(MoveKind::Place), 0);
  time.advance(1900);  // 3 x 0.62 s of thinking
  EXPECT_FALSE(game.busy());
  EXPECT_EQ(log.count(MoveKind::Place), 1);
  EXPECT_EQ(log.turns, 1);
  EXPECT_TRUE(time.isActive(TimerId::Timer4));
}

// The computer's first turn of a game is steps too: the start returns while
// the computer thinks, the start dialog's end follows the turn, and a click
// made meanwhile comes after both, through the input lock of a fresh start.
TEST_F(Steps, AGameStartReturnsDuringTheComputersFirstTurnAndEndsAfterIt) {
  settings.write(settings::kColor, "0");
  int heldWhenStarted = -1;
  game.Start(MouseButton::Left, false, [this, &heldWhenStarted] { heldWhenStarted = delivered_; });
  EXPECT_TRUE(game.holding());
  EXPECT_EQ(heldWhenStarted, -1);
  EXPECT_EQ(log.count(MoveKind::Place), 0);
  click(0);
  time.advance(3000);
  EXPECT_FALSE(game.busy());
  EXPECT_EQ(log.count(MoveKind::Place), 1);
  EXPECT_EQ(heldWhenStarted, 0);
  EXPECT_EQ(delivered_, 1);
  EXPECT_EQ(log.count(MoveKind::HumanPlace), 0);
}

TEST_F(Steps, InputDuringAPauseComesAfterTheTurnInItsOrderThroughTheSameGuards) {
  start(1);
  settle();
  click(0);
  time.advance(3000);
  click(2);  // the second placement; the computer thinks again
  time.advance(200);
  ASSERT_TRUE(game.holding());
  click(2);
  click(0);
  EXPECT_EQ(s().SelectedPoint, kNoPoint);  // nothing acted during the pause
  EXPECT_EQ(log.count(MoveKind::HumanPlace), 2);
  time.advance(2000);
  // Delivered once the turn had armed the prompt timer: a press on an own
  // piece then only selects it, the later press last.
  EXPECT_EQ(delivered_, 2);
  EXPECT_EQ(s().SelectedPoint, 0);
  EXPECT_EQ(log.count(MoveKind::HumanPlace), 2);
}

TEST_F(Steps, ATickDueDuringAPauseComesOnceAndNotAfterItsTimerWasStopped) {
  // The computer's pieces 0..3 are shut in: its turn ends in the player's
  // win, whose presentation pauses 2 s.
  position({4, 5, 6, 7, 10}, {0, 1, 2, 3});
  click(10);
  click(14);
  time.advance(200);
  ASSERT_TRUE(game.holding());
  ASSERT_EQ(s().WinShowing, 1);
  const std::string clock = game.clock();
  time.start(TimerId::Timer3);  // due twice within the pause
  time.advance(1500);
  EXPECT_EQ(game.clock(), clock);
  time.advance(400);
  EXPECT_FALSE(game.busy());
  EXPECT_EQ(delivered_, 1);
  EXPECT_EQ(game.clock(), "0:01");

  // A prompt tick that fell due in a pause after which the sequence stops
  // its timer never comes.
  position({4, 5, 6, 7, 10}, {0, 1, 2, 3});
  s().GameOver = 0;
  delivered_ = 0;
  click(10);
  click(14);
  time.start(TimerId::Timer4);
  time.advance(2500);
  EXPECT_EQ(delivered_, 0);
}

TEST_F(Steps, AQuestionWaitsForItsAnswerWhileTheClockTicks) {
  // Only the computer's piece on 14 can move; its fifteenth turn without a
  // mill asks whether the player gives up.
  position({4, 5, 6, 7, 20}, {0, 1, 2, 3, 14});
  pos().GiveUpCnt = 14;
  dialogs.answerLater = true;
  time.start(TimerId::Timer3);
  click(20);
  click(19);
  time.advance(200);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_TRUE(game.busy());
  EXPECT_FALSE(game.holding());
  time.advance(2000);
  EXPECT_EQ(game.clock(), "0:02");
  EXPECT_EQ(log.count(MoveKind::Slide), 0);
  dialogs.pendingAnswer(Answer::No);
  time.advance(3000);
  EXPECT_FALSE(game.busy());
  EXPECT_EQ(log.count(MoveKind::Slide), 1);
  EXPECT_EQ(pos().GiveUpCnt, 8);
}

TEST_F(Steps, AClickHeldBeforeTheEndOfAGameNeverReachesTheNextGame) {
  // The player's slide 3 -> 5 is the fiftieth move: the computer, with more
  // pieces, wins at once, and the next game starts from the overlay.
  position({3, 10}, {0, 1, 2, 20, 22});
  settings.write(settings::kLimit, "1");
  pos().MoveCount = 48;
  dialogs.onOverlay = [this](OverlayTarget) {
    dialogs.onOverlay = nullptr;
    settings.write(settings::kLimit, "0");
    start(1);  // the player begins
  };
  click(3);
  game.ImageMouseDown(5, MouseButton::Left);  // the move: 0.1 s pause, then the computer
  ASSERT_TRUE(game.holding());
  click(12);  // during the pause: it would place a piece in the next game
  time.advance(3000);
  ASSERT_EQ(score.results, std::vector<std::string>{"computer"});
  EXPECT_EQ(game.gamesStarted(), 1u);
  EXPECT_EQ(countPieces(pos().Board, kHuman), 0);
  EXPECT_EQ(delivered_, 0);
}

// The same moves, prompts, sounds and results with pauses as steps as with
// pauses that pass at once.
struct Record {
  std::vector<std::pair<int, int>> moves;
  std::vector<std::string> statuses, results;
  std::vector<FakeSound::Sound> sounds;
};

class Play : public GameFixture {
 public:
  Play(bool steps) { time.setPausesAsSteps(steps); }
  void TestBody() override {}
  Record record() const {
    Record r;
    for (const MoveRecord& m : log.moves) r.moves.push_back({m.from, m.to});
    r.statuses = view.statuses;
    r.results = score.results;
    r.sounds = sound.sounds;
    return r;
  }
  using GameFixture::click;
  using GameFixture::position;
  using GameFixture::settle;
  using GameFixture::start;
  // Lets time pass up to ms after the last such point, however long the
  // turn took in the call that began it.
  void until(int ms) {
    next_ += ms;
    time.advance(static_cast<int>(next_ - time.monotonicMs()));
  }

 private:
  std::int64_t next_ = 0;
};

TEST(StepsAgree, WithPausesThatPassAtOnce) {
  const auto game = [](bool steps, int which) {
    Play p(steps);
    if (which == 0) {
      // Placing, with the computer closing mills and removing.
      p.start(1);
      p.until(400);
      for (int point : {0, 8, 16, 3, 11, 19, 5, 13, 21}) {
        p.click(point);
        p.until(6000);
      }
    } else {
      // Moving: the computer shut in loses.
      p.position({4, 5, 6, 7, 10}, {0, 1, 2, 3});
      p.click(10);
      p.click(14);
      p.until(6000);
    }
    return p.record();
  };
  for (int which : {0, 1}) {
    const Record atOnce = game(false, which);
    EXPECT_FALSE(atOnce.moves.empty());
    const Record steps = game(true, which);
    EXPECT_EQ(steps.moves, atOnce.moves) << which;
    EXPECT_EQ(steps.statuses, atOnce.statuses) << which;
    EXPECT_EQ(steps.results, atOnce.results) << which;
    EXPECT_EQ(steps.sounds, atOnce.sounds) << which;
  }
}

}  // namespace
}  // namespace quarn::testing
