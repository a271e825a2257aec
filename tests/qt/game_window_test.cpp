// The running program on its real widgets: whole games played with real
// mouse and key events on the test clock, and the window and the headless
// driver agreeing event for event on the same actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <random>
#include <sstream>

#include "app/game_app.h"
#include "app/message_dialog.h"
#include "app/result_dialog.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"
#include "game/texts.h"
#include "rules/rules.h"
#include "tests/referee.h"
#include "ui/overlay.h"

namespace quarn {
namespace {

void ensureApplication() {
  if (qApp) return;
  static int argc = 1;
  static char name[] = "quarn_qt_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole test run
}

class SilentSound : public SoundPort {
 public:
  bool playerAvailable() override { return true; }
  void played(int, int) override {}
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

QPoint pointCentre(int p) {  // window coordinates, as the driver's commands aim
  return {151 + kPointCells[p].x + 20, 101 + kPointCells[p].y + 20};
}
QPoint handleSpot(int k) { return {1 + 7 + 10, 41 + 12 + 50 * k + 10}; }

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
    unsigned seed = 7;
  };

  explicit Session(const Setup& setup) : setup_(setup), rng_(setup.seed) {
    ensureApplication();
    store_.write("Settings", "Level", std::to_string(setup.level));
    store_.write("Settings", "Color", std::to_string(setup.colour));
    store_.write("Settings", "Color_auto", "0");
    store_.write("Settings", "Limit", std::to_string(setup.limit));
    AppOptions o;
    o.appFolder = QStringLiteral(QUARN_PROGRAM_DIR);
    o.settings = &store_;
    o.environment = {QStringLiteral("HOME=") + home_.path()};
    o.timeMode = ui::QtTime::Mode::Test;
    o.random = &random_;
    o.sound = &sound_;
    o.trace = &trace_;
    o.restartOnExit = false;
    o.quitApplication = false;
    app_ = std::make_unique<GameApp>(o);
  }

  GameApp& app() { return *app_; }
  GameController& game() { return app_->game(); }
  ui::MainWindow& window() { return app_->window(); }
  MemorySettings& store() { return store_; }
  std::string trace() const { return trace_.str(); }
  const std::vector<std::string>& script() const { return script_; }
  int actions() const { return actions_; }

  // Start-up, then the player's turns until the program has ended.
  void play() {
    ASSERT_EQ(app_->startUp(), -1);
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
    press(pointCentre(p));
    release(pointCentre(p));
  }
  void dragStock(int k, int p) {
    record("drag-stock " + std::to_string(k) + " " + std::to_string(p));
    press(handleSpot(k));
    moveTo(handleSpot(k) + QPoint(70, 0));
    moveTo(pointCentre(p));
    release(pointCentre(p));
  }
  void dragPiece(int from, int to) {
    record("drag " + std::to_string(from) + " " + std::to_string(to));
    press(pointCentre(from));
    moveTo(pointCentre(to));
    app_->clock().advance(timerSpec(TimerId::Timer13).intervalMs);
    release(pointCentre(to));
  }
  void key(int qtKey, const char* name) {
    record(std::string("key ") + name);
    QTest::keyClick(window().boardBox(), static_cast<Qt::Key>(qtKey));
  }
  void wait(int ms) {
    record("wait " + std::to_string(ms));
    app_->clock().advance(ms);
  }
  void record(const std::string& command) { script_.push_back(command); }

