// The running program on its real widgets: whole games played with real
// mouse and key events on the test clock, and the window and the headless
// driver agreeing event for event on the same actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "app/game_app.h"
#include "app/message_dialog.h"
#include "app/result_dialog.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"
#include "game/geometry.h"
#include "game/screen_neighbours.h"
#include "game/texts.h"
#include "rules/rules.h"
#include "tests/qt/qt_test_app.h"
#include "tests/referee.h"
#include "ui/overlay.h"
#include "ui/render.h"
#include "tests/state_access.h"

namespace quarn {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

QPoint pointCentre(int p) {  // window coordinates, as the driver's commands aim
  return {kBoardBoxLeft + kPointCells[p].x + kGripOffset, kBoardBoxTop + kPointCells[p].y + kGripOffset};
}
QPoint handleSpot(int k) { return {kLeftColumnLeft + kStockHandleLeft + 10, kColumnTop + stockHandleTop(k) + 10}; }

// The arrow keys that walk the board's focus point from a to b, fewest first.
std::vector<Qt::Key> arrowPath(int a, int b) {
  static constexpr Qt::Key kArrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
  std::vector<int> from(kPoints, -1), by(kPoints, -1);
  std::vector<int> queue{a};
  from[a] = a;
  for (std::size_t i = 0; i < queue.size(); ++i)
    for (int d = 0; d < kScreenDirections; ++d) {
      const int n = kScreenNeighbours[queue[i]][d];
      if (n >= 0 && from[n] < 0) {
        from[n] = queue[i];
        by[n] = d;
        queue.push_back(n);
      }
    }
  std::vector<Qt::Key> keys;
  for (int p = b; p != a && from[p] >= 0; p = from[p]) keys.insert(keys.begin(), kArrows[by[p]]);
  return keys;
}

bool closesMill(BoardArray b, int from, int to) {
  if (isPoint(from)) b[from] = kEmpty;
  b[to] = kHuman;
  for (const Mill& m : kMillTable)
    if ((m[0] == to || m[1] == to || m[2] == to) && b[m[0]] == kHuman && b[m[1]] == kHuman && b[m[2]] == kHuman)
      return true;
  return false;
}

// One run of the program on the test clock with an isolated store and home,
// played by a scripted player through the real widgets. Every action is also
// written down as a command of `quarn-sim script`.
class Session {
 public:
  struct Setup {
    int level = 2;
    int colour = 1;  // "Color": 1 the player begins
    int limit = 1;
    int games = 1;   // started from the start dialog before it is closed
    bool english = true;  // the edition
    bool plain = false;
    bool keys = false;  // every click as arrow keys to the point and Space or Enter on it; no drags
    unsigned seed = 7;
    // Instead of the random player: one step a turn; when they are used up
    // the game is abandoned. onStartDialog runs before the start dialog is
    // answered, onOverlay once while an overlay is up.
    std::vector<std::function<void(Session&)>> steps;
    std::function<bool(Session&, StartDialog&)> onStartDialog;  // true: done, not called again
    std::function<void(Session&)> onOverlay;
    std::function<void(Session&)> onYesNo;  // once, while the next yes/no question is open
    std::function<void(Session&)> afterStartUp;  // right after start-up, before any event is handled
  };

  explicit Session(const Setup& setup) : setup_(setup), rng_(setup.seed) {
    ensureApplication();
    store_.write(settings::kLevel, std::to_string(setup.level));
    store_.write(settings::kColor, std::to_string(setup.colour));
    store_.write(settings::kColorAuto, "0");
    store_.write(settings::kLimit, std::to_string(setup.limit));
    AppOptions options = testAppOptions(store_, home_, random_, sound_, trace_);
    options.english = setup.english;
    options.plain = setup.plain;
    app_ = std::make_unique<GameApp>(options);
    // The label over the board, each time it appears, reads as the status bar.
    app_->window().computerLabel()->installEventFilter(&labelWatch_);
  }

  GameApp& app() { return *app_; }
  GameController& game() { return app_->game(); }
  ui::MainWindow& window() { return app_->window(); }
  MemorySettings& store() { return store_; }
  std::string trace() const { return trace_.str(); }
  const std::vector<std::string>& script() const { return script_; }
  // What the computer's-turn label read, each time it appeared, next to the status bar.
  const std::vector<std::pair<QString, QString>>& labelShown() const { return labelWatch_.shown; }
  int actions() const { return actions_; }

  // Start-up, then the player's turns until the program has ended.
  void play() {
    ASSERT_EQ(app_->startUp(), -1);
    if (setup_.afterStartUp) setup_.afterStartUp(*this);
    QEventLoop loop;
    loop_ = &loop;
    // Every poll arms the next one first, so polls also run inside the modal
    // windows an action opens (a timer never fires again while its own
    // handler runs).
    polling_ = true;
    QTimer::singleShot(0, &loop, [this] { poll(); });
    QTimer::singleShot(60000, &loop, [this] {
      ADD_FAILURE() << "the session did not end";
      loop_->quit();
    });
    loop.exec();
    polling_ = false;
    loop_ = nullptr;
  }

