// Fakes of the game's ports and a fixture that runs the real controller in
// virtual time with a strategy the test controls.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_controller.h"
#include "game/virtual_time.h"
#include "tests/state_access.h"

namespace quarn::testing {

// Keeps what the controller shows so that tests can read it back. Texts, rings and piece controls
// pile up as histories, while the clock and the label keep just their latest value; calls not
// overridden here fall through to NullView.
class FakeView : public NullView {
 public:
  void setStatus(const std::string& text) override { statuses.push_back(text); }
  void showComputerLabel(bool visible) override { computerLabel = visible; }
  void setClock(const std::string& text) override { clock = text; }
  void inactiveSyms() override { ++dimmed; }
  void drawDropRing(int point) override { rings.push_back(point); }
  void showPieceControl(PointValue side, int index, int point, int size) override {
    shown.push_back({side, index, point, size});
  }
  void hideStocks() override { stocksHidden = true; }

  struct Shown {
    PointValue side;
    int index, point, size;
  };
  std::vector<std::string> statuses;
  std::vector<int> rings;
  std::vector<Shown> shown;
  std::string clock;
  bool computerLabel = false;
  // Latched by hideStocks() and not reset when a further game starts within the same test.
  bool stocksHidden = false;
  int dimmed = 0;
};

class FakeDialogs : public DialogPort {
 public:
  Answer askYesNo(const std::string& question) override {
    questions.push_back(question);
    if (onQuestion) onQuestion();
    if (answers.empty()) return Answer::No;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  // With answerLater the question stays open until the test calls pendingAnswer.
  void askYesNoThen(const std::string& question, std::function<void(Answer)> answered) override {
    if (!answerLater) {
      DialogPort::askYesNoThen(question, std::move(answered));
      return;
    }
    questions.push_back(question);
    pendingAnswer = std::move(answered);
  }
  void setResultHeading(const std::string& text) override { headings.push_back(text); }
  void showEndOverlay(OverlayTarget overlayNext) override {
    overlays.push_back(overlayNext);
    if (onOverlay) onOverlay(overlayNext);
  }

  std::deque<Answer> answers;  // "no" when empty
  bool answerLater = false;
  std::function<void(Answer)> pendingAnswer;
  std::vector<std::string> questions, messages, headings;
  std::vector<OverlayTarget> overlays;
  std::function<void()> onQuestion;
  std::function<void(OverlayTarget)> onOverlay;
};

class FakeSound : public SoundPort {
 public:
  bool playerAvailable() override { return true; }
  void played(SoundKind kind, int number) override { sounds.push_back({static_cast<int>(kind), number}); }
  struct Sound {
    int kind, number;
    friend bool operator==(const Sound&, const Sound&) = default;
  };
  std::vector<Sound> sounds;
};

class FakeScore : public ScorePort {
 public:
  // The three outcomes share one list, so comparing it with a single entry also proves that no
  // second result was recorded.
  void recordPlayerWin(bool) override { results.push_back("player"); }
  void ScoreComputerWin(bool) override { results.push_back("computer"); }
  void ScoreDraw(bool) override { results.push_back("draw"); }
  std::vector<std::string> results;
};

class FakeDesktop : public DesktopPort {
 public:
  void open(const std::string& target) override { opened.push_back(target); }
  std::vector<std::string> opened;
};

class FakeProgram : public ProgramPort {
 public:
  void ExitProgram() override { ++exits; }
  int exits = 0;
};

class MoveLog : public GameObserver {
 public:
  void moved(const MoveRecord& m) override { moves.push_back(m); }
  void computerTurnEnded() override { ++turns; }
  int count(MoveKind kind) const {
    int n = 0;
    for (const MoveRecord& m : moves) n += m.kind == kind;
    return n;
  }
  std::vector<MoveRecord> moves;
  int turns = 0;
};

// The computer's choices as the test sets them: queued answers first; then
// the first empty point, the lowest removable piece and no slide or jump, so
// that the fallback search of the dispatcher moves.
class ScriptedStrategy : public ComputerStrategy {
 public:
  ai::Placement ChoosePlacement(ai::ComputerMemory&, const BoardArray& board, int, bool, RandomSource&) override {
    if (!placements.empty()) {
      const ai::Placement p = placements.front();
      placements.pop_front();
      return p;
    }
    for (int p = 0; p < kPoints; ++p)
      if (board[p] == kEmpty) return {p, ai::PlacementKind::WithoutPrompt};
    return {};
  }
  int TrapRecording(ai::ComputerMemory&, const BoardArray&) override { return 0; }
  int ChooseRemoval(const BoardArray& board, int, RandomSource&) override {
    for (int p = 0; p < kPoints; ++p)
      if (mayRemove(board, p, kHuman)) return p;
    return kNoPoint;
  }
  ai::Move IntelligentJump_Level1(const BoardArray&) override {
    ++jumpCalls;
    return pop(jumps);
  }
  ai::Move IntelligentJump(const BoardArray&, int, int forcedJump, RandomSource&) override {
    ++jumpCalls;
    forcedSeen.push_back(forcedJump);
    return pop(jumps);
  }
  ai::SlideChoice IntelligentMove(ai::ComputerMemory&, const BoardArray&, int, RandomSource&) override {
    ++moveCalls;
    return {pop(slides), excluded};
  }

