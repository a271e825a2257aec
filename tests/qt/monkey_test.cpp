// Random input on the real window: presses, moves, releases and keys at
// random places, leaning towards the points, the stock handles and the
// pieces so that games really get played, with the modal windows answered at
// random as they open, at every level and in every design, on the test clock.
// Every move the trace shows goes through the referee; a watchdog ends the
// run when nothing happens any more. QUARN_MONKEY_EVENTS sets the number of
// events (QUARN_MONKEY_SEED the seed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <streambuf>
#include <string>
#include <thread>
#include <utility>

#include "tests/state_access.h"
#include "app/game_app.h"
#include "app/message_dialog.h"
#include "app/result_dialog.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"
#include "game/geometry.h"
#include "rules/rules.h"
#include "tests/qt/qt_test_app.h"
#include "tests/referee.h"
#include "ui/overlay.h"

namespace quarn {

// Files and addresses the program hands to the desktop during the run: kept
// here instead of starting a browser or a viewer thousands of times.
class DesktopCatcher : public QObject {
  Q_OBJECT
 public:
  DesktopCatcher() {
    for (const char* scheme : {"file", "http", "https"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "opened");
  }
  ~DesktopCatcher() override {
    for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  long count = 0;

 public slots:
  void opened(const QUrl&) { ++count; }
};

namespace {

long environmentNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end && *end == '\0' && n > 0 ? n : fallback;
}

// The trace as it is written, a line at a time.
class LineStream : public std::streambuf {
 public:
  explicit LineStream(std::function<void(const std::string&)> onLine) : onLine_(std::move(onLine)) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (c == '\n') {
      onLine_(line_);
      line_.clear();
    } else {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
    return n;
  }

 private:
  std::function<void(const std::string&)> onLine_;
  std::string line_;
};

// Ends the test process when the run stops making progress: a hang inside an
// event handler never returns to the test, so the check runs on a thread of
// its own.
class Watchdog {
 public:
  explicit Watchdog(int seconds) : seconds_(seconds), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void progress(const char* what) {
    std::lock_guard lock(mutex_);
    ++progress_;
    recent_.push_back(what);
    if (recent_.size() > 30) recent_.pop_front();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    long seen = -1;
    while (!stop_) {
      if (!wake_.wait_for(lock, std::chrono::seconds(seconds_), [this] { return stop_; })) {
        if (progress_ == seen) {
          std::fprintf(stderr, "monkey: no progress for %d s; the last actions were:\n", seconds_);
          for (const char* a : recent_) std::fprintf(stderr, "  %s\n", a);
          std::fflush(stderr);
          std::abort();
        }
        seen = progress_;
      }
    }
  }

  int seconds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  long progress_ = 0;
  std::deque<const char*> recent_;
  std::thread thread_;
};

// The offscreen platform says for every raise of a window that it cannot;
// thousands of those lines would bury anything worth reading.
class QuietPlatformNotes {
 public:
  QuietPlatformNotes() { previous_ = qInstallMessageHandler(&QuietPlatformNotes::handle); }
  ~QuietPlatformNotes() { qInstallMessageHandler(previous_); }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previous_) previous_(type, context, text);
  }
  static inline QtMessageHandler previous_ = nullptr;
};

QPoint pointCentre(int p) {
  return {kBoardBoxLeft + kPointCells[p].x + kGripOffset, kBoardBoxTop + kPointCells[p].y + kGripOffset};
}
QPoint handleSpot(int k) { return {kLeftColumnLeft + kStockHandleLeft + 10, kColumnTop + stockHandleTop(k) + 10}; }

struct Figures {
  long events = 0;
  long gamesStarted = 0;
  long gamesFinished = 0;
  long movesChecked = 0;
  long runs = 0;  // program starts
  std::set<int> levels, designs;
  std::vector<std::string> faults;
  std::string context;  // the lines before the first fault
};

class Monkey {
 public:
  Monkey(long budget, unsigned seed) : budget_(budget), rng_(seed), random_(seed) {
    ensureApplication();
    store_.write(settings::kColorAuto, "0");
  }