  // ---- Real input at window coordinates ------------------------------------------------
  void press(QPoint at) {
    grabbed_ = window().childAt(at);
    if (!grabbed_) grabbed_ = &window();
    QTest::mousePress(grabbed_, Qt::LeftButton, {}, grabbed_->mapFrom(&window(), at));
  }
  void moveTo(QPoint at) {
    if (grabbed_) QTest::mouseMove(grabbed_, grabbed_->mapFrom(&window(), at));
  }
  void release(QPoint at) {
    if (grabbed_) QTest::mouseRelease(grabbed_, Qt::LeftButton, {}, grabbed_->mapFrom(&window(), at));
    grabbed_ = nullptr;
  }
  void click(int p) {
    record("click " + std::to_string(p));
    if (setup_.keys) {
      pressByKeys(p);
      settle();
      return;
    }
    press(pointCentre(p));
    release(pointCentre(p));
    settle();
  }
  // The focus point walked to p by the arrow keys (the first shows it), then
  // Space or Enter, by turns.
  void pressByKeys(int p) {
    ui::BoardBox* board = window().boardBox();
    if (board->focusPoint() < 0) QTest::keyClick(board, Qt::Key_Up);
    for (Qt::Key k : arrowPath(board->focusPoint(), p)) QTest::keyClick(board, k);
    EXPECT_EQ(board->focusPoint(), p);
    QTest::keyClick(board, (keyPresses_++ % 2) ? Qt::Key_Return : Qt::Key_Space);
  }
  void dragStock(int k, int p) {
    record("drag-stock " + std::to_string(k) + " " + std::to_string(p));
    press(handleSpot(k));
    moveTo(handleSpot(k) + QPoint(70, 0));
    moveTo(pointCentre(p));
    release(pointCentre(p));
    settle();
  }
  void dragPiece(int from, int to) {
    record("drag " + std::to_string(from) + " " + std::to_string(to));
    press(pointCentre(from));
    moveTo(pointCentre(to));
    app_->clock().advance(timerSpec(TimerId::Timer13).intervalMs);
    release(pointCentre(to));
    settle();
  }
  void key(int qtKey, const char* name) {
    record(std::string("key ") + name);
    QTest::keyClick(window().boardBox(), static_cast<Qt::Key>(qtKey));
    settle();
  }
  // What an input began runs on from the event loop (the overlay, the
  // dialogs after it, their answers): the driver waits until it is over, the
  // polls answering the dialogs meanwhile, so a step sees all of it.
  void settle() {
    QElapsedTimer waited;
    waited.start();
    while (!app_->ended() && (game().busy() || ui::currentOverlay() || ui::modalWidget()) &&
           waited.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  void wait(int ms) {
    record("wait " + std::to_string(ms));
    app_->clock().advance(ms);
  }
  void record(const std::string& command) { script_.push_back(command); }
  void abandon() {
    abandoning_ = true;
    key(Qt::Key_Escape, "Escape");
  }
  // The next yes/no question is answered with this (instead of yes for the
  // abandon question and either for the give-up offer).
  void answerNext(bool yes) { nextAnswer_ = yes ? 1 : 2; }
  // A stock piece dragged off the board and let go beside its column.
  void dragStockNowhere(int k) {
    record("drag-stock " + std::to_string(k) + " -");
    press(handleSpot(k));
    moveTo(handleSpot(k) + QPoint(80, 0));
    release(handleSpot(k) + QPoint(80, 0));
    settle();
  }
  // The trace lines from here on.
  std::size_t mark() const { return lines(trace()).size(); }
  std::vector<std::string> since(std::size_t m) const {
    const std::vector<std::string> all = lines(trace());
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(m, all.size())), all.end()};
  }

 private:
  void poll() {
    if (!polling_) return;
    QTimer::singleShot(0, app_.get(), [this] { poll(); });
    QWidget* modal = ui::modalWidget();
    if (modal && modal->isVisible()) {
      answer(modal);
      return;
    }
    // The overlay's own timer opens its dialog 100 ms after it is shown; the
    // driver lets that time pass on its clock too.
    if (ui::Overlay* o = ui::currentOverlay()) {
      if (o->alpha() == 0 && !overlayTimed_) {
        overlayTimed_ = true;
        if (setup_.onOverlay && gamesStarted_ > 0) {
          auto hook = std::move(setup_.onOverlay);
          setup_.onOverlay = nullptr;
          hook(*this);
        }
        app_->clock().advance(ui::Overlay::kTimer1Ms);
      }
      return;
    }
    overlayTimed_ = false;
    if (app_->ended()) {
      if (loop_) loop_->quit();
      return;
    }
    if (acting_ || gamesStarted_ == 0) return;  // an action is still running, or no game yet
    acting_ = true;
    playerTurn();
    acting_ = false;
  }

