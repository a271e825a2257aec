// The keys, abandoning a game, the close request and the sounds that go with
// them.
#include "tests/game_fakes.h"

namespace quarn::testing {
namespace {

// Drives a started game through the fakes: each test sends a key or a close request, then reads
// what was recorded as questions, overlays, results, sounds and status. Whether a piece has been
// placed decides the path: with none, leaving goes straight to the start dialog, otherwise a
// question comes first and its answer must be queued beforehand. placedGame settles before its
// click because board input is locked just after a start, and again afterwards so the computer's
// reply is finished.
class Keys : public GameFixture {
 protected:
  // A started game with one placement of each side.
  void placedGame() {
    start(1);
    settle();
    click(10);
    settle();
  }
};

TEST_F(Keys, EscapeBeforeTheFirstPlacementGoesBackToTheStartDialog) {
  start(1);
  settle();
  game.KeyDown(Key::Escape);
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(dialogs.overlays, std::vector<OverlayTarget>{OverlayTarget::StartDialog});
  EXPECT_TRUE(score.results.empty());
  // Timer3 drives the game clock, so leaving must stop it as well as show the dialog.
  EXPECT_FALSE(time.isActive(TimerId::Timer3));
}

TEST_F(Keys, EscapeAnsweredNoKeepsTheGameAndItsClock) {
  placedGame();
  const std::string before = boardText();
  dialogs.answers = {Answer::No};
  game.KeyDown(Key::Escape);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], "Do you really want to abort this game?\r\nThe computer wins in this case.");
  EXPECT_EQ(view.dimmed, 1);
  EXPECT_TRUE(time.isActive(TimerId::Timer3));
  // A copy taken before time advances; one second is one clock tick, so an unchanged text would
  // mean the clock stayed stopped after the question.
  const std::string clock = view.clock;
  time.advance(1000);
  EXPECT_NE(view.clock, clock);
  EXPECT_EQ(boardText(), before);
  EXPECT_TRUE(dialogs.overlays.empty());
}

TEST_F(Keys, EscapeAnsweredYesIsTheComputersWin) {
  placedGame();
  dialogs.answers = {Answer::Yes};
  game.KeyDown(Key::Escape);
  EXPECT_EQ(score.results, std::vector<std::string>{"computer"});
  EXPECT_EQ(dialogs.headings.back(), "The computer won this game.");
  EXPECT_EQ(dialogs.overlays, std::vector<OverlayTarget>{OverlayTarget::ResultDialog});
  EXPECT_EQ(game.status(), "The game is finished.");
  EXPECT_EQ(sound.sounds.back(), (FakeSound::Sound{6, 15}));
  EXPECT_EQ(s().GameOver, 0);
}

// Alt+F4 acts like Escape; Alt holds for five seconds and swallows every
// other key meanwhile.
TEST_F(Keys, AltF4AndTheAltTimeout) {
  // waitMs passes after the key event, so it is the time Alt has been held when the next step
  // comes: at 4999 ms F4 still asks, at 5000 ms the hold has expired.
  struct Step {
    Key key;
    bool up;
    int waitMs;
  };
  struct Case {
    std::vector<Step> steps;
    bool asks;
  };
  const Case cases[] = {
      {{{Key::Alt, false, 0}, {Key::F4, false, 0}}, true},
      {{{Key::Alt, false, 4999}, {Key::F4, false, 0}}, true},
      {{{Key::Alt, false, 5000}, {Key::F4, false, 0}}, false},
      {{{Key::Alt, false, 0}, {Key::Alt, true, 0}, {Key::F4, false, 0}}, false},
      {{{Key::Alt, false, 0}, {Key::Escape, false, 0}}, false},
      {{{Key::F4, false, 0}}, false},
  };
  placedGame();
  for (const Case& c : cases) {
    dialogs.questions.clear();
    // No keeps the same game running, so every case starts with pieces placed.
    dialogs.answers = {Answer::No};
    for (const Step& st : c.steps) {
      if (st.up)
        game.KeyUp(st.key);
      else
        game.KeyDown(st.key);
      time.advance(st.waitMs);
    }
    EXPECT_EQ(dialogs.questions.size(), c.asks ? 1u : 0u);
    // Releases an Alt the case left held. Without it, the Alt of the Alt and Escape case would
    // carry over and make the final lone F4 ask.
    game.KeyUp(Key::Alt);
  }
}