  const Figures& figures() const { return fig_; }
  long urlsOpened() const { return desktop_.count; }

  void run() {
    while (fig_.events < budget_ && !::testing::Test::HasFatalFailure()) runProgram();
  }

 private:
  // ---- One program run, from start-up to its exit routine -------------------------------------
  void runProgram() {
    ++fig_.runs;
    seenStartDialog_ = false;
    referee_ = std::make_unique<testing::Referee>();
    lines_ = std::make_unique<LineStream>([this](const std::string& l) { traceLine(l); });
    trace_ = std::make_unique<std::ostream>(lines_.get());
    // End quits at once in some runs; the program is started again then.
    store_.write(settings::kQuickExit, chance(0.3) ? "1" : "0");
    app_ = std::make_unique<GameApp>(testAppOptions(store_, home_, random_, sound_, *trace_));
    ASSERT_EQ(app_->startUp(), -1);

    QEventLoop loop;
    loop_ = &loop;
    polling_ = true;
    QTimer::singleShot(0, app_.get(), [this] { poll(); });
    loop.exec();
    polling_ = false;
    loop_ = nullptr;

    EXPECT_TRUE(app_->ended());
    EXPECT_EQ(store_.read(settings::kTimestamp).value_or("?"), "");
    fig_.gamesFinished += referee_->games();
    for (const std::string& f : referee_->faults()) fig_.faults.push_back(f);
    app_.reset();
    trace_.reset();
    lines_.reset();
  }

  void traceLine(const std::string& l) {
    const std::size_t faults = referee_->faults().size();
    referee_->feed(l);
    note(l);
    if (referee_->faults().size() > faults && fig_.context.empty()) {
      // The first fault with what led to it: the trace and the monkey's own
      // actions (# lines).
      for (const std::string& r : recent_) fig_.context += r + "\n";
    }
    static constexpr std::array<const char*, 7> kMoves = {"place ",       "slide ",       "jump ",        "remove ",
                                                          "human-place ", "human-move ", "human-remove "};
    for (const char* m : kMoves)
      if (l.rfind(m, 0) == 0) ++fig_.movesChecked;
  }

  // Every poll arms the next one first, so polls also run inside the modal
  // windows an event opens.
  void poll() {
    if (!polling_) return;
    const int delay = std::exchange(nextDelay_, 0);
    QTimer::singleShot(delay, app_.get(), [this] { poll(); });
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    QWidget* modal = ui::modalWidget();
    if (modal && !modal->isVisible()) modal = nullptr;
    if (app_->ended()) {
      // Once every window of the finished run has returned, the run is over.
      if (modal) {
        answer(modal, true);
      } else if (QThread::currentThread()->loopLevel() == 1) {
        loop_->quit();
      } else {
        nextDelay_ = 1;
      }
      return;
    }
    if (modal) {
      answer(modal, fig_.events >= budget_);
      return;
    }
    if (ui::currentOverlay()) {
      // The overlay opens its window on a timer of its own; the window under
      // it takes no input meanwhile.
      nextDelay_ = 5;
      if (acting_ == 0 && fig_.events < budget_ && chance(0.3)) act([this] { randomInput(); });
      return;
    }
    if (acting_ > 0) return;  // an event is still being handled further down the stack
    // Start-up lays the overlay over the window a millisecond after showing
    // it; no hand is that quick.
    if (!seenStartDialog_) return;
    if (app_->window().isMinimized()) app_->window().showNormal();
    if (fig_.events >= budget_) {
      windDown();
      return;
    }
    act([this] { mainWindowEvent(); });
  }