  void answer(QWidget* modal) {
    if (auto* d = dynamic_cast<StartDialog*>(modal)) {
      if (setup_.onStartDialog && setup_.onStartDialog(*this, *d)) setup_.onStartDialog = nullptr;
      if (gamesStarted_ < setup_.games) {
        ++gamesStarted_;
        record("start");
        QTest::keyClick(d, Qt::Key_Return);
      } else {
        record("key Escape");
        QTest::keyClick(d, Qt::Key_Escape);
      }
    } else if (auto* y = dynamic_cast<YesNoDialog*>(modal)) {
      if (setup_.onYesNo) {
        auto hook = std::move(setup_.onYesNo);
        setup_.onYesNo = nullptr;
        hook(*this);
      }
      // The abandon question is answered yes; the give-up offer either way.
      const bool yes = nextAnswer_ ? nextAnswer_ == 1 : abandoning_ || rng_() % 2 == 0;
      abandoning_ = false;
      nextAnswer_ = 0;
      record(yes ? "answer yes" : "answer no");
      QTest::keyClick(y, yes ? (setup_.english ? Qt::Key_Y : Qt::Key_J) : Qt::Key_N);
    } else if (auto* m = dynamic_cast<MessageDialog*>(modal)) {
      record("answer ok");
      QTest::keyClick(m, Qt::Key_Return);
    } else if (auto* r = dynamic_cast<ResultDialog*>(modal)) {
      record("answer continue");
      QTest::keyClick(r, Qt::Key_Return);
    } else {
      ADD_FAILURE() << "an unexpected modal window: " << modal->metaObject()->className();
      modal->close();
    }
  }

  // The prompt and the input unlock come first, then one legal action of the
  // player, chosen at random but taking a mill when one is on offer.
  void playerTurn() {
    const unsigned games = game().gamesStarted();
    wait(350);
    if (app_->ended() || game().gamesStarted() != games || ui::modalWidget() ||
        ui::currentOverlay())
      return;
    const GameState& s = game().state();
    if (game().status() == texts::kComputerTurn.in(setup_.english)) return;
    ++actions_;
    if (!setup_.steps.empty() || stepsGiven_) {
      stepsGiven_ = true;
      if (nextStep_ < setup_.steps.size())
        setup_.steps[nextStep_++](*this);
      else if (!s.placingPhase() || posOf(s).HumanPlaced + posOf(s).ComputerPlaced > 0)
        abandon();
      else
        key(Qt::Key_Escape, "Escape");
      return;
    }
    if (actions_ > 3000) {  // a game that will not end is a fault of its own
      ADD_FAILURE() << "the game did not end";
      abandon();
      return;
    }
    if (posOf(s).RemovalPending == 1) {
      std::vector<int> free;
      for (int p = 0; p < kPoints; ++p)
        if (posOf(s).Board[p] == kComputer && mayRemove(posOf(s).Board, p, kComputer)) free.push_back(p);
      ASSERT_FALSE(free.empty());
      click(free[rng_() % free.size()]);
      return;
    }
    std::vector<std::pair<int, int>> moves;  // (from or -1, to)
    if (s.placingPhase()) {
      for (int p = 0; p < kPoints; ++p)
        if (posOf(s).Board[p] == kEmpty) moves.emplace_back(-1, p);
    } else {
      const bool jumping = countPieces(posOf(s).Board, kHuman) == 3;
      for (int a = 0; a < kPoints; ++a)
        if (posOf(s).Board[a] == kHuman)
          for (int b = 0; b < kPoints; ++b)
            if (posOf(s).Board[b] == kEmpty && (jumping || areNeighbours(a, b))) moves.emplace_back(a, b);
    }
    if (moves.empty()) {
      abandon();
      return;
    }
    std::vector<std::pair<int, int>> mills;
    for (const auto& m : moves)
      if (closesMill(posOf(s).Board, m.first, m.second)) mills.push_back(m);
    const auto& pool = mills.empty() ? moves : mills;
    const auto [from, to] = pool[rng_() % pool.size()];
    const bool byDrag = rng_() % 2 == 0 && !setup_.keys;
    if (from < 0) {
      if (byDrag)
        dragStock(static_cast<int>(rng_() % (kPiecesPerSide - posOf(s).HumanPlaced)), to);
      else
        click(to);
    } else if (byDrag) {
      dragPiece(from, to);
    } else {
      click(from);
      click(to);
    }
  }

  struct LabelWatch : QObject {
    explicit LabelWatch(Session& s) : session(s) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show)
        shown.emplace_back(static_cast<QLabel*>(watched)->text(), session.window().statusLabel()->text());
      return false;
    }
    Session& session;
    std::vector<std::pair<QString, QString>> shown;
  };

  Setup setup_;
  LabelWatch labelWatch_{*this};
  std::mt19937 rng_;
  MemorySettings store_;
  QTemporaryDir home_;
  ScriptedRandom random_{{}, 1};
  SilentSound sound_;
  std::ostringstream trace_;
  std::unique_ptr<GameApp> app_;
  QEventLoop* loop_ = nullptr;
  QPointer<QWidget> grabbed_;
  std::vector<std::string> script_;
  int gamesStarted_ = 0;
  int actions_ = 0;
  bool polling_ = false;
  bool acting_ = false;
  bool abandoning_ = false;
  bool overlayTimed_ = false;
  bool stepsGiven_ = false;
  std::size_t nextStep_ = 0;
  int nextAnswer_ = 0;
  int keyPresses_ = 0;
};