TEST_F(Keys, AltF4BeforeTheFirstPlacementAsksNothing) {
  start(1);
  settle();
  game.KeyDown(Key::Alt);
  game.KeyDown(Key::F4);
  EXPECT_TRUE(dialogs.questions.empty());
  // The missing question alone would also fit an ignored key; the overlay shows that the key
  // acted.
  EXPECT_EQ(dialogs.overlays, std::vector<OverlayTarget>{OverlayTarget::StartDialog});
}

TEST_F(Keys, EndQuitsOnlyWithQuickExit) {
  placedGame();
  game.KeyDown(Key::End);
  EXPECT_EQ(program.exits, 0);
  settings.write(settings::kQuickExit, "1");
  settings.write(settings::kTimestamp, "01.01.2024 12:00");
  game.KeyDown(Key::End);
  EXPECT_EQ(program.exits, 1);
  EXPECT_EQ(settings.read(settings::kTimestamp), "");
  // Quitting this way records no win for the computer, unlike a confirmed Escape.
  EXPECT_TRUE(score.results.empty());
}

TEST_F(Keys, F1OpensTheManualOfTheLanguage) {
  game.globals.AppFolder = "/opt/quarn/";
  game.KeyDown(Key::F1);
  // The edition changes between two presses in one session, so the manual must be chosen at each
  // key press.
  game.globals.edition = Edition::German;
  game.KeyDown(Key::F1);
  EXPECT_EQ(desktop.opened,
            (std::vector<std::string>{"/opt/quarn/Docs/Operation_Manual.pdf", "/opt/quarn/Docs/Bedienungsanleitung.pdf"}));
}

TEST_F(Keys, CloseRequest) {
  // Nothing placed: back to the start dialog without a question.
  start(1);
  settle();
  game.QueryUnload();
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(dialogs.overlays, std::vector<OverlayTarget>{OverlayTarget::StartDialog});

  // Confirmed: the computer's win with the given-up sound; the status stays.
  placedGame();
  dialogs.answers = {Answer::Yes};
  // Escape would replace this text with the finished message; the close request must leave it
  // alone.
  const std::string status = game.status();
  game.QueryUnload();
  EXPECT_EQ(score.results, std::vector<std::string>{"computer"});
  EXPECT_EQ(sound.sounds.back(), (FakeSound::Sound{6, 15}));
  EXPECT_EQ(game.status(), status);

  // During the player's win presentation it is ignored.
  s().WinShowing = 1;
  game.QueryUnload();
  game.KeyDown(Key::Escape);
  // Both counts are totals for the whole test: one question from the confirmed close, and one
  // overlay from each of the two earlier requests.
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.overlays.size(), 2u);
}

// An abandon confirmed in one game does not turn the next game's
// computer-won sound into the given-up one.
TEST_F(Keys, ConfirmedAbandonDoesNotLeakIntoTheNextGame) {
  placedGame();
  dialogs.answers = {Answer::Yes};
  dialogs.onOverlay = [this](OverlayTarget) {
    dialogs.onOverlay = nullptr;
    start(1);
  };
  // The next game starts inside this call, while the abandoned game's ending is still running.
  game.KeyDown(Key::Escape);
  settle();
  position({0, 1, 2, 3}, {16, 17, 19, 22, 23});
  settings.write(settings::kLimit, "1");
  // The slide 3 to 5 raises the count from 49 to the limit of 50, and five computer pieces against
  // four give the computer an ordinary win.
  pos().MoveCount = 49;
  click(3);
  click(5);
  EXPECT_EQ(score.results, (std::vector<std::string>{"computer", "computer"}));
  EXPECT_TRUE(soundPlayed(4, 13));
}

}  // namespace
}  // namespace quarn::testing