  void act(const std::function<void()>& f) {
    ++acting_;
    f();
    --acting_;
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  void event(const char* what) {
    ++fig_.events;
    watchdog_.progress(what);
    note(std::string("# ") + what);
  }
  void note(std::string line) {
    recent_.push_back(std::move(line));
    if (recent_.size() > 120) recent_.pop_front();
  }
  GameState& state() { return stateOf(app_->game()); }
  ui::MainWindow& window() { return app_->window(); }

  // ---- The modal windows ------------------------------------------------------------------
  void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    QPointer<QWidget> target(w);
    QTest::mousePress(w, button);
    if (target) QTest::mouseRelease(target, button);
  }

  // ending: the budget is spent; every window is answered so that the
  // program reaches its end.
  void answer(QWidget* modal, bool ending) {
    if (auto* d = dynamic_cast<StartDialog*>(modal)) {
      seenStartDialog_ = true;
      startDialog(*d, ending);
    } else if (auto* y = dynamic_cast<YesNoDialog*>(modal)) {
      event("yes/no");
      const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
      if (ending || r < 0.35) QTest::keyClick(y, Qt::Key_Y);
      else if (r < 0.45) QTest::keyClick(y, Qt::Key_J);
      else if (r < 0.55) click(y->yesLink());
      else if (r < 0.75) QTest::keyClick(y, Qt::Key_N);
      else if (r < 0.85) click(y->noLink());
      else if (r < 0.95) QTest::keyClick(y, Qt::Key_Escape);
      else QTest::keyClick(y, Qt::Key_Return);
    } else if (auto* m = dynamic_cast<MessageDialog*>(modal)) {
      event("message");
      const int r = below(4);
      if (r == 0) click(m->okLink());
      else QTest::keyClick(m, r == 1 ? Qt::Key_Escape : Qt::Key_Return);
    } else if (auto* rd = dynamic_cast<ResultDialog*>(modal)) {
      event("result");
      const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
      if (ending || r < 0.75) QTest::keyClick(rd, Qt::Key_Return);
      else if (r < 0.80) click(rd->continueLink());
      else if (r < 0.84) click(rd->compareLink());
      else if (r < 0.87) click(rd->withdrawLink());
      else if (r < 0.90) click(rd->cornerArea());
      else if (r < 0.92) QTest::keyClick(rd, Qt::Key_F1);
      else if (r < 0.95) QTest::keyClick(rd, Qt::Key_Escape);
      else if (rd->panel()->isVisible()) click(chance(0.5) ? rd->yesLink() : rd->closeSign());
      else QTest::keyClick(rd, Qt::Key_Space);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      event("record box");  // the result dialog's hidden record, after clicks on its corner
      QTest::keyClick(box, chance(0.5) ? Qt::Key_Return : Qt::Key_Escape);
    } else {
      ADD_FAILURE() << "an unexpected modal window: " << modal->metaObject()->className();
      modal->close();
    }
  }

  // The start dialog: the level of the coming game set from the level list,
  // a step of the design for every game, now and then another choice; then the
  // game is started (rarely the dialog is closed instead, which ends the
  // program).
  void startDialog(StartDialog& d, bool ending) {
    if (ending) {
      event("start dialog: close");
      QTest::keyClick(&d, Qt::Key_Escape);
      return;
    }
    QComboBox* levels = d.levelList();
    const int wantedLevel = static_cast<int>(fig_.gamesStarted % 3);
    if (levels && levels->isEnabled() && levels->currentIndex() != wantedLevel) {
      event("level list");
      QTest::keyClick(levels, levels->currentIndex() < wantedLevel ? Qt::Key_Down : Qt::Key_Up);
      return;
    }
    // One step along the design cycle between two started games.
    if (readInt(store_, settings::kDesign) == lastDesign_) {
      event("design");
      click(d.designLink());
      return;
    }
    const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (r < 0.08) {
      event("colour list");
      QTest::keyClick(d.colourList(), chance(0.5) ? Qt::Key_Down : Qt::Key_Up);
    } else if (r < 0.12) {
      event("limit");
      click(d.limitBox());
    } else if (r < 0.14) {
      event("guest");
      click(d.guestBox());
    } else if (r < 0.17) {
      event("sound link");
      click(d.soundLink());
    } else if (r < 0.19) {
      event("start dialog: F1");
      QTest::keyClick(&d, Qt::Key_F1);
    } else if (r < 0.20) {
      event("start dialog: close");
      if (chance(0.5)) QTest::keyClick(&d, Qt::Key_Escape);
      else click(d.closeLink());
    } else {
      event("start");
      QPointer<StartDialog> dialog(&d);
      if (chance(0.7)) QTest::keyClick(&d, Qt::Key_Return);
      else click(d.startLink());
      if (!app_->ended() && (!dialog || !dialog->isVisible())) {
        ++fig_.gamesStarted;
        fig_.levels.insert(readInt(store_, settings::kLevel));
        lastDesign_ = readInt(store_, settings::kDesign);
        fig_.designs.insert(lastDesign_);
      }
    }
  }