// The same commands through `quarn-sim script`, with the same store.
std::string simTrace(const Session::Setup& setup, const std::vector<std::string>& script) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("game.txt"));
  {
    std::ofstream out(file.toStdString());
    for (const std::string& c : script) out << c << '\n';
  }
  QStringList args{QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--set"),
                   QStringLiteral("Settings/Level=%1").arg(setup.level), QStringLiteral("--set"),
                   QStringLiteral("Settings/Color=%1").arg(setup.colour), QStringLiteral("--set"),
                   QStringLiteral("Settings/Color_auto=0"), QStringLiteral("--set"),
                   QStringLiteral("Settings/Limit=%1").arg(setup.limit)};
  if (!setup.english) args << QStringLiteral("--german");
  QProcess sim;
  sim.start(QStringLiteral(QUARN_PROGRAM_DIR "/quarn-sim"), args << QStringLiteral("script") << file);
  if (!sim.waitForFinished(60000)) return "quarn-sim did not finish";
  return sim.readAllStandardOutput().toStdString() + sim.readAllStandardError().toStdString();
}

// With QUARN_GOLDEN_DIR set (tools/golden.sh), a whole game's window trace,
// its script and the driver's output on it are written there as NAME.trace,
// NAME.script and NAME.sim.
void keepForGolden(const std::string& name, const std::string& trace, const std::vector<std::string>& script,
                   const std::string& sim) {
  const char* dir = std::getenv("QUARN_GOLDEN_DIR");
  if (!dir || !*dir) return;
  const std::string base = std::string(dir) + "/" + name;
  std::ofstream(base + ".trace", std::ios::binary) << trace;
  std::ofstream scriptFile(base + ".script", std::ios::binary);
  for (const std::string& c : script) scriptFile << c << '\n';
  std::ofstream(base + ".sim", std::ios::binary) << sim;
}

// What the window prints and the driver has no part of: the start dialog's
// warm-up of the sound player.
std::vector<std::string> withoutWarmUp(const std::vector<std::string>& in) {
  std::vector<std::string> out;
  for (const std::string& l : in)
    if (l != "setting Temporary/Sound deleted") out.push_back(l);
  return out;
}

// ---- Whole games -------------------------------------------------------------------------------

// Level, colour and edition (true: English).
class WholeGames : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(WholeGames, PlayedThroughTheWidgetsToTheEndAgreeWithTheDriver) {
  Session::Setup setup;
  setup.level = std::get<0>(GetParam());
  setup.colour = std::get<1>(GetParam());
  setup.english = std::get<2>(GetParam());
  setup.seed = static_cast<unsigned>(setup.level * 10 + setup.colour);
  Session session(setup);
  session.play();

  const std::vector<std::string> trace = lines(session.trace());
  int ends = 0;
  testing::Referee referee;
  for (const std::string& l : trace) {
    referee.feed(l);
    if (l.rfind("end ", 0) == 0) ++ends;
  }
  EXPECT_EQ(ends, 1) << session.trace();
  EXPECT_TRUE(referee.faults().empty()) << referee.faults().front();
  EXPECT_TRUE(session.app().ended());
  EXPECT_EQ(session.store().read(settings::kTimestamp), "");
  EXPECT_TRUE(QFileInfo::exists(session.app().profileFolder() + QStringLiteral("Profil.txt")));

  // The computer's-turn label reads as the status bar whenever it appears.
  EXPECT_FALSE(session.labelShown().empty());
  for (const auto& [label, status] : session.labelShown()) {
    EXPECT_EQ(label, status);
    EXPECT_EQ(label.toStdString(), texts::kComputerTurn.in(setup.english));
  }

  const std::string simOutput = simTrace(setup, session.script());
  keepForGolden("game-level" + std::to_string(setup.level) + "-colour" + std::to_string(setup.colour) +
                    (setup.english ? "" : "-de"),
                session.trace(), session.script(), simOutput);
  const std::vector<std::string> sim = lines(simOutput);
  EXPECT_EQ(withoutWarmUp(trace), withoutWarmUp(sim));
}

INSTANTIATE_TEST_SUITE_P(LevelsAndColours, WholeGames,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Values(0, 1), ::testing::Values(true)));
INSTANTIATE_TEST_SUITE_P(GermanEdition, WholeGames,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Values(0, 1), ::testing::Values(false)));

// The whole game with the keyboard: every click of the player becomes the
// arrow keys to its point and Space or Enter there, and the window still
// prints what the driver prints for the clicks. Edition (true: English).
class KeyboardGames : public ::testing::TestWithParam<bool> {};

