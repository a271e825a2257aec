// The program when its surroundings are broken: no sound player and no
// manuals beside it, a settings file and a profile folder that cannot be
// written, a settings file full of garbage. Each run goes through the real
// start-up, plays a game through the real widgets on the test clock and ends
// through the exit routine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <sstream>

#include "app/game_app.h"
#include "app/settings_store.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"
#include "game/geometry.h"
#include "game/texts.h"
#include "tests/qt/qt_test_app.h"
#include "ui/overlay.h"
#include "tests/state_access.h"

namespace quarn {
namespace {

QPoint pointCentre(int p) { return {kBoardBoxLeft + kPointCells[p].x + kGripOffset, kBoardBoxTop + kPointCells[p].y + kGripOffset}; }

bool has(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

// One run of the program: the start dialog (with a look at it first), a game
// of a few placements, the abandon question answered yes, the result dialog
// continued, the start dialog closed.
class Program {
 public:
  explicit Program(AppOptions o) {
    ensureApplication();
    o.timeMode = ui::QtTime::Mode::Test;
    o.trace = &trace_;
    o.restartOnExit = false;
    o.quitApplication = false;
    if (!o.random) o.random = &random_;
    app_ = std::make_unique<GameApp>(o);
  }

  GameApp& app() { return *app_; }
  std::string trace() const { return trace_.str(); }
  int gamesStarted() const { return started_; }

  std::function<void(StartDialog&)> onStartDialog;  // before the first start
  std::vector<std::function<void(Program&)>> turns;  // one per turn of the player

  void run() {
    ASSERT_EQ(app_->startUp(), -1);
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(0, app_.get(), [this] { poll(); });
    QTimer::singleShot(60000, &loop, [this] {
      ADD_FAILURE() << "the program did not end";
      loop_->quit();
    });
    loop.exec();
    loop_ = nullptr;
  }

  void clickPoint(int p) {
    const QPoint at = pointCentre(p);
    QWidget* w = app_->window().childAt(at);
    ASSERT_NE(w, nullptr);
    QTest::mousePress(w, Qt::LeftButton, {}, w->mapFrom(&app_->window(), at));
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFrom(&app_->window(), at));
  }
  void clickEmptyPoint() {
    int p = 0;
    while (p < kPoints && posOf(app_->game().state()).Board[p] != kEmpty) ++p;
    clickPoint(p);
  }
  void key(Qt::Key k) { QTest::keyClick(app_->window().boardBox(), k); }

 private:
  void poll() {
    QTimer::singleShot(ui::currentOverlay() ? 5 : 0, app_.get(), [this] { poll(); });
    QWidget* modal = ui::modalWidget();
    if (modal && modal->isVisible()) {
      if (auto* d = dynamic_cast<StartDialog*>(modal)) {
        if (started_ == 0) {
          if (onStartDialog) onStartDialog(*d);
          ++started_;
          QTest::keyClick(d, Qt::Key_Return);
        } else {
          QTest::keyClick(d, Qt::Key_Escape);
        }
      } else {
        QTest::keyClick(modal, dynamic_cast<YesNoDialog*>(modal) ? Qt::Key_Y : Qt::Key_Return);
      }
      return;
    }
    if (ui::currentOverlay()) return;
    if (app_->ended()) {
      if (QThread::currentThread()->loopLevel() == 1) loop_->quit();
      return;
    }
    if (acting_ || started_ == 0) return;
    acting_ = true;
    app_->clock().advance(350);  // the prompt and the input unlock
    if (!app_->ended() && !ui::modalWidget() && !ui::currentOverlay() &&
        app_->game().status() != texts::kComputerTurn.english) {
      if (turn_ < turns.size())
        turns[turn_++](*this);
      else
        key(Qt::Key_Escape);  // abandoned: the computer wins
    }
    acting_ = false;
  }

  std::ostringstream trace_;
  ScriptedRandom random_{{}, 3};
  std::unique_ptr<GameApp> app_;
  QEventLoop* loop_ = nullptr;
  bool acting_ = false;
  int started_ = 0;
  std::size_t turn_ = 0;
};

// A program folder with the pictures only: no sound player, no Docs/.
class BareProgramFolder {
 public:
  BareProgramFolder() {
    QFile::link(QStringLiteral(QUARN_PROGRAM_DIR "/assets"), dir_.filePath(QStringLiteral("assets")));
  }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

TEST(Faults, WithoutSoundPlayerAndManualsTheSoundLinkIsOffAndF1OpensNothingThatCrashes) {
  BareProgramFolder folder;
  QTemporaryDir home;
  MemorySettings store;
  store.write(settings::kSound, "1");
  AppOptions o;
  o.appFolder = folder.path();
  o.settings = &store;
  o.environment = {QStringLiteral("HOME=") + home.path()};
  Program program(o);  // the real sound port, which finds no player
  bool looked = false;
  program.onStartDialog = [&](StartDialog& d) {
    EXPECT_FALSE(d.soundLink()->isEnabled());
    EXPECT_EQ(d.soundLink()->text().trimmed(), QStringLiteral("Sound on"));
    QTest::mousePress(d.soundLink(), Qt::LeftButton);
    QTest::mouseRelease(d.soundLink(), Qt::LeftButton);
    EXPECT_EQ(d.soundLink()->text().trimmed(), QStringLiteral("Sound on"));
    QTest::keyClick(d.focusTarget(), Qt::Key_F1);
    looked = true;
  };
  program.turns = {[](Program& p) { p.clickEmptyPoint(); },
                   [](Program& p) {
                     p.key(Qt::Key_F1);
                     p.clickEmptyPoint();
                   }};
  program.run();

  EXPECT_TRUE(looked);
  const std::string manual = "open " + folder.path().toStdString() + "/Docs/Operation_Manual.pdf";
  EXPECT_TRUE(has(program.trace(), manual)) << program.trace();
  EXPECT_TRUE(has(program.trace(), "end computer"));
  EXPECT_TRUE(program.app().ended());
  EXPECT_EQ(store.read(settings::kTimestamp), "");
}

// A path below a plain file cannot be made or written, whoever runs the test.
TEST(Faults, ASettingsFileAndAProfileFolderThatCannotBeWrittenLeaveTheGamePlayable) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("blocker"));
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a plain file\n");
  }
  QtSettingsStore store(blocker + QStringLiteral("/Quarn/Quarn gen5.ini"));
  AppOptions o;
  o.appFolder = QStringLiteral(QUARN_PROGRAM_DIR);
  o.settings = &store;
  o.environment = {QStringLiteral("HOME=") + blocker};
  SilentSound sound;
  o.sound = &sound;
  Program program(o);
  program.turns = {[](Program& p) { p.clickEmptyPoint(); }, [](Program& p) { p.clickEmptyPoint(); }};
  program.run();