  // After the last event: the game abandoned, the windows answered, the
  // start dialog closed.
  void windDown() {
    event("wind down");
    act([this] {
      if (grabbed_) release(lastSpot_);
      if (altDown_) {
        QTest::keyRelease(window().boardBox(), Qt::Key_Alt);
        altDown_ = false;
      }
      QTest::keyClick(window().boardBox(), Qt::Key_Escape);
      if (!app_->ended() && !ui::modalWidget()) app_->clock().advance(400);
    });
  }

  // ---- The main window ----------------------------------------------------------------------
  void mainWindowEvent() {
    const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (r < 0.40) {
      playerGesture();
    } else if (r < 0.55) {
      event("wait");
      app_->clock().advance(chance(0.5) ? 350 : 50 + below(2000));
    } else {
      randomInput();
    }
  }

  // A press, move, release or key at a random place.
  void randomInput() {
    const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (r < 0.30) {
      press(randomSpot(), chance(0.85) ? Qt::LeftButton : Qt::RightButton);
    } else if (r < 0.55) {
      moveTo(randomSpot());
    } else if (r < 0.80) {
      release(chance(0.5) ? lastSpot_ : randomSpot());
    } else {
      randomKey();
    }
  }

  QPoint jitter(QPoint p, int by) { return p + QPoint(below(2 * by + 1) - by, below(2 * by + 1) - by); }

  QPoint randomSpot() {
    const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (r < 0.45) return jitter(pointCentre(below(kPoints)), 18);
    if (r < 0.60) return jitter(handleSpot(below(kPiecesPerSide)), 8);
    if (r < 0.63) {  // the title bar's signs
      QWidget* sign = chance(0.7) ? static_cast<QWidget*>(window().closeSign()) : window().minimiseSign();
      return sign->mapTo(&window(), sign->rect().center());
    }
    return {below(window().width()), below(window().height())};
  }

  void randomKey() {
    static constexpr std::array<std::pair<Qt::Key, const char*>, 13> kKeys = {{
        {Qt::Key_Escape, "key Escape"},
        {Qt::Key_Alt, "key Alt"},
        {Qt::Key_F4, "key F4"},
        {Qt::Key_F4, "key F4"},
        {Qt::Key_End, "key End"},
        {Qt::Key_Return, "key Enter"},
        {Qt::Key_F1, "key F1"},
        {Qt::Key_Y, "key Y"},
        {Qt::Key_N, "key N"},
        {Qt::Key_J, "key J"},
        {Qt::Key_A, "key A"},
        {Qt::Key_Space, "key Space"},
        {Qt::Key_Q, "key Q"},
    }};
    const auto& [key, name] = kKeys[static_cast<std::size_t>(below(kKeys.size()))];
    event(name);
    QWidget* target = chance(0.8) ? window().boardBox() : static_cast<QWidget*>(&window());
    if (key == Qt::Key_Alt) {
      // Alt goes down and, as often as not, stays down for a while.
      if (altDown_ && chance(0.7)) {
        QTest::keyRelease(target, Qt::Key_Alt);
        altDown_ = false;
      } else {
        QTest::keyPress(target, Qt::Key_Alt);
        altDown_ = true;
      }
      return;
    }
    QTest::keyClick(target, key, altDown_ ? Qt::AltModifier : Qt::NoModifier);
  }