 private:
  void poll() {
    if (!polling_) return;
    QTimer::singleShot(0, app_.get(), [this] { poll(); });
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      answer(modal);
      return;
    }
    // The overlay's own timer opens its dialog 100 ms after it is shown; the
    // driver lets that time pass on its clock too.
    if (ui::Overlay* o = ui::currentOverlay()) {
      if (o->alpha() == 0 && !overlayTimed_) {
        overlayTimed_ = true;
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
      if (gamesStarted_ < setup_.games) {
        ++gamesStarted_;
        record("start");
        QTest::keyClick(d, Qt::Key_Return);
      } else {
        record("key Escape");
        QTest::keyClick(d, Qt::Key_Escape);
      }
    } else if (auto* y = dynamic_cast<YesNoDialog*>(modal)) {
      // The abandon question is answered yes; the give-up offer either way.
      const bool yes = abandoning_ || rng_() % 2 == 0;
      abandoning_ = false;
      record(yes ? "answer yes" : "answer no");
      QTest::keyClick(y, yes ? Qt::Key_Y : Qt::Key_N);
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
    const unsigned epoch = game().state().Epoch;
    wait(350);
    if (app_->ended() || game().state().Epoch != epoch || QApplication::activeModalWidget() ||
        ui::currentOverlay())
      return;
    const GameState& s = game().state();
    if (game().status() == texts::kComputerTurn.english) return;
    ++actions_;
    if (actions_ > 3000) {  // a game that will not end is a fault of its own
      ADD_FAILURE() << "the game did not end";
      abandon();
      return;
    }
    if (s.RemovalPending == 1) {
      std::vector<int> free;
      for (int p = 0; p < kPoints; ++p)
        if (s.Board[p] == kComputer && mayRemove(s.Board, p, kComputer)) free.push_back(p);
      ASSERT_FALSE(free.empty());
      click(free[rng_() % free.size()]);
      return;
    }
    std::vector<std::pair<int, int>> moves;  // (from or -1, to)
    if (s.placingPhase()) {
      for (int p = 0; p < kPoints; ++p)
        if (s.Board[p] == kEmpty) moves.emplace_back(-1, p);
    } else {
      const bool jumping = countPieces(s.Board, kHuman) == 3;
      for (int a = 0; a < kPoints; ++a)
        if (s.Board[a] == kHuman)
          for (int b = 0; b < kPoints; ++b)
            if (s.Board[b] == kEmpty && (jumping || areNeighbours(a, b))) moves.emplace_back(a, b);
    }
    if (moves.empty()) {
      abandon();
      return;
    }
    std::vector<std::pair<int, int>> mills;
    for (const auto& m : moves)
      if (closesMill(s.Board, m.first, m.second)) mills.push_back(m);
    const auto& pool = mills.empty() ? moves : mills;
    const auto [from, to] = pool[rng_() % pool.size()];
    const bool byDrag = rng_() % 2 == 0;
    if (from < 0) {
      if (byDrag)
        dragStock(static_cast<int>(rng_() % (kPiecesPerSide - s.HumanPlaced)), to);
      else
        click(to);
    } else if (byDrag) {
      dragPiece(from, to);
    } else {
      click(from);
      click(to);
    }
  }

  void abandon() {
    abandoning_ = true;
    key(Qt::Key_Escape, "Escape");
  }

  Setup setup_;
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
};

// The same commands through `quarn-sim script`, with the same store.
std::string simTrace(const Session::Setup& setup, const std::vector<std::string>& script) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("game.txt"));
  {
    std::ofstream out(file.toStdString());
    for (const std::string& c : script) out << c << '\n';
  }
  QProcess sim;
  sim.start(QStringLiteral(QUARN_PROGRAM_DIR "/quarn-sim"),
            {QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--set"),
             QStringLiteral("Settings/Level=%1").arg(setup.level), QStringLiteral("--set"),
             QStringLiteral("Settings/Color=%1").arg(setup.colour), QStringLiteral("--set"),
             QStringLiteral("Settings/Color_auto=0"), QStringLiteral("--set"),
             QStringLiteral("Settings/Limit=%1").arg(setup.limit), QStringLiteral("script"), file});
  if (!sim.waitForFinished(60000)) return "quarn-sim did not finish";
  return sim.readAllStandardOutput().toStdString() + sim.readAllStandardError().toStdString();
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

class WholeGames : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WholeGames, PlayedThroughTheWidgetsToTheEndAgreeWithTheDriver) {
  Session::Setup setup;
  setup.level = std::get<0>(GetParam());
  setup.colour = std::get<1>(GetParam());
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
  EXPECT_EQ(session.store().read("Temporary", "timestamp"), "");
  EXPECT_TRUE(QFileInfo::exists(session.app().profileFolder() + QStringLiteral("Profil.txt")));

  const std::vector<std::string> sim = lines(simTrace(setup, session.script()));
  EXPECT_EQ(withoutWarmUp(trace), withoutWarmUp(sim));
}

INSTANTIATE_TEST_SUITE_P(LevelsAndColours, WholeGames,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Values(0, 1)));

}  // namespace
}  // namespace quarn