  std::deque<ai::Placement> placements;
  std::deque<ai::Move> slides, jumps;
  ai::Exclusions excluded;  // handed to the fallback search with every slide choice
  std::vector<int> forcedSeen;
  int jumpCalls = 0, moveCalls = 0;

 private:
  static ai::Move pop(std::deque<ai::Move>& q) {
    // An empty queue yields a default Move, meaning no move. Queuing ai::Move{} does the same for
    // one call and lets a real move follow it.
    if (q.empty()) return {};
    const ai::Move m = q.front();
    q.pop_front();
    return m;
  }
};

class GameFixture : public ::testing::Test {
 protected:
  // Timer ticks reach the controller only once it is the sink, so this comes before any test can
  // advance the time.
  GameFixture() { time.setSink(&game); }

  GameState& s() { return stateOf(game); }
  // The position and the computer's memory, for a test to set up.
  BoardState& pos() { return posOf(stateOf(game)); }
  ai::ComputerMemory& mem() { return memoryOf(stateOf(game)); }

  // A game started from the start dialog; color 1 lets the player begin.
  void start(int color) {
    // Must be written before Start, which goes by it; with 0 the computer has already placed its
    // first piece when Start returns.
    settings.write(settings::kColor, std::to_string(color));
    game.Start(MouseButton::Left, false);
  }
  // Long enough for the prompt and the input unlock.
  void settle() { time.advance(400); }

  // A moving-phase position: 24 characters '0', '1' (player), '2' (computer).
  // The mill baselines start at the complete mills on the board.
  void position(std::string_view board) {
    GameState& st = s();
    BoardArray b{};
    for (int p = 0; p < kPoints; ++p) b[p] = static_cast<PointValue>(board[p] - '0');
    BoardState& at = pos();
    const int moves = at.MoveCount, giveUp = at.GiveUpCnt;
    st.rules.setUp(b, kPiecesPerSide, kPiecesPerSide, moves, giveUp);
    st.ComputerBusy = 0;
    st.SelectedPoint = kNoPoint;
    game.globals.InputLock = 0;  // a game in play: the board takes clicks
  }

  void position(std::initializer_list<int> human, std::initializer_list<int> computer) {
    std::string b(kPoints, '0');
    for (int p : human) b[p] = '1';
    // Written second, so a point named in both lists ends up as the computer's.
    for (int p : computer) b[p] = '2';
    position(b);
  }

  std::string boardText() const {
    std::string b;
    for (PointValue v : game.state().pos().Board) b += static_cast<char>('0' + v);
    return b;
  }

  // A click that completes the player's turn also runs the computer's reply before returning, and
  // virtual time moves on with it.
  void click(int p) { game.ImageMouseDown(p, MouseButton::Left); }
  bool soundPlayed(int kind, int number) const {
    // Searches everything since the list was last cleared, so an earlier identical sound matches
    // too.
    for (const auto& x : sound.sounds)
      if (x.kind == kind && x.number == number) return true;
    return false;
  }

  VirtualTime time;
  ScriptedRandom rnd{{}, 7};
  MemorySettings settings;
  FakeView view;
  FakeDialogs dialogs;
  FakeSound sound;
  FakeScore score;
  FakeDesktop desktop;
  FakeProgram program;
  ScriptedStrategy strategy;
  MoveLog log;
  // Declared last because it is built from the members above; they exist before it and outlive it
  // on destruction.
  GameController game{Ports{view, time, time, rnd, settings, dialogs, sound, score, desktop, program, strategy, &log}};
};

}  // namespace quarn::testing
