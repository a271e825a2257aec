// The between-games flow against windows that log what they are asked: the
// overlay's sequence and pauses, result then start, the restart after a
// change of screen, the start dialog's actions and the dialogs' keys.
#include <gtest/gtest.h>

#include <utility>

#include "game/dialog_flow.h"
#include "tests/game_fakes.h"
#include "tests/state_access.h"

namespace quarn::testing {
namespace {

// Logs every window and pause in the order they come.
class LoggedWindows : public DialogWindows {
 public:
  void dim() override { log.push_back("dim"); }
  void undim() override { log.push_back("undim"); }
  Answer yesNo(const std::string&) override {
    log.push_back("yesno");
    return answer;
  }
  void message(const std::string&) override { log.push_back("message"); }
  void result(const std::string& heading, int y) override {
    log.push_back("result " + heading + " @" + std::to_string(y));
  }
  void start() override {
    log.push_back("start");
    if (onStart) onStart();
  }
  void prepareStart() override {
    log.push_back("prepareStart");
    if (onPrepare) onPrepare();
  }
  // With later, the overlay, the result and the start dialog answer when
  // the test calls answerPending(), as a window's event loop would.
  void dimThen(std::function<void()> laid) override { then(&LoggedWindows::dim, std::move(laid)); }
  void resultThen(const std::string& heading, int y, std::function<void()> closed) override {
    result(heading, y);
    later ? void(pending = std::move(closed)) : closed();
  }
  void startThen(std::function<void()> closed) override { then(&LoggedWindows::start, std::move(closed)); }
  void answerPending() { std::exchange(pending, nullptr)(); }
  bool screenChanged() override { return changed; }
  void prepareRestart() override { log.push_back("prepareRestart"); }
  bool programEnded() override { return ended; }

  std::vector<std::string> log;
  Answer answer = Answer::Yes;
  bool changed = false;
  bool ended = false;
  std::function<void()> onStart;
  std::function<void()> onPrepare;  // the time building the start dialog takes
  bool later = false;
  std::function<void()> pending;

 private:
  void then(void (LoggedWindows::*modal)(), std::function<void()> answered) {
    (this->*modal)();
    later ? void(pending = std::move(answered)) : answered();
  }
};

// The view and the clock log into the same list.
class LoggedView : public NullView {
 public:
  explicit LoggedView(std::vector<std::string>& log) : log_(log) {}
  void inactiveSyms() override { log_.push_back("inactiveSyms"); }
  void refresh() override { log_.push_back("refresh"); }

 private:
  std::vector<std::string>& log_;
};

class LoggedTime : public VirtualTime {
 public:
  explicit LoggedTime(std::vector<std::string>& log) : log_(log) {}
  void wait(int ms) override {
    log_.push_back("wait " + std::to_string(ms));
    VirtualTime::wait(ms);
  }

 private:
  std::vector<std::string>& log_;
};

class DialogFlowTest : public ::testing::Test {
 protected:
  DialogFlowTest() {
    flow.setGame(game);
    time.setSink(&game);
  }