TEST_P(KeyboardGames, PlayedWithArrowsSpaceAndEnterAgreeWithTheDriver) {
  Session::Setup setup;
  setup.level = 3;
  setup.colour = 0;
  setup.english = GetParam();
  setup.keys = true;
  setup.seed = 5;
  Session session(setup);
  session.play();
  const std::vector<std::string> trace = lines(session.trace());
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("end ", 0) == 0; }),
            1)
      << session.trace();
  EXPECT_GT(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& l) { return l.rfind("human-move ", 0) == 0; }),
            0);
  EXPECT_EQ(withoutWarmUp(trace), withoutWarmUp(lines(simTrace(setup, session.script()))));
}

INSTANTIATE_TEST_SUITE_P(BothEditions, KeyboardGames, ::testing::Bool());


// ---- Single situations ------------------------------------------------------------------------

bool has(const std::vector<std::string>& ls, const std::string& prefix) {
  for (const std::string& l : ls)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

Session::Setup playerBegins() {
  Session::Setup setup;
  setup.colour = 1;
  setup.limit = 0;
  return setup;
}

TEST(GameWindow, StockDragOntoAPointAnOccupiedPointAndNowhere) {
  Session::Setup setup = playerBegins();
  setup.steps = {
      [](Session& x) {
        const auto m = x.mark();
        x.dragStockNowhere(0);
        EXPECT_FALSE(has(x.since(m), "human-place"));
        EXPECT_EQ(posOf(x.game().state()).HumanPlaced, 0);
        EXPECT_FALSE(x.window().floatingPiece()->isVisible());
        x.dragStock(0, 5);
        EXPECT_TRUE(has(x.since(m), "human-place 5"));
        EXPECT_EQ(posOf(x.game().state()).Board[5], kHuman);
        EXPECT_EQ(x.game().controlPoint(kHuman, 0), 5);
      },
      [](Session& x) {
        int occupied = 0;
        while (posOf(x.game().state()).Board[occupied] != kComputer) ++occupied;
        const auto m = x.mark();
        x.dragStock(0, occupied);
        EXPECT_TRUE(has(x.since(m), "sound 7 16"));
        EXPECT_FALSE(has(x.since(m), "human-place"));
        EXPECT_EQ(posOf(x.game().state()).HumanPlaced, 1);
        EXPECT_FALSE(x.window().floatingPiece()->isVisible());
      },
      [](Session& x) {
        int empty = 0;
        while (posOf(x.game().state()).Board[empty] != kEmpty) ++empty;
        const auto m = x.mark();
        x.click(empty);
        EXPECT_TRUE(has(x.since(m), "human-place " + std::to_string(empty)));
        EXPECT_EQ(posOf(x.game().state()).HumanPlaced, 2);
      },
  };
  Session session(setup);
  session.play();
  EXPECT_TRUE(session.app().ended());
}

TEST(GameWindow, KeysEscapeAltF4AndEnd) {
  Session::Setup setup = playerBegins();
  setup.games = 2;
  setup.steps = {
      [](Session& x) {  // before any placement: back to the start dialog without a question
        const auto m = x.mark();
        x.key(Qt::Key_Escape, "Escape");
        const auto l = x.since(m);
        EXPECT_FALSE(has(l, "dialog yesno"));
        EXPECT_FALSE(has(l, "end "));
        EXPECT_TRUE(has(l, "dialog start"));
      },
      [](Session& x) { x.click(0); },
      [](Session& x) {  // Escape, No: the game and its clock go on
        const auto m = x.mark();
        x.answerNext(false);
        x.key(Qt::Key_Escape, "Escape");
        EXPECT_TRUE(has(x.since(m), "dialog yesno Do you really want to abort this game?"));
        EXPECT_FALSE(has(x.since(m), "end "));
        EXPECT_TRUE(x.app().clock().isActive(TimerId::Timer3));
        const std::string clock = x.game().clock();
        x.wait(1000);
        EXPECT_NE(x.game().clock(), clock);
      },
      [](Session& x) {  // Alt+F4 asks the same question; F4 alone and Escape under Alt do nothing
        x.key(Qt::Key_F4, "F4");
        auto m = x.mark();
        x.record("key Alt");
        QTest::keyPress(x.window().boardBox(), Qt::Key_Alt);
        x.key(Qt::Key_Escape, "Escape");
        EXPECT_FALSE(has(x.since(m), "dialog yesno"));
        x.answerNext(false);
        x.key(Qt::Key_F4, "F4");
        EXPECT_TRUE(has(x.since(m), "dialog yesno Do you really want to abort this game?"));
        QTest::keyRelease(x.window().boardBox(), Qt::Key_Alt);
        EXPECT_EQ(x.game().state().AltDown, 0);
      },
      [](Session& x) {  // End: nothing with "quick_exit" 0; the end of the program with 1
        x.key(Qt::Key_End, "End");
        EXPECT_FALSE(x.app().ended());
        x.store().write(settings::kQuickExit, "1");
        const auto m = x.mark();
        x.key(Qt::Key_End, "End");
        EXPECT_TRUE(x.app().ended());
        EXPECT_FALSE(has(x.since(m), "end "));
        EXPECT_EQ(x.store().read(settings::kTimestamp), "");
      },
  };
  Session session(setup);
  session.play();
  EXPECT_TRUE(session.app().ended());
}

TEST(GameWindow, EscapeAndTheCloseSignDoNothingWhileTheOverlayIsUp) {
  Session::Setup setup = playerBegins();
  setup.steps = {[](Session& x) { x.click(3); }};
  bool checked = false;
  setup.onOverlay = [&checked](Session& x) {
    const auto m = x.mark();
    QTest::keyClick(x.window().boardBox(), Qt::Key_Escape);
    QTest::mousePress(x.window().closeSign(), Qt::LeftButton);
    QTest::mouseRelease(x.window().closeSign(), Qt::LeftButton);
    EXPECT_TRUE(x.since(m).empty());
    EXPECT_FALSE(x.app().ended());
    checked = true;
  };
  Session session(setup);
  session.play();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(session.app().ended());
}

TEST(GameWindow, TheCloseSignAsksLikeEscape) {
  Session::Setup setup = playerBegins();
  setup.steps = {
      [](Session& x) { x.click(3); },
      [](Session& x) {
        const auto m = x.mark();
        x.record("# the close sign");
        x.answerNext(false);
        QTest::mousePress(x.window().closeSign(), Qt::LeftButton);
        QTest::mouseRelease(x.window().closeSign(), Qt::LeftButton);
        x.settle();
        EXPECT_TRUE(has(x.since(m), "dialog yesno"));
        EXPECT_FALSE(x.app().ended());
        EXPECT_TRUE(x.app().clock().isActive(TimerId::Timer3));
      },
  };
  Session session(setup);
  session.play();
}

// The program ends while the abort question is open (as when the game ended
// beneath it and the start dialog that followed was closed). The question's
// answer arrives as the dialogs unwind; nothing of the game may follow it.
TEST(GameWindow, NothingOfTheGameFollowsTheEndOfTheProgram) {
  Session::Setup setup = playerBegins();
  std::size_t atExit = 0;
  setup.steps = {
      [](Session& x) { x.click(3); },
      [](Session& x) {
        x.answerNext(true);
        x.key(Qt::Key_Escape, "Escape");
      },
  };
  setup.onYesNo = [&atExit](Session& x) {
    atExit = x.mark();
    x.app().ExitProgram();
  };
  Session session(setup);
  session.play();
  ASSERT_TRUE(session.app().ended());
  ASSERT_GT(atExit, 0u);
  const auto after = session.since(atExit);
  EXPECT_FALSE(has(after, "end ")) << session.trace();
  EXPECT_FALSE(has(after, "dialog ")) << session.trace();
}

TEST(GameWindow, TheDesignStepEmptiesTheBoardAndClearsTheTrapWatch) {
  Session::Setup setup = playerBegins();
  setup.games = 2;
  setup.steps = {[](Session& x) { x.click(3); }};
  bool stepped = false;
  setup.onStartDialog = [&stepped](Session& x, StartDialog& d) {
    if (posOf(x.game().state()).HumanPlaced == 0) return false;  // the first start dialog
    memoryOf(stateOf(x.game())).TrapWatch = 1;
    const std::string design = readSetting(x.store(), settings::kDesign);
    QTest::mousePress(d.designLink(), Qt::LeftButton);
    QTest::mouseRelease(d.designLink(), Qt::LeftButton);
    EXPECT_NE(readSetting(x.store(), settings::kDesign), design);
    EXPECT_EQ(memoryOf(x.game().state()).TrapWatch, 0);
    EXPECT_EQ(posOf(x.game().state()).HumanPlaced, 0);
    EXPECT_EQ(boardString(posOf(x.game().state()).Board), std::string(24, '0'));
    stepped = true;
    return true;
  };
  Session session(setup);
  session.play();
  EXPECT_TRUE(stepped);
}

// Between the window appearing and the first game start the board takes no
// click; a design step in the first start dialog recolours the overlay as the
// rendering pass does and leaves the right frame line where it is, which only
// the game start takes away.
TEST(GameWindow, BeforeTheFirstGame) {
  Session::Setup setup = playerBegins();
  bool clicked = false, stepped = false;
  setup.afterStartUp = [&clicked](Session& x) {
    EXPECT_EQ(x.game().globals.InputLock, 1);
    x.click(3);
    EXPECT_EQ(posOf(x.game().state()).Board[3], kEmpty);
    EXPECT_EQ(x.game().state().SelectedPoint, kNoPoint);
    clicked = true;
  };
  setup.onStartDialog = [&stepped](Session& x, StartDialog& d) {
    ui::Overlay* o = ui::currentOverlay();
    if (!o) {
      ADD_FAILURE() << "no overlay under the start dialog";
      return true;
    }
    const QColor before = o->colour();
    QTest::mousePress(d.designLink(), Qt::LeftButton);
    QTest::mouseRelease(d.designLink(), Qt::LeftButton);
    const QColor after = x.window().overlayColour();
    EXPECT_NE(after, before);
    EXPECT_EQ(o->colour(), after);
    // Beside the board the layer shows the new colour at half strength over the new background.
    const QImage shot = x.window().grab().toImage();
    const QColor under = x.window().images().canvas.pixelColor(100, 300);
    const QColor shown = shot.pixelColor(100, 300);
    EXPECT_NEAR(shown.red(), (after.red() * 128 + under.red() * 127) / 255, 3);
    EXPECT_NEAR(shown.green(), (after.green() * 128 + under.green() * 127) / 255, 3);
    EXPECT_NEAR(shown.blue(), (after.blue() * 128 + under.blue() * 127) / 255, 3);
    EXPECT_EQ(x.window().rightFrameLine()->geometry(), QRect(949, 0, 1, 670));
    stepped = true;
    return true;
  };
  setup.steps = {[](Session& x) {
    EXPECT_NE(x.window().rightFrameLine()->x(), 949);  // the game has laid out its columns
    x.click(3);
    EXPECT_EQ(posOf(x.game().state()).Board[3], kHuman);
  }};
  Session session(setup);
  session.play();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(stepped);
}

// ---- The selected piece ------------------------------------------------------------

// Pixels of the ring's green on the circle of radius 35 around a point, as the board box shows it now.
int ringPixels(Session& x, int p) {
  const QImage shown = x.window().boardBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int cx = kPointCells[p].x + 20, cy = kPointCells[p].y + 20;
  int n = 0;
  for (int y = cy - 37; y <= cy + 37; ++y)
    for (int x2 = cx - 37; x2 <= cx + 37; ++x2) {
      const int d2 = (x2 - cx) * (x2 - cx) + (y - cy) * (y - cy);
      if (d2 < 33 * 33 || d2 > 37 * 37 || !shown.rect().contains(x2, y)) continue;
      if ((shown.pixel(x2, y) & 0xFFFFFF) == 0x40D040) ++n;
    }
  return n;
}
bool ringAround(Session& x, int p) { return ringPixels(x, p) > 150; }
bool noRingAround(Session& x, int p) { return ringPixels(x, p) < 20; }

// Placing phase: a click on an own piece selects it and rings it; the next
// click on an empty point only ends the selection, the one after places.
void selectWhilePlacing(Session& x) {
  x.click(3);
  x.click(3);
  EXPECT_EQ(x.game().state().SelectedPoint, 3);
  EXPECT_TRUE(ringAround(x, 3)) << ringPixels(x, 3);
  int empty = 0;
  while (posOf(x.game().state()).Board[empty] != kEmpty) ++empty;
  x.click(empty);
  EXPECT_EQ(posOf(x.game().state()).Board[empty], kEmpty) << "the click after a selection places nothing";
  EXPECT_TRUE(noRingAround(x, 3)) << ringPixels(x, 3);
  x.click(empty);
  EXPECT_EQ(posOf(x.game().state()).Board[empty], kHuman);
}

TEST(SelectedPiece, RingedWhilePlacingInBothModes) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain mode" : "designed mode");
    Session::Setup setup = playerBegins();
    setup.plain = plain;
    bool played = false;
    setup.steps = {[&played](Session& x) {
      selectWhilePlacing(x);
      played = true;
    }};
    Session session(setup);
    session.play();
    EXPECT_TRUE(played);
  }
}