  const std::string trace = program.trace();
  EXPECT_NE(trace.find("human-place "), std::string::npos) << trace;
  EXPECT_TRUE(has(trace, "end computer")) << trace;
  EXPECT_TRUE(has(trace, "dialog result The computer won this game.")) << trace;
  EXPECT_TRUE(program.app().ended());
  EXPECT_FALSE(QFileInfo::exists(program.app().profileFolder()));
  EXPECT_FALSE(QFileInfo::exists(store.fileName()));
}

TEST(Faults, ASettingsFileFullOfGarbageStartsWithTheDefaults) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("Quarn gen5.ini"));
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 7919 + 13) % 256));
    garbage.append("\n[Settings\nLevel=\"\\\nDesign=x=y=z\n[[[]]]\n=\nwonY=-1e999\n\xff\xfe");
    // Numbers of the right form but far out of range.
    garbage.append("\n[Settings]\nLevel=99999999999999999999999\nDesign=-3\nColor=7\nLimit=1e5\nSound=-1\n"
                   "quick_exit=2\n[Boot]\nid=-12\n");
    f.write(garbage);
  }
  QTemporaryDir home;
  QtSettingsStore store(ini);
  AppOptions o;
  o.appFolder = QStringLiteral(QUARN_PROGRAM_DIR);
  o.settings = &store;
  o.environment = {QStringLiteral("HOME=") + home.path()};
  SilentSound sound;
  o.sound = &sound;
  Program program(o);
  program.onStartDialog = [](StartDialog& d) {
    EXPECT_EQ(d.levelList()->currentText(), QStringLiteral("Normal"));
  };
  program.turns = {[](Program& p) { p.clickEmptyPoint(); }};
  program.run();

  // A game abandoned at the default level counts 1.5 for the computer.
  const std::string trace = program.trace();
  EXPECT_TRUE(has(trace, "end computer")) << trace;
  EXPECT_EQ(readNumber(store, settings::kWonC), 1.5) << trace;
  EXPECT_TRUE(program.app().ended());
  EXPECT_EQ(store.read(settings::kTimestamp), "");
}

}  // namespace
}  // namespace quarn