  LoggedWindows windows;
  LoggedView view{windows.log};
  LoggedTime time{windows.log};
  ScriptedRandom rnd{{}, 7};
  MemorySettings settings;
  FakeSound sound;
  FakeScore score;
  FakeDesktop desktop;
  FakeProgram program;
  ScriptedStrategy strategy;
  DialogFlow flow{windows, view, time, settings, sound, program};
  GameController game{Ports{view, time, time, rnd, settings, flow, sound, score, desktop, program, strategy}};
};

TEST_F(DialogFlowTest, TheResultOverlayLeadsThroughTheResultToTheStartDialog) {
  struct Case {
    bool english;
    int guest;
    std::string result;
  };
  const Case cases[] = {
      {true, 0, "result The computer won this game. @21"},
      {true, 1, "result The computer won this game.\n This round is not counted. @18"},
      {false, 1, "result Der Computer hat dieses Spiel gewonnen.\n Diese Runde wird nicht gewertet. @18"},
  };
  for (const Case& c : cases) {
    windows.log.clear();
    game.globals.edition = c.english ? Edition::English : Edition::German;
    game.globals.GuestRound = c.guest;
    flow.setResultHeading(c.english ? "The computer won this game." : "Der Computer hat dieses Spiel gewonnen.");
    flow.showEndOverlay(OverlayTarget::ResultDialog);
    const std::vector<std::string> expected{"dim",          "wait 700", c.result,       "refresh", "prepareStart",
                                            "wait 800",     "inactiveSyms", "start", "undim"};
    EXPECT_EQ(windows.log, expected);
    EXPECT_EQ(game.globals.OverlayNext, OverlayTarget::ResultDialog);
  }
}

TEST_F(DialogFlowTest, TheStartOverlayWaitsAndDimsTheBarTexts) {
  flow.firstOverlay();
  const std::vector<std::string> expected{"dim", "prepareStart", "wait 150", "inactiveSyms", "start", "undim"};
  EXPECT_EQ(windows.log, expected);
  EXPECT_EQ(game.globals.OverlayNext, OverlayTarget::StartDialog);
}

// The start dialog is built inside the pause before it: the pause ends when
// it would have ended, and a build longer than the pause leaves none.
TEST_F(DialogFlowTest, TheStartDialogIsBuiltWithinThePauseBeforeIt) {
  for (const auto& [buildMs, waitMs] : {std::pair{40, 110}, std::pair{150, 0}, std::pair{200, 0}}) {
    windows.log.clear();
    windows.onPrepare = [this, buildMs = buildMs] { time.advance(buildMs); };
    const std::int64_t from = time.monotonicMs();
    flow.firstOverlay();
    const std::vector<std::string> expected{"dim",          "prepareStart", "wait " + std::to_string(waitMs),
                                            "inactiveSyms", "start",        "undim"};
    EXPECT_EQ(windows.log, expected) << buildMs;
    EXPECT_EQ(time.monotonicMs() - from, std::max(buildMs, 150)) << buildMs;
  }
}

TEST_F(DialogFlowTest, AfterAChangeOfScreenContinueRestartsThroughTheCloseAction) {
  windows.changed = true;
  flow.setResultHeading("Draw.");
  flow.showEndOverlay(OverlayTarget::ResultDialog);
  const std::vector<std::string> expected{"dim", "wait 700", "result Draw. @21", "refresh", "prepareRestart", "undim"};
  EXPECT_EQ(windows.log, expected);
  EXPECT_EQ(program.exits, 1);
  EXPECT_EQ(settings.read("Settings", "Color_auto"), "1");  // the start dialog's choices written back
}

TEST_F(DialogFlowTest, NothingOpensOnceTheProgramHasEnded) {
  windows.ended = true;
  flow.showEndOverlay(OverlayTarget::ResultDialog);
  const std::vector<std::string> expected{"dim", "wait 700", "undim"};
  EXPECT_EQ(windows.log, expected);
}

// With windows that answer from the event loop, the input that ended a game
// returns with the overlay up, and the next game starts from the start
// dialog outside it; the finished game's sequence ends when the overlay goes.
TEST_F(DialogFlowTest, TheNextGameStartsAfterTheFinishedGamesInputHasReturned) {
  windows.later = true;
  settings.write(settings::kColor, "1");
  game.Start(MouseButton::Left, false);
  time.advance(400);
  windows.log.clear();
  game.KeyDown(Key::Escape);  // nothing placed yet: back to the start dialog
  EXPECT_EQ(windows.log, std::vector<std::string>{"dim"});
  EXPECT_TRUE(game.busy());
  windows.answerPending();
  EXPECT_EQ(windows.log.back(), "start");
  EXPECT_EQ(game.gamesStarted(), 1u);
  flow.startGame(false);  // the start dialog's "Start Game"
  EXPECT_EQ(game.gamesStarted(), 2u);
  EXPECT_TRUE(game.busy());  // the finished game's sequence still waits for the overlay
  windows.answerPending();
  EXPECT_EQ(windows.log.back(), "undim");
  EXPECT_FALSE(game.busy());
  // The new game takes the player's input.
  time.advance(400);
  game.ImageMouseDown(10, MouseButton::Left);
  EXPECT_EQ(game.state().pos().Board[10], kHuman);
}

TEST_F(DialogFlowTest, YesNoAnswersOnlyYesOrNo) {
  for (const auto& [given, returned] :
       {std::pair{Answer::Yes, Answer::Yes}, {Answer::No, Answer::No}, {Answer::None, Answer::No}}) {
    windows.answer = given;
    EXPECT_EQ(flow.askYesNo("?"), returned);
  }
}

TEST_F(DialogFlowTest, StartActions) {
  settings.write("Settings", "Design", "10");
  settings.write("Settings", "Color", "1");
  GameState& s = stateOf(game);
  posOf(s).Board[5] = kHuman;
  posOf(s).Board[9] = kComputer;
  memoryOf(s).TrapWatch = 1;
  StartChoices choices = flow.loadChoices();
  // A design step: the next design, the game's variables reset, the board
  // empty and the next rendering pass told to stop after the board.
  EXPECT_EQ(flow.designStep(choices), 0);
  EXPECT_EQ(settings.read("Settings", "Design"), "0");
  EXPECT_EQ(countPieces(posOf(s).Board, kHuman) + countPieces(posOf(s).Board, kComputer), 0);
  EXPECT_EQ(memoryOf(s).TrapWatch, 0);
  EXPECT_EQ(s.QuitEarly, 1);
  // Start: a new game.
  flow.startGame(false);
  EXPECT_EQ(game.gamesStarted(), 1u);
  EXPECT_EQ(game.status(), "It´s your turn, you must set a piece.");
  // Close: the choices written back, then the exit routine.
  flow.closeStart(choices);
  EXPECT_EQ(program.exits, 1);
  EXPECT_EQ(settings.read("Settings", "Level"), "2");
}

TEST(DialogKeys, YesNoAndMessageKeysByEdition) {
  struct Case {
    Key key;
    Answer english, german;
  };
  constexpr Answer Y = Answer::Yes, N = Answer::No, None = Answer::None;
  const Case cases[] = {{Key::Enter, Y, Y}, {Key::Y, Y, None},    {Key::J, None, Y},       {Key::N, N, N},
                        {Key::Escape, N, N}, {Key::F1, None, None}, {Key::Other, None, None}};
  for (const Case& c : cases) {
    EXPECT_EQ(yesNoKeyAnswer(c.key, true), c.english);
    EXPECT_EQ(yesNoKeyAnswer(c.key, false), c.german);
  }
  for (Key k : {Key::Enter, Key::Escape}) EXPECT_TRUE(messageKeyCloses(k));
  for (Key k : {Key::Y, Key::N, Key::F1, Key::Other}) EXPECT_FALSE(messageKeyCloses(k));
}

}  // namespace
}  // namespace quarn::testing