// Moving phase, on a set position: the ring follows the selection, leaves the
// piece while it is dragged, comes back when it is let go beside the board and
// is gone once the piece has moved.
TEST(SelectedPiece, RingFollowsTheSelectionAndTheDrag) {
  Session::Setup setup = playerBegins();
  bool played = false;
  setup.steps = {[&played](Session& x) {
    GameState& s = stateOf(x.game());
    // The player on 1, 2, 6, 11, the computer on 3, 5, 7, 13; 4 (between 1 and 2) is empty.
    posOf(s).Board.fill(kEmpty);
    for (int p : {1, 2, 6, 11}) posOf(s).Board[p] = kHuman;
    for (int p : {3, 5, 7, 13}) posOf(s).Board[p] = kComputer;
    posOf(s).HumanPlaced = 9;
    posOf(s).ComputerPlaced = 9;
    x.game().UpdateBoard();
    struct Step {
      const char* what;
      std::function<void()> act;
      int ringed;      // the point with the ring, or -1
      int unringed;    // a point that must have none
    };
    const std::vector<Step> steps = {
        {"select 1", [&] { x.click(1); }, 1, 2},
        {"select 2 instead", [&] { x.click(2); }, 2, 1},
        {"drag 2 lifted", [&] {
           x.press(pointCentre(2));
           x.moveTo(pointCentre(2) + QPoint(0, 30));
           x.app().clock().advance(timerSpec(TimerId::Timer13).intervalMs);
         }, -1, 2},
        {"let go beside the board", [&] { x.release(QPoint(60, 640)); }, 2, 1},
        {"move 2 to 4", [&] { x.click(4); }, -1, 2},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      if (step.ringed >= 0) {
        EXPECT_TRUE(ringAround(x, step.ringed)) << ringPixels(x, step.ringed);
      }
      EXPECT_TRUE(noRingAround(x, step.unringed)) << ringPixels(x, step.unringed);
    }
    EXPECT_EQ(posOf(s).Board[4], kHuman);
    EXPECT_EQ(s.SelectedPoint, kNoPoint);
    EXPECT_TRUE(noRingAround(x, 4));
    played = true;
  }};
  Session session(setup);
  session.play();
  EXPECT_TRUE(played);
}