  void noteSpot(QPoint at) {
    note("#   at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " + describe(window().childAt(at)));
  }
  std::string describe(QWidget* w) {
    ui::MainWindow& m = window();
    if (!w) return "the window";
    for (int p = 0; p < kPoints; ++p)
      if (w == m.pointTarget(p)) return "point " + std::to_string(p);
    for (int k = 0; k < kPiecesPerSide; ++k) {
      if (w == m.pieceControl(kHuman, k)) return "player piece " + std::to_string(k);
      if (w == m.pieceControl(kComputer, k)) return "computer piece " + std::to_string(k);
      if (w == m.stockHandle(k)) return "stock handle " + std::to_string(k);
    }
    const std::pair<QWidget*, const char*> named[] = {
        {m.boardBox(), "board box"},     {m.floatingPiece(), "floating piece"}, {m.leftColumn(), "left column"},
        {m.rightColumn(), "right column"}, {m.titleBar(), "title bar"},         {m.closeSign(), "close sign"},
        {m.minimiseSign(), "minimise sign"}, {m.statusBar(), "status bar"}};
    for (const auto& [widget, name] : named)
      if (w == widget) return name;
    return w->metaObject()->className();
  }
  void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    if (grabbed_) release(lastSpot_);
    event("press");
    noteSpot(at);
    lastSpot_ = at;
    grabbed_ = window().childAt(at);
    if (!grabbed_) grabbed_ = &window();
    button_ = button;
    QTest::mousePress(grabbed_, button, {}, grabbed_->mapFrom(&window(), at));
  }
  void moveTo(QPoint at) {
    event("move");
    noteSpot(at);
    lastSpot_ = at;
    QWidget* target = grabbed_ ? grabbed_.data() : window().childAt(at);
    if (!target) target = &window();
    QTest::mouseMove(target, target->mapFrom(&window(), at));
  }
  void release(QPoint at) {
    event("release");
    noteSpot(at);
    lastSpot_ = at;
    QPointer<QWidget> target = grabbed_;
    grabbed_ = nullptr;
    if (!target) target = window().childAt(at) ? window().childAt(at) : &window();
    QTest::mouseRelease(target, button_, {}, target->mapFrom(&window(), at));
  }

  // Something close to what a player would do now: a removal, a placement by
  // click or from the stock, a move by two clicks or a drag; then the prompt.
  void playerGesture() {
    const GameState& s = state();
    const unsigned games = app_->game().gamesStarted();
    const auto stillThere = [this, games] {
      return !app_->ended() && app_->game().gamesStarted() == games && !ui::modalWidget() && !ui::currentOverlay();
    };
    const auto clickPoint = [this](int p) {
      const QPoint at = jitter(pointCentre(p), 10);
      press(at);
      release(at);
    };
    std::vector<int> own, theirs, empty;
    for (int p = 0; p < kPoints; ++p)
      (posOf(s).Board[p] == kHuman ? own : posOf(s).Board[p] == kComputer ? theirs : empty).push_back(p);
    if (posOf(s).RemovalPending == 1) {
      clickPoint(!theirs.empty() && chance(0.8) ? theirs[below(static_cast<int>(theirs.size()))] : below(kPoints));
    } else if (s.placingPhase()) {
      const int to = !empty.empty() && chance(0.9) ? empty[below(static_cast<int>(empty.size()))] : below(kPoints);
      if (chance(0.5)) {
        clickPoint(to);
      } else {
        const QPoint from = jitter(handleSpot(below(kPiecesPerSide - posOf(s).HumanPlaced)), 5);
        press(from);
        if (stillThere()) moveTo(from + QPoint(70, 0));
        if (stillThere()) moveTo(jitter(pointCentre(to), 10));
        if (stillThere()) release(lastSpot_);
      }
    } else if (!own.empty()) {
      const int from = own[below(static_cast<int>(own.size()))];
      std::vector<int> targets;
      for (int p : empty)
        if (own.size() == 3 || areNeighbours(from, p)) targets.push_back(p);
      const int to = !targets.empty() && chance(0.85) ? targets[below(static_cast<int>(targets.size()))] : below(kPoints);
      if (chance(0.5)) {
        clickPoint(from);
        if (stillThere()) clickPoint(to);
      } else {
        press(jitter(pointCentre(from), 10));
        if (stillThere()) moveTo(jitter(pointCentre(to), 10));
        if (stillThere()) {
          event("wait");
          app_->clock().advance(timerSpec(TimerId::Timer13).intervalMs);
        }
        if (stillThere()) release(lastSpot_);
      }
    } else {
      clickPoint(below(kPoints));
    }
    if (!app_->ended() && !ui::modalWidget() && !ui::currentOverlay()) {
      event("wait");
      app_->clock().advance(350);
    }
  }