// ---- The keyboard's focus point ------------------------------------------------------

// Pixels of the focus ring's blue on its circle around a point, as the board box shows it now.
int focusRingPixels(Session& x, int p) {
  const QImage shown = x.window().boardBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int cx = kPointCells[p].x + 20, cy = kPointCells[p].y + 20;
  const int r = ui::kFocusRingRadius;
  int n = 0;
  for (int y = cy - r - 2; y <= cy + r + 2; ++y)
    for (int x2 = cx - r - 2; x2 <= cx + r + 2; ++x2) {
      const int d2 = (x2 - cx) * (x2 - cx) + (y - cy) * (y - cy);
      if (d2 < (r - 2) * (r - 2) || d2 > (r + 2) * (r + 2) || !shown.rect().contains(x2, y)) continue;
      if (QColor(shown.pixel(x2, y)) == ui::kFocusRingColour) ++n;
    }
  return n;
}

// The focus shows at the first arrow, walks the lines, and Space or Enter
// places where it stands; Alt held leaves the new keys unanswered as the old
// ones, a mouse press hides the ring, and the ring is never part of the
// board box's image.
TEST(KeyboardFocus, ShowsWalksPressesAndHides) {
  Session::Setup setup = playerBegins();
  bool played = false;
  setup.steps = {[&played](Session& x) {
    ui::BoardBox* board = x.window().boardBox();
    const QImage before = x.window().images().boardBox.copy();
    const auto key = [&](Qt::Key k) { QTest::keyClick(board, k); };
    const auto m = x.mark();
    key(Qt::Key_Space);  // no focus shown: nothing to press
    key(Qt::Key_Return);
    EXPECT_EQ(board->focusPoint(), -1);
    EXPECT_EQ(focusRingPixels(x, kFirstFocusPoint), 0);

    const struct {
      Qt::Key key;
      int focus;
    } walk[] = {
        {Qt::Key_Left, 4},  // the first arrow only shows the focus
        {Qt::Key_Up, 4},    // no line goes up from the back row: it stays
        {Qt::Key_Down, 14}, {Qt::Key_Down, 16}, {Qt::Key_Left, 18}, {Qt::Key_Down, 19},
        {Qt::Key_Left, 8},  {Qt::Key_Left, 6},  {Qt::Key_Left, 6},  {Qt::Key_Down, 0},
        {Qt::Key_Right, 5}, {Qt::Key_Up, 15},   {Qt::Key_Right, 13},
    };
    QSignalSpy changes(board, &ui::BoardBox::focusPointChanged);
    int changed = 0;
    for (const auto& step : walk) {
      const int was = board->focusPoint();
      key(step.key);
      EXPECT_EQ(board->focusPoint(), step.focus) << "from " << was;
      if (step.focus != was) ++changed;
    }
    EXPECT_EQ(changes.count(), changed);
    EXPECT_GT(focusRingPixels(x, 13), 150) << "the ring around the focus point";
    EXPECT_TRUE(x.since(m).empty()) << "walking the focus is no input of the game";
    EXPECT_EQ(x.window().images().boardBox, before) << "the ring lies over the image, not in it";

    // Alt: for its 5 s the arrows and Space do nothing either.
    QTest::keyPress(board, Qt::Key_Alt);
    key(Qt::Key_Up);
    key(Qt::Key_Space);
    EXPECT_EQ(board->focusPoint(), 13);
    EXPECT_EQ(posOf(x.game().state()).Board[13], kEmpty);
    QTest::keyRelease(board, Qt::Key_Alt);

    key(Qt::Key_Space);
    EXPECT_EQ(posOf(x.game().state()).Board[13], kHuman);
    EXPECT_TRUE(has(x.since(m), "human-place 13"));

    // A press of the mouse (here on the status bar) hides the ring; Enter then presses nothing.
    QTest::mouseClick(x.window().statusBar(), Qt::LeftButton);
    EXPECT_EQ(board->focusPoint(), -1);
    EXPECT_EQ(focusRingPixels(x, 13), 0);
    x.wait(400);
    const auto afterPlace = x.mark();
    key(Qt::Key_Return);
    EXPECT_FALSE(has(x.since(afterPlace), "human-place"));
    key(Qt::Key_Right);  // back where it was
    EXPECT_EQ(board->focusPoint(), 13);
    played = true;
  }};
  Session session(setup);
  session.play();
  EXPECT_TRUE(played);
}

}  // namespace
}  // namespace quarn