  long budget_;
  std::mt19937 rng_;
  DefaultRandom random_;
  MemorySettings store_;
  QTemporaryDir home_;
  SilentSound sound_;
  DesktopCatcher desktop_;
  Watchdog watchdog_{60};
  Figures fig_;
  std::unique_ptr<testing::Referee> referee_;
  std::deque<std::string> recent_;
  std::unique_ptr<LineStream> lines_;
  std::unique_ptr<std::ostream> trace_;
  std::unique_ptr<GameApp> app_;
  QEventLoop* loop_ = nullptr;
  bool polling_ = false;
  int acting_ = 0;
  int nextDelay_ = 0;
  QPointer<QWidget> grabbed_;
  Qt::MouseButton button_ = Qt::LeftButton;
  QPoint lastSpot_{475, 335};
  bool altDown_ = false;
  bool seenStartDialog_ = false;
  int lastDesign_ = -1;  // the design of the last started game
};

TEST(Monkey, RandomInputOnTheRealWindowBreaksNoRuleAndNeverHangs) {
  const long budget = environmentNumber("QUARN_MONKEY_EVENTS", 20000);
  const auto seed = static_cast<unsigned>(environmentNumber("QUARN_MONKEY_SEED", 1));
  QuietPlatformNotes quiet;
  Monkey monkey(budget, seed);
  const auto started = std::chrono::steady_clock::now();
  monkey.run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const Figures& f = monkey.figures();
  std::string levels, designs;
  for (int l : f.levels) levels += " " + std::to_string(l);
  for (int d : f.designs) designs += " " + std::to_string(d);
  std::printf(
      "monkey: %ld events in %.1f s, %ld program runs, %ld games started, %ld finished, %ld moves checked, "
      "%ld files or addresses opened; levels%s; designs%s\n",
      f.events, seconds, f.runs, f.gamesStarted, f.gamesFinished, f.movesChecked, monkey.urlsOpened(),
      levels.c_str(), designs.c_str());

  for (const std::string& fault : f.faults) ADD_FAILURE() << fault;
  if (!f.context.empty()) ADD_FAILURE() << "before the first fault:\n" << f.context;
  EXPECT_GE(f.events, budget);
  // The run is long enough to have played real games.
  EXPECT_GT(f.gamesFinished, 0);
  EXPECT_GT(f.movesChecked, 0);
  // Every game starts one step further along the design cycle and the level
  // list goes round the three levels, so ten started games have seen them all.
  if (f.gamesStarted >= 10) {
    EXPECT_EQ(f.levels.size(), 3u);
    EXPECT_EQ(f.designs.size(), 10u);
  }
}

}  // namespace
}  // namespace quarn

#include "monkey_test.moc"
