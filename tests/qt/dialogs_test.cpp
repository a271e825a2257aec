// The overlay, the start dialog and the yes/no and message dialogs, driven
// with real mouse and key events against a fake program; where the dialogs
// lie in the main window, what their modal layer lets through, and that they
// look as they did as windows of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/dialog_host.h"
#include "app/message_dialog.h"
#include "app/qt_dialogs.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"
#include "tests/game_fakes.h"
#include "tests/qt/qt_test_app.h"
#include "ui/overlay.h"
#include "tests/state_access.h"

namespace quarn {
namespace {

// A main window that counts the input that reaches it.
class CountingWindow : public QWidget {
 public:
  // Each counter rises only when an event really arrives at the widget, so a sum of zero in the
  // overlay test means nothing got through.
  int keys = 0, presses = 0, closes = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++keys; }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  // The event is counted and then refused, so a close that does arrive is noticed without hiding
  // the window that the rest of a test still needs.
  void closeEvent(QCloseEvent* e) override {
    ++closes;
    e->ignore();
  }
};

// The game's view, with a hook on the game start's enterGame.
class HookedView : public testing::FakeView {
 public:
  void enterGame() override {
    // Tests that set no hook leave the function empty, and calling an empty std::function throws,
    // hence the check.
    if (onEnterGame) onEnterGame();
  }
  void inactiveSyms() override {
    if (calls) calls->push_back("inactiveSyms");
  }
  std::function<void()> onEnterGame;
  // Not owned: FakeHost points it at its own call log, so the view's entries and the host's share
  // one list and their order can be compared.
  std::vector<std::string>* calls = nullptr;
};

// The sound port; whether the player can run is the host's to say.
class HostSound : public testing::FakeSound {
 public:
  // The flag is kept by reference. A test may change FakeHost's playerAvailable after construction
  // and the port answers with the new value; the flag must outlive this object.
  explicit HostSound(const bool& available) : available_(available) {}
  bool playerAvailable() override { return available_; }

 private:
  const bool& available_;
};

class FakeHost : public DialogHost {
 public:
  FakeHost() {
    clock.setSink(&controller);
    timeSource.t = &clock;
    controller.globals.AppFolder = QUARN_PROGRAM_DIR "/";
    flow_.setGame(controller);
    view.calls = &calls;
    // The expected dialog position and overlay rectangle in the tests are worked out from this
    // size, so a change here has to be carried over to them.
    window.resize(950, 670);
    window.move(100, 50);
    titleSign = new CountingWindow;
    // The parent owns the sign and deletes it with the window. It is attached before show()
    // because a child added to a visible parent stays hidden until it is shown itself.
    titleSign->setParent(&window);
    titleSign->setGeometry(900, 5, 30, 30);
    window.show();
  }

  QWidget* mainWindow() override { return &window; }
  GameController& game() override { return controller; }
  DialogFlow& flow() override { return flow_; }
  SettingsStore& settings() override { return store; }
  void open(const std::string& target) override { opened.push_back(target); }
  bool programEnded() override { return false; }
  bool soundPlayerAvailable() override { return playerAvailable; }
  void warmUpSoundPlayer() override { calls.push_back("warmUp"); }
  QColor overlayColour() override { return {90, 60, 40}; }
  void setPointer(Pointer) override {}
  void clearSkipNextRender() override { calls.push_back("clearSkipNextRender"); }
  void showStockColumns() override { calls.push_back("showStockColumns"); }
  void designPreview() override { calls.push_back("designPreview"); }
  // Notes whether the pass finds pieces on the board and whether it is to stop after the board.
  void runRenderPass() override {
    const GameState& s = controller.state();
    const bool empty = std::count(posOf(s).Board.begin(), posOf(s).Board.end(), kEmpty) == kPoints;
    calls.push_back(std::string(s.QuitEarly ? "runRenderPass quitEarly" : "runRenderPass") + (empty ? "" : " pieces"));
    stateOf(controller).QuitEarly = 0;
  }
  void setComputerLabelColour(const QColor& c) override { calls.push_back("label " + c.name().toStdString()); }
  void showResultDialog(const QString& heading, int headingY) override {
    results.push_back(heading.toStdString() + " @" + std::to_string(headingY));
  }
  bool screenChanged() override { return false; }
  void prepareRestart() override {}

  // Whole entries are compared, so counting "runRenderPass" leaves out "runRenderPass quitEarly"
  // and counts full passes on an empty board alone.
  int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

  CountingWindow window;
  CountingWindow* titleSign = nullptr;
  MemorySettings store;
  VirtualTime clock;
  // Waits of the overlay only advance the virtual clock.
  struct : TimeSource {
    VirtualTime* t = nullptr;
    double secondsSinceMidnight() override { return t->secondsSinceMidnight(); }
    std::int64_t monotonicMs() override { return t->monotonicMs(); }
    void wait(int ms) override {
      // The requested time is noted and the virtual clock moved on by it, so a wait of 700 ms
      // takes no real time and tests can check the exact sequence. Waits that process events are
      // passed on without being noted.
      waited.push_back(ms);
      t->wait(ms);
    }
    void waitProcessingEvents(int ms) override { t->waitProcessingEvents(ms); }
    std::vector<int> waited;
  } timeSource;
  ScriptedRandom rnd{{}, 7};
  HookedView view;
  // QtDialogs receives the host while flow_ and controller below are still unconstructed, so at
  // this point it may keep the reference but must not call into them.
  QtDialogs dialogs{*this};
  bool playerAvailable = true;
  HostSound sound{playerAvailable};
  testing::FakeScore score;
  testing::FakeDesktop desktop;
  testing::FakeProgram program;
  testing::ScriptedStrategy strategy;
  // Declared before controller, whose Ports take it as one of their parts; the way back from the
  // flow to the controller is set by setGame in the constructor body.
  DialogFlow flow_{dialogs, view, timeSource, store, sound, program};
  GameController controller{Ports{view, clock, clock, rnd, store, flow_, sound, score, desktop, program, strategy}};
  std::vector<std::string> opened, calls, results;
};

// Runs `answer` on the first modal window of type T that opens.
template <class T>
void whenModal(std::function<void(T*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (T* w = dynamic_cast<T*>(ui::modalWidget()); w && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      answer(w);
    }
  });
  timer->start();
}

// The flow's overlay leading to `next`, waited for until it has been taken
// away: its windows answer from the event loop.
void runOverlay(DialogFlow& flow, OverlayTarget next) {
  bool closed = false;
  QEventLoop loop;
  flow.showEndOverlayThen(next, [&] {
    closed = true;
    loop.quit();
  });
  if (!closed) loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed dialogs go
}

// A base class of the fixture, not a member: bases are constructed before members, so the
// application exists by the time FakeHost creates its widgets, which Qt requires.
struct WithApplication {
  WithApplication() { ensureApplication(); }
};

class DialogsTest : public ::testing::Test, WithApplication {
 protected:
  void english(bool on) { host.controller.globals.edition = on ? Edition::English : Edition::German; }
  std::string setting(const Setting& s) { return host.store.read(s).value_or("-"); }

  FakeHost host;
};

// ---- Start dialog ---------------------------------------------------------------------------

TEST_F(DialogsTest, StartDialogLoadsItsControlsInBothLanguages) {
  host.store.write(settings::kColor, "1");
  host.store.write(settings::kColorAuto, "0");
  host.store.write(settings::kLevel, "3");
  host.store.write(settings::kLimit, "1");
  host.store.write(settings::kSound, "0");
  host.store.write(settings::kDesign, "0");
  for (bool en : {true, false}) {
    english(en);
    StartDialog d(host);
    EXPECT_EQ(d.size(), QSize(222, 292));
    EXPECT_EQ(d.parentWidget(), &host.window);
    EXPECT_EQ(d.pos(), QPoint((950 - 222) / 2, (670 - 292) / 2 - 12));
    EXPECT_EQ(d.startLink()->text(), en ? "Start Game" : "Spiel starten");
    EXPECT_EQ(d.startLink()->pos(), QPoint(16, 59));
    EXPECT_EQ(d.colourList()->currentText(), en ? "White" : "Weiß");
    EXPECT_EQ(d.levelList()->currentText(), en ? "Difficult" : "Schwierig");
    EXPECT_EQ(d.colourList()->geometry(), QRect(80, 169, 125, 21));
    EXPECT_EQ(d.levelList()->geometry(), QRect(120, 197, 85, 21));
    EXPECT_EQ(d.versionLink()->font().pixelSize(), 9);
    EXPECT_TRUE(QRect(197, 280, 25, 12).contains(d.versionLink()->geometry())) << d.versionLink()->size().width()
                                                                                << "x" << d.versionLink()->height();
    const auto* levelCaption = qobject_cast<QLabel*>(d.childAt(18, 201));
    ASSERT_TRUE(levelCaption);
    EXPECT_EQ(levelCaption->text(), en ? "Difficulty:" : "Schwierigkeitsgrad:");
    EXPECT_TRUE(d.limitBox()->isChecked());
    EXPECT_EQ(d.soundLink()->text(), en ? "Sound on" : "Ton einschalten");
    EXPECT_EQ(d.limitLabel()->toolTip(),
              en ? "Determines the winner after 50 turns. The colour with the most left pieces on the board wins."
                 : "Ermittelt den Gewinner nach 50 Zügen. Es gewinnt die Farbe, von der noch die meisten Steine auf "
                   "dem Brett liegen.");
    EXPECT_EQ(d.logoArea()->toolTip(), en ? "https://quarn.example.org/quarn/en.php" : "https://quarn.example.org/quarn/");
    EXPECT_EQ(host.calls.back(), "label #202020");  // the computer label of design 0
  }
  EXPECT_TRUE(host.store.read(settings::kColorAuto) == "0");  // loading writes nothing
}

TEST_F(DialogsTest, WithoutSoundPlayerTheSoundLinkIsDisabled) {
  host.playerAvailable = false;
  StartDialog d(host);
  d.show();
  EXPECT_FALSE(d.soundLink()->isEnabled());
  EXPECT_EQ(d.soundLink()->text(), "Sound on");
  QTest::mouseClick(d.soundLink(), Qt::LeftButton);
  EXPECT_EQ(setting(settings::kSound), "-");
  // Waits past the moment at which the warm-up would be due, so a count of zero shows that it was
  // not started rather than that it was still to come.
  QTest::qWait(StartDialog::kWarmUpDelayMs + 50);
  EXPECT_EQ(host.count("warmUp"), 0);
}

TEST_F(DialogsTest, EachChoiceWritesAtOnce) {
  host.store.write(settings::kSoundNumber, "5");
  StartDialog d(host);
  d.show();
  // Colour and level lists by keyboard; Winner begins is selected at first.
  d.colourList()->setFocus();
  // One step down in this list writes two settings: a fixed colour, and the automatic choice
  // switched off.
  QTest::keyClick(d.colourList(), Qt::Key_Down);
  EXPECT_EQ(setting(settings::kColor), "0");
  EXPECT_EQ(setting(settings::kColorAuto), "0");
  // With nothing stored the list stands at level 2, so one step down gives 3.
  QTest::keyClick(d.levelList(), Qt::Key_Down);
  EXPECT_EQ(setting(settings::kLevel), "3");
  // Limit box and its label; the label gives the box the focus.
  QTest::mouseClick(d.limitBox(), Qt::LeftButton, {}, QPoint(7, 7));
  EXPECT_EQ(setting(settings::kLimit), "1");
  QTest::mouseClick(d.limitLabel(), Qt::LeftButton);
  EXPECT_EQ(setting(settings::kLimit), "0");
  EXPECT_FALSE(d.limitBox()->isChecked());
  EXPECT_EQ(d.focusWidget(), d.limitBox());
  QTest::mouseClick(d.limitLabel(), Qt::RightButton);
  EXPECT_EQ(setting(settings::kLimit), "0");
  // Guest label: toggles the box, writes nothing.
  QTest::mouseClick(d.guestLabel(), Qt::LeftButton);
  EXPECT_TRUE(d.guestBox()->isChecked());
  // Sound link.
  QTest::mouseClick(d.soundLink(), Qt::LeftButton);
  // No sound setting was stored, and that counts as sound on; the first click therefore writes 0.
  EXPECT_EQ(setting(settings::kSound), "0");
  EXPECT_EQ(d.soundLink()->text(), "Sound on");
  QTest::mouseClick(d.soundLink(), Qt::LeftButton);
  EXPECT_EQ(setting(settings::kSound), "1");
  // The warm-up 100 ms after showing: the pending sound is deleted, the player started.
  QTest::qWait(StartDialog::kWarmUpDelayMs + 50);
  // The number 5 stored at the start must be gone, so that an old pending sound is not left for
  // the player.
  EXPECT_FALSE(host.store.read(settings::kSoundNumber));
  EXPECT_EQ(host.count("warmUp"), 1);
}

TEST_F(DialogsTest, DesignStepPreviewsAndDelaysTheFullPass) {
  host.store.write(settings::kDesign, "10");
  memoryOf(stateOf(host.controller)).TrapWatch = 1;
  posOf(stateOf(host.controller)).HumanPlaced = 4;
  posOf(stateOf(host.controller)).Board[3] = kHuman;
  StartDialog d(host);
  d.show();
  host.calls.clear();
  QTest::mouseClick(d.designLink(), Qt::LeftButton);
  EXPECT_EQ(setting(settings::kDesign), "0");
  EXPECT_EQ(memoryOf(host.controller.state()).TrapWatch, 0);
  EXPECT_EQ(posOf(host.controller.state()).HumanPlaced, 0);
  // The board is empty by the time the pass draws it, and the pass stops after the board.
  const std::vector<std::string> expected{"clearSkipNextRender", "showStockColumns", "designPreview",
                                          "runRenderPass quitEarly", "label #202020"};
  EXPECT_EQ(host.calls, expected);
  EXPECT_TRUE(d.fullPassPending());
  QTest::qWait(1000);
  QTest::mouseClick(d.designLink(), Qt::LeftButton);  // restarts the wait
  EXPECT_EQ(setting(settings::kDesign), "1");
  EXPECT_EQ(host.calls.back(), "label #ffffff");
  QTest::qWait(1000);
  EXPECT_EQ(host.count("runRenderPass"), 0);
  QTest::qWait(900);
  EXPECT_EQ(host.count("runRenderPass"), 1);
  EXPECT_FALSE(d.fullPassPending());
}

TEST_F(DialogsTest, HelpVersionAndLogoOpenTheirTargets) {
  for (bool en : {true, false}) {
    english(en);
    host.opened.clear();
    StartDialog d(host);
    d.show();
    QTest::mouseClick(d.helpLink(), Qt::LeftButton);
    QTest::mouseClick(d.versionLink(), Qt::LeftButton);
    QTest::mouseClick(d.logoArea(), Qt::LeftButton);
    // A right click must open nothing, which is why four clicks are matched by three expected
    // targets.
    QTest::mouseClick(d.helpLink(), Qt::RightButton);
    const std::string manual = std::string(QUARN_PROGRAM_DIR "/Docs/") +
                               (en ? "Operation_Manual.pdf" : "Bedienungsanleitung.pdf");
    const std::vector<std::string> expected{
        manual, en ? "https://quarn.example.org/updates/en.php" : "https://quarn.example.org/updates/",
        en ? "https://quarn.example.org/quarn/en.php" : "https://quarn.example.org/quarn/"};
    EXPECT_EQ(host.opened, expected);
  }
}

TEST_F(DialogsTest, F1OpensTheManualOnlyFromItsFocusTargets) {
  StartDialog d(host);
  d.show();
  d.activateWindow();
  // The guest box can take the focus too but does not react to F1, so it serves as the
  // counterexample.
  const std::pair<QWidget*, bool> targets[] = {{d.colourList(), true}, {d.levelList(), true}, {d.limitBox(), true},
                                               {d.focusTarget(), true}, {d.guestBox(), false}};
  for (const auto& [widget, opens] : targets) {
    host.opened.clear();
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_F1);
    EXPECT_EQ(host.opened.size(), opens ? 1u : 0u);
  }
}

TEST_F(DialogsTest, CloseLinkAndEscapeWriteTheChoicesAndExit) {
  host.store.write(settings::kSound, "0");
  for (bool escape : {false, true}) {
    host.calls.clear();
    StartDialog d(host);
    d.show();
    QSignalSpy answered(&d, &StartDialog::answered);
    if (escape)
      QTest::keyClick(&d, Qt::Key_Escape);
    else
      QTest::mouseClick(d.closeLink(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(answered[0][0].value<StartDialog::Answer>(), StartDialog::Answer::ProgramClosed);
    EXPECT_EQ(host.program.exits, escape ? 2 : 1);
    EXPECT_EQ(setting(settings::kSound), "0");
    EXPECT_EQ(setting(settings::kColorAuto), "1");
    EXPECT_EQ(setting(settings::kLevel), "2");
    EXPECT_EQ(setting(settings::kLimit), "0");
  }
}

TEST_F(DialogsTest, StartTakesTheLeftButtonOrEnter) {
  host.store.write(settings::kColor, "1");
  host.store.write(settings::kColorAuto, "0");
  StartDialog d(host);
  d.show();
  QSignalSpy answered(&d, &StartDialog::answered);
  QTest::mouseClick(d.startLink(), Qt::RightButton);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(host.controller.gamesStarted(), 0u);
  EXPECT_EQ(answered.size(), 0);
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0][0].value<StartDialog::Answer>(), StartDialog::Answer::GameStarted);
  EXPECT_EQ(host.controller.gamesStarted(), 1u);
  EXPECT_EQ(host.controller.status(), "It´s your turn, you must set a piece.");
}

TEST_F(DialogsTest, AGuestStartShowsTheMessageAndRunsAPendingFullPassFirst) {
  host.store.write(settings::kColor, "1");
  host.store.write(settings::kColorAuto, "0");
  StartDialog d(host);
  d.show();
  QTest::mouseClick(d.designLink(), Qt::LeftButton);
  QTest::mouseClick(d.guestBox(), Qt::LeftButton, {}, QPoint(7, 7));
  host.calls.clear();
  std::string message;
  whenModal<MessageDialog>([&](MessageDialog* m) {
    message = m->message()->text().toStdString();
    QTest::mouseClick(m->okLink(), Qt::LeftButton);
  });
  // The click returns with the message open; the start dialog closes after
  // the message's answer, when the game's start is over.
  QTest::mouseClick(d.startLink(), Qt::LeftButton);
  EXPECT_EQ(host.calls.front(), "runRenderPass");
  EXPECT_FALSE(d.fullPassPending());
  EXPECT_TRUE(d.guestBox()->isChecked());
  QTRY_VERIFY_WITH_TIMEOUT(!message.empty(), 2000);
  EXPECT_EQ(message, "This round is played as guest and will not be counted.");
  EXPECT_EQ(host.controller.globals.GuestRound, 1);
  EXPECT_FALSE(d.guestBox()->isChecked());
}

// ---- Overlay ---------------------------------------------------------------------------------

TEST_F(DialogsTest, OverlaySwallowsTheMainWindowsInputAndOpensTheStartDialog) {
  bool checked = false;
  whenModal<StartDialog>([&](StartDialog* d) {
    if (ui::Overlay* o = ui::currentOverlay()) {
      EXPECT_EQ(o->geometry(), QRect(1, 41, 948, 599));
      EXPECT_EQ(o->alpha(), 128);
      EXPECT_EQ(o->colour(), QColor(90, 60, 40));
    } else {
      ADD_FAILURE() << "no overlay";
    }
    EXPECT_EQ(host.timeSource.waited, std::vector<int>{150});
    EXPECT_EQ(host.count("inactiveSyms"), 1);
    QTest::keyClick(&host.window, Qt::Key_Escape);
    QTest::mouseClick(&host.window, Qt::LeftButton, {}, QPoint(450, 20));
    QTest::mouseClick(host.titleSign, Qt::LeftButton);
    host.window.close();
    EXPECT_EQ(host.window.keys + host.window.presses + host.window.closes + host.titleSign->presses, 0);
    EXPECT_TRUE(host.window.isVisible());
    // A colour of the board beside the dialog dimmed by half in the title bar's colour.
    const QImage shot = host.window.grab().toImage();
    const QColor c = shot.pixelColor(200, 300);
    EXPECT_NEAR(c.red(), (90 * 128 + shot.pixelColor(400, 20).red() * 127) / 255, 2);
    checked = true;
    QTest::keyClick(d, Qt::Key_Escape);  // closes the program
  });
  runOverlay(host.flow_, OverlayTarget::StartDialog);
  EXPECT_TRUE(checked);
  EXPECT_EQ(host.controller.globals.OverlayNext, OverlayTarget::StartDialog);
  EXPECT_EQ(ui::currentOverlay(), nullptr);
  EXPECT_EQ(host.program.exits, 1);
  // Afterwards the main window takes input again.
  QTest::keyClick(&host.window, Qt::Key_Escape);
  EXPECT_EQ(host.window.keys, 1);
}

// The program's wiring: the game start hides the start dialog and the
// overlay before the computer's first turn; both are gone afterwards.
TEST_F(DialogsTest, AGameStartedFromTheOverlaysStartDialogRunsWithTheLayersHidden) {
  host.store.write(settings::kColor, "0");
  bool dialogHidden = false, overlayHidden = false;
  host.view.onEnterGame = [&] {
    host.dialogs.hideLayers();
    dialogHidden = openStartDialog() && !openStartDialog()->isVisible();
    overlayHidden = ui::currentOverlay() && !ui::currentOverlay()->isVisible();
  };
  whenModal<StartDialog>([](StartDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
  runOverlay(host.flow_, OverlayTarget::StartDialog);
  EXPECT_TRUE(dialogHidden);
  EXPECT_TRUE(overlayHidden);
  EXPECT_EQ(ui::currentOverlay(), nullptr);
  EXPECT_EQ(openStartDialog(), nullptr);
  EXPECT_EQ(posOf(host.controller.state()).ComputerPlaced, 1);  // the computer began
}

TEST_F(DialogsTest, OverlayOpensTheResultDialogWithTheGuestLine) {
  struct Case {
    bool english;
    int guest;
    std::string result;
  };
  const Case cases[] = {
      {true, 1, "Congratulations, you won this game!\n This round is not counted. @18"},
      {false, 1, "Herzlichen Glückwunsch, Sie haben dieses Spiel gewonnen!\n Diese Runde wird nicht gewertet. @18"},
      {true, 0, "Congratulations, you won this game! @21"},
  };
  for (const Case& k : cases) {
    english(k.english);
    host.results.clear();
    host.timeSource.waited.clear();
    host.controller.globals.GuestRound = k.guest;
    host.flow_.setResultHeading(k.english ? "Congratulations, you won this game!"
                                          : "Herzlichen Glückwunsch, Sie haben dieses Spiel gewonnen!");
    whenModal<StartDialog>([](StartDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    runOverlay(host.flow_, OverlayTarget::ResultDialog);
    EXPECT_EQ(host.results, std::vector<std::string>{k.result});
    // Before the result dialog, and after its "Continue" before the start dialog.
    EXPECT_EQ(host.timeSource.waited, (std::vector<int>{700, 800}));
    EXPECT_EQ(host.controller.globals.OverlayNext, OverlayTarget::ResultDialog);
  }
}

// ---- Yes/no and message dialogs -------------------------------------------------------------------

TEST_F(DialogsTest, YesNoKeysFollowTheLanguage) {
  struct Case {
    bool english;
    Qt::Key key;
    Answer answer;  // None: the dialog stays open
  };
  constexpr Answer Y = Answer::Yes, N = Answer::No, None = Answer::None;
  const Case cases[] = {
      {true, Qt::Key_Y, Y},      {true, Qt::Key_J, None},    {false, Qt::Key_J, Y},     {false, Qt::Key_Y, None},
      {true, Qt::Key_N, N},      {false, Qt::Key_N, N},      {true, Qt::Key_Return, Y}, {false, Qt::Key_Enter, Y},
      {true, Qt::Key_Escape, N}, {false, Qt::Key_Escape, N}, {true, Qt::Key_X, None},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.english) + " " + QKeySequence(k.key).toString().toStdString());
    english(k.english);
    YesNoDialog d(host);
    d.show();
    QSignalSpy answered(&d, &YesNoDialog::answered);
    QTest::keyClick(&d, k.key);
    EXPECT_EQ(d.result(), k.answer);
    EXPECT_EQ(d.isVisible(), k.answer == None);
    ASSERT_EQ(answered.size(), k.answer == None ? 0 : 1);
    if (k.answer != None) {
      EXPECT_EQ(answered[0][0].value<Answer>(), k.answer);
    }
  }
}

// As steps of a game's sequence the question and the message return with
// the dialog open; the answer comes later, from the player's click.
TEST_F(DialogsTest, QuestionsAndMessagesAsStepsAnswerAfterTheCallHasReturned) {
  english(true);
  for (Answer expected : {Answer::Yes, Answer::No}) {
    std::optional<Answer> got;
    host.flow_.askYesNoThen("Do you want to give up?\r\nThe game will end in a draw.", [&](Answer a) { got = a; });
    auto* d = dynamic_cast<YesNoDialog*>(ui::modalWidget());
    ASSERT_TRUE(d);
    EXPECT_FALSE(got.has_value());
    QTest::mouseClick(expected == Answer::Yes ? d->yesLink() : d->noLink(), Qt::LeftButton);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ui::modalWidget(), nullptr);
  }
  bool closed = false;
  host.flow_.showMessageThen("Dieser Zug kann nicht ausgeführt werden.", [&] { closed = true; });
  auto* m = dynamic_cast<MessageDialog*>(ui::modalWidget());
  ASSERT_TRUE(m);
  EXPECT_FALSE(closed);
  QTest::mouseClick(m->okLink(), Qt::LeftButton);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ui::modalWidget(), nullptr);
}

TEST_F(DialogsTest, YesNoLinksAndTheirPlaces) {
  for (bool en : {true, false}) {
    english(en);
    YesNoDialog d(host);
    EXPECT_EQ(d.size(), QSize(320, 115));
    EXPECT_EQ(d.message()->text(), en ? "Do you really want to abort this game?\nThe computer wins in this case."
                                      : "Möchten Sie dieses Spiel wirklich abbrechen?\nIn diesem Fall gewinnt der Computer.");
    EXPECT_EQ(d.yesLink()->text(), en ? "Yes" : "Ja");
    const QFontMetrics m(d.yesLink()->font());
    const int shift = en ? m.horizontalAdvance("Yes") - m.horizontalAdvance("Ja") : 0;
    EXPECT_EQ(d.noLink()->pos(), QPoint(264 + shift, 80));
    EXPECT_GT(d.noLink()->x(), d.yesLink()->geometry().right());
  }
  english(true);
  for (int answer : {1, 2}) {
    whenModal<YesNoDialog>([&](YesNoDialog* d) {
      QTest::mouseClick(d->yesLink(), Qt::RightButton);
      QTest::mouseClick(answer == 1 ? d->yesLink() : d->noLink(), Qt::LeftButton);
    });
    EXPECT_EQ(host.flow_.askYesNo("Do you want to give up?\r\nThe game will end in a draw."),
              answer == 1 ? Answer::Yes : Answer::No);
  }
}

TEST_F(DialogsTest, MessageDialogClosesWithOkEnterOrEscape) {
  for (int way = 0; way < 3; ++way) {
    MessageDialog d(host, "Diese Runde wird als Gast gespielt und fließt deshalb nicht in die Wertung ein.");
    d.show();
    QSignalSpy answered(&d, &MessageDialog::answered);
    EXPECT_EQ(d.size(), QSize(380, 108));
    EXPECT_EQ(d.okLink()->pos(), QPoint(336, 72));
    QTest::keyClick(&d, Qt::Key_Space);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(answered.size(), 0);
    if (way == 0) QTest::mouseClick(d.okLink(), Qt::LeftButton);
    if (way == 1) QTest::keyClick(&d, Qt::Key_Return);
    if (way == 2) QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(answered.size(), 1);
  }
}

// ---- Inside the main window ---------------------------------------------------------------------

// The dialog drawn as a window of its own, as the program showed it before
// its dialogs moved into the main window.
QImage asOwnWindow(QWidget& dialog) {
  dialog.setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
  dialog.show();
  QCoreApplication::processEvents();
  // A window of its own gives the focus to its first control, whose edge
  // lights up; in the main window the dialog's focus target has it, which
  // shows nothing.
  if (QWidget* f = dialog.focusWidget()) f->clearFocus();
  return dialog.grab().toImage();
}

// Each dialog lies in the main window, above the overlay, at its place, and
// its pixels there are those it had as a window of its own: nothing of the
// dimmed board or of the main window shows through or changes its look.
TEST_F(DialogsTest, EachDialogLiesInTheWindowAboveTheOverlayLookingAsItsOwnWindowDid) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<DialogPanel>()> make;
    QPoint place;
  };
  const Case cases[] = {
      {"start", [&] { return std::make_unique<StartDialog>(host); }, {364, 177}},
      {"yes/no", [&] { return std::make_unique<YesNoDialog>(host); }, {315, 277}},
      {"message", [&] { return std::make_unique<MessageDialog>(host, "This round is played as guest."); }, {285, 281}},
  };
  ui::Overlay overlay(&host.window, [] { return QColor(90, 60, 40); });
  overlay.lay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DialogPanel> dialog = c.make();
    dialog->open();
    EXPECT_EQ(dialog->parentWidget(), &host.window);
    EXPECT_EQ(dialog->pos(), c.place);
    EXPECT_EQ(ui::modalWidget(), dialog.get());
    const QObjectList& children = host.window.children();
    EXPECT_GT(children.indexOf(dialog.get()), children.indexOf(&overlay));  // drawn after it, so above
    const QImage inWindow = host.window.grab(dialog->geometry()).toImage();
    std::unique_ptr<DialogPanel> alone = c.make();
    EXPECT_EQ(inWindow.convertToFormat(QImage::Format_RGB32), asOwnWindow(*alone).convertToFormat(QImage::Format_RGB32));
    dialog->finish();
    EXPECT_EQ(ui::modalWidget(), nullptr);
  }
  overlay.lift();
}

// A yes/no question in a game (no overlay): the main window's input goes
// nowhere, as it arrives from the window system (a click on another control
// does not even take the focus), the question keeps the keys, Tab stays in a
// dialog, the window system's close is refused, the game's timers run on,
// and the focus goes back to where it was once the dialog has answered.
TEST_F(DialogsTest, AnOpenDialogTakesTheWindowsInputAndKeepsTheKeys) {
  auto* control = new QWidget(&host.window);
  control->setGeometry(20, 600, 40, 20);
  control->setFocusPolicy(Qt::StrongFocus);
  control->show();
  host.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
  control->setFocus();
  QWindow* window = host.window.windowHandle();
  ASSERT_TRUE(window);
  int ticks = 0;
  QTimer clock;
  QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
  clock.start(10);
  bool checked = false;
  whenModal<YesNoDialog>([&](YesNoDialog* d) {
    EXPECT_TRUE(d->hasFocus());
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(40, 610));            // the other control
    QTest::mouseClick(window, Qt::LeftButton, {}, host.titleSign->geometry().center());
    QTest::keyClick(window, Qt::Key_End);                                      // not a key of the question
    QTest::keyClick(window, Qt::Key_Tab);  // to the dialog's first link
    host.window.close();
    EXPECT_TRUE(d->hasFocus() || d->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(host.window.keys + host.window.presses + host.window.closes + host.titleSign->presses, 0);
    EXPECT_TRUE(d->isVisible());
    QTest::qWait(100);
    EXPECT_GE(ticks, 3);
    checked = true;
    QTest::keyClick(window, Qt::Key_N);  // through the window, to the question
  });
  EXPECT_EQ(host.flow_.askYesNo("Do you want to give up?\r\nThe game will end in a draw."), Answer::No);
  EXPECT_TRUE(checked);
  EXPECT_EQ(QApplication::focusWidget(), control);
  QTest::keyClick(window, Qt::Key_End);
  EXPECT_EQ(host.window.keys, 1);

  // Tab goes round the start dialog's own controls.
  StartDialog start(host);
  start.open();
  std::set<QWidget*> reached;
  for (int k = 0; k < 12; ++k) {
    QTest::keyClick(window, Qt::Key_Tab);
    reached.insert(QApplication::focusWidget());
  }
  for (QWidget* w : reached) EXPECT_TRUE(start.isAncestorOf(w)) << w->metaObject()->className();
  EXPECT_TRUE(reached.count(start.colourList()) && reached.count(start.limitBox()));
  start.finish();
}

// ---- The controls' look ------------------------------------------------------------------------------

// The widget drawn at a device pixel ratio, as a screen of that scale shows it.
QImage drawnAt(QWidget* w, qreal scale) {
  QImage image(w->size() * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::magenta);
  w->render(&image);
  return image;
}

// The toolkit's white (or a light grey near it): no colour of the dialogs
// has all three parts this high.
bool toolkitWhite(QRgb p) { return qRed(p) >= 236 && qGreen(p) >= 236 && qBlue(p) >= 236; }

int countPixels(const QImage& image, const std::function<bool(QRgb)>& pick) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) n += pick(row[x]);
  }
  return n;
}

// The lists, the check boxes (ticked and not) and the open list's entries at
// 1x and 2x: the dialog's field colour, no toolkit white, an edge of exactly
// one logical pixel in whole device pixels (drawn at the screen's own
// resolution, not a 1x picture enlarged), the text and the tick in the
// dialog's text colour; the open list lies below its box, as wide as it is,
// with the chosen entry on the highlight.
TEST_F(DialogsTest, ControlsAreDrawnInTheDialogsColoursAtEachScale) {
  StartDialog d(host);
  d.show();
  QTest::mouseMove(&d, QPoint(110, 140));  // the pointer over none of them
  d.focusTarget()->setFocus();             // and none with the focus
  d.limitBox()->setChecked(true);
  ASSERT_FALSE(d.guestBox()->isChecked());
  struct Case {
    const char* name;
    QWidget* control;
    QRect edged;        // the edged rectangle within the control
    int textPixelsMin;  // pixels of the text colour (the entry's letters, the tick)
  };
  const int box = 13;   // the indicator, centred in the 15 x 15 box
  const Case cases[] = {
      {"colour list", d.colourList(), d.colourList()->rect(), 12},
      {"level list", d.levelList(), d.levelList()->rect(), 12},
      {"guest box", d.guestBox(), {0, 1, box, box}, 0},
      {"limit box ticked", d.limitBox(), {0, 1, box, box}, 4},
  };
  const QRgb field = kDialogFieldColour.rgb(), edge = kDialogEdgeColour.rgb();
  const auto near = [](QRgb p, const QColor& c, int tolerance) {
    return std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance &&
           std::abs(qBlue(p) - c.blue()) <= tolerance;
  };
  for (const qreal scale : {1.0, 2.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      const QImage image = drawnAt(c.control, scale);
      const int s = static_cast<int>(scale);
      const QRect r(c.edged.topLeft() * s, c.edged.size() * s);
      EXPECT_EQ(countPixels(image, toolkitWhite), 0);
      const int midY = r.top() + r.height() / 2;
      for (int x = 0; x < s; ++x) EXPECT_EQ(image.pixel(r.left() + x, midY), edge) << x;  // the left edge
      EXPECT_EQ(image.pixel(r.left() + s, midY), field);                                  // and just inside it
      EXPECT_EQ(image.pixel(r.left() + r.width() / 2, r.top() + s), field);
      EXPECT_GE(countPixels(image, [](QRgb p) { return p == kDialogFieldColour.rgb(); }), r.width() * r.height() / 3);
      EXPECT_GE(countPixels(image, [&](QRgb p) { return near(p, kDialogTextColour, 24); }), c.textPixelsMin * s * s);
    }
  }

  // The colour list open: its entries below it, on the field, "Winner begins" highlighted.
  QComboBox* list = d.colourList();
  list->setCurrentIndex(0);
  list->showPopup();
  QWidget* popup = list->view()->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  EXPECT_EQ(popup->geometry().topLeft(), list->mapToGlobal(QPoint(0, list->height() - 1)));  // over its lower edge
  EXPECT_EQ(popup->width(), 125);
  for (const qreal scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const QImage entries = drawnAt(list->view(), scale);
    EXPECT_EQ(countPixels(entries, toolkitWhite), 0);
    const QRect first = list->view()->visualRect(list->model()->index(0, 0));
    const QRect second = list->view()->visualRect(list->model()->index(1, 0));
    const QPoint inFirst(2, first.center().y()), inSecond(2, second.center().y());
    EXPECT_EQ(entries.pixel(inFirst * scale), kDialogHighlightColour.rgb());
    EXPECT_EQ(entries.pixel(inSecond * scale), kDialogFieldColour.rgb());
  }
  list->hidePopup();
}

// A link under the pointer takes the hover colour and rests again when it
// leaves; a link that is off, and a plain text, keep their colour.
TEST_F(DialogsTest, LinksLightUpUnderThePointer) {
  host.playerAvailable = false;  // the sound link off
  StartDialog d(host);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
  struct Case {
    const char* name;
    QLabel* label;
    QColor resting, hovered;
  };
  const Case cases[] = {
      {"start link", d.startLink(), kDialogLinkColour, kDialogLinkHoverColour},
      {"version link", d.versionLink(), kDialogLinkColour, kDialogLinkHoverColour},
      {"sound link, off", d.soundLink(), kDialogDisabledColour, kDialogDisabledColour},
      {"guest label", d.guestLabel(), kDialogTextColour, kDialogTextColour},
  };
  const auto shown = [](QLabel* l) { return l->palette().color(l->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                                QPalette::WindowText); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::mouseMove(&d, QPoint(110, 140));  // the empty space above the separator
    EXPECT_EQ(shown(c.label), c.resting);
    QTest::mouseMove(c.label, c.label->rect().center());
    EXPECT_EQ(shown(c.label), c.hovered);
    QTest::mouseMove(&d, QPoint(110, 140));
    EXPECT_EQ(shown(c.label), c.resting);
  }
}

// ---- The shared look ---------------------------------------------------------------------------------

// The frame rule pixel by pixel, as the reference of lightenFrame.
QImage lightenReference(QImage image, int innerRow) {
  // Ten percent brighter, rounded and capped: 200 becomes 220, while 240 would be 264 and stays at
  // 255.
  const auto up = [](int c) { return std::min(255, static_cast<int>(std::lround(c * 1.1))); };
  const auto lighten = [&](int x, int y) {
    const QColor c = image.pixelColor(x, y);
    image.setPixelColor(x, y, QColor(up(c.red()), up(c.green()), up(c.blue())));
  };
  const int w = image.width(), h = image.height();
  for (int x = 0; x < w; ++x) {
    lighten(x, 0);
    lighten(x, h - 1);
  }
  // The rows at the top and bottom already include the corners, so the sides leave out the first
  // and last row; otherwise the corners would be lightened twice.
  for (int y = 1; y < h - 1; ++y) {
    lighten(0, y);
    lighten(w - 1, y);
  }
  // These two pixels already lie on the sides, so they are lightened a second time on purpose of
  // the rule: a value of 100 goes to 110 and then to 121.
  lighten(0, innerRow);
  lighten(w - 1, innerRow);
  return image;
}

TEST(DialogStyle, FrameLighteningMatchesThePixelRule) {
  QImage image(222, 292, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // A fixed start value gives the same noise on every run, so a failure can be repeated. The
      // unsigned product wraps by definition, and the lowest eight bits are left out because they
      // repeat soonest in such a generator.
      seed = seed * 1103515245u + 12345u;
      image.setPixelColor(x, y, QColor((seed >> 8) & 255, (seed >> 16) & 255, (seed >> 24) & 255));
    }
  image.setPixelColor(0, 0, QColor(250, 240, 35));  // capped at 255; 38.5 rounds up
  QImage fast = image;
  lightenFrame(fast, 41);
  EXPECT_EQ(fast, lightenReference(image, 41));
  EXPECT_EQ(fast.pixelColor(0, 0), QColor(255, 255, 39));
}

// The same arguments give the same picture and different seeds unrelated ones, so a later
// comparison shows which source picture was used.
QImage noisePicture(int width, int height, std::uint32_t seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      image.setPixel(x, y, qRgb((seed >> 8) & 255, (seed >> 16) & 255, (seed >> 24) & 255));
    }
  return image;
}

// At scale 2 the frame is two device pixels wide and has the colours of the
// 1x picture's lightened frame, whatever the 2x picture holds there; every
// other device pixel stays as it was.
TEST(DialogStyle, FrameAtScale2HasTheColoursOfThe1xFrame) {
  // With inner row 0 the pixels lightened twice are the upper corners themselves.
  for (const int innerRow : {41, 8, 0}) {
    SCOPED_TRACE(innerRow);
    const QImage at1x = noisePicture(222, 292, 99);
    QImage large = noisePicture(444, 584, 7);  // not an enlargement of at1x
    large.setDevicePixelRatio(2);
    const QImage before = large.copy();
    lightenFrame(large, innerRow, 2, at1x);
    const QImage frame1x = lightenReference(at1x, innerRow);
    int frameDevicePixels = 0;
    for (int y = 0; y < large.height(); ++y)
      for (int x = 0; x < large.width(); ++x) {
        // Halving maps each block of 2 x 2 device pixels to its 1x pixel: columns 442 and 443 both
        // give 221, the last one.
        const int lx = x / 2, ly = y / 2;
        const bool onFrame = lx == 0 || ly == 0 || lx == 221 || ly == 291;
        frameDevicePixels += onFrame;
        ASSERT_EQ(large.pixel(x, y), onFrame ? frame1x.pixel(lx, ly) : before.pixel(x, y)) << x << "," << y;
      }
    // The 1x frame has 2 * 222 + 2 * 290 = 1024 pixels, the corners counted with the rows, and
    // each covers four device pixels: 4096.
    EXPECT_EQ(frameDevicePixels, 4 * (2 * 222 + 2 * 290));
  }
}

// dialogBackground at scale 2 takes NAME@2x.png beside NAME.png at twice the
// size, and the 1x picture when that file is missing or has another size.
TEST(DialogStyle, BackgroundAtScale2TakesThe2xPictureOrFallsBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("pic.png"));
  const QImage small = noisePicture(20, 10, 1);
  const QImage large = noisePicture(40, 20, 2);
  ASSERT_TRUE(small.save(file));
  const QString file2x = dir.filePath(QStringLiteral("pic@2x.png"));
  struct Case {
    const char* name;
    QImage at2x;  // null: no @2x file
    bool taken;
  };
  for (const Case& c : {Case{"no 2x file", QImage(), false}, Case{"2x file", large, true},
                        Case{"2x file of another size", noisePicture(41, 20, 3), false}}) {
    SCOPED_TRACE(c.name);
    // Each case starts without the 2x file, so one saved by an earlier case cannot be picked up.
    QFile::remove(file2x);
    if (!c.at2x.isNull()) {
      ASSERT_TRUE(c.at2x.save(file2x));
    }
    const QImage got = dialogBackground(file, 20, 10, 2);
    EXPECT_EQ(pictureScale(got), c.taken ? 2 : 1);
    EXPECT_EQ(got.size(), c.taken ? QSize(40, 20) : QSize(20, 10));
    QImage expected = (c.taken ? large : small).convertToFormat(QImage::Format_RGB32);
    expected.setDevicePixelRatio(got.devicePixelRatio());
    EXPECT_EQ(got, expected);
    // Asked for scale 1 while the 2x file may still be there: it must be ignored and the small
    // picture returned.
    const QImage at1 = dialogBackground(file, 20, 10, 1);
    EXPECT_EQ(pictureScale(at1), 1);
    EXPECT_EQ(at1, small.convertToFormat(QImage::Format_RGB32));
  }
}

TEST(DialogStyle, FontsAreSetInPixels) {
  // These tests do not use the fixture that creates the application, and fonts need one.
  ensureApplication();
  const QFont f = dialogFont("Arial", 14.25, false, true);
  // Points become pixels at 96 to the inch: 14.25 * 96 / 72 = 19, and 15.75 gives 21.
  EXPECT_EQ(f.pixelSize(), 19);
  EXPECT_TRUE(f.families().contains("Liberation Sans"));
  EXPECT_EQ(dialogFont("Lucida Console", 15.75).pixelSize(), 21);
  EXPECT_TRUE(dialogFont("Lucida Console", 15.75).families().contains("DejaVu Sans Mono"));
}


// ---- The keyboard in the dialogs ---------------------------------------------------------------

// Tab goes round the start dialog's links, lists and boxes, "Start Game"
// first; the link Tab reached wears its ring and Space presses it; the arrow
// keys change a list's choice and move no focus elsewhere.
TEST_F(DialogsTest, StartDialogTabSpaceAndArrows) {
  host.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
  StartDialog d(host);
  d.open();
  QWidget* const order[] = {d.startLink(),  d.designLink(), d.soundLink(), d.colourList(),
                            d.levelList(),  d.guestBox(),   d.limitBox(),  d.versionLink(),
                            d.helpLink(),   d.logoArea(),   d.closeLink(), d.startLink()};
  ASSERT_EQ(QApplication::focusWidget(), d.focusTarget());
  for (QWidget* expected : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected) << QApplication::focusWidget()->metaObject()->className();
    if (auto* link = dynamic_cast<LinkLabel*>(expected)) {
      EXPECT_TRUE(link->focusRingShown());
    }
  }
  EXPECT_FALSE(d.closeLink()->focusRingShown()) << "the ring goes with the focus";

  // Space on a link: what its left click does.
  const QString soundText = d.soundLink()->text();
  d.soundLink()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(d.soundLink(), Qt::Key_Space);
  EXPECT_NE(d.soundLink()->text(), soundText);
  EXPECT_TRUE(d.soundLink()->focusRingShown()) << "a ring around the relaid link";
  d.designLink()->setFocus(Qt::TabFocusReason);
  host.calls.clear();
  QTest::keyClick(d.designLink(), Qt::Key_Space);
  EXPECT_EQ(host.count("designPreview"), 1);

  // The arrows inside a list choose; on a box or a link they do nothing.
  d.levelList()->setFocus(Qt::TabFocusReason);
  const int level = d.levelList()->currentIndex();
  QTest::keyClick(d.levelList(), level == 0 ? Qt::Key_Down : Qt::Key_Up);
  EXPECT_NE(d.levelList()->currentIndex(), level);
  EXPECT_EQ(setting(settings::kLevel), std::to_string(d.levelList()->currentIndex() + 1));
  for (QWidget* w : {static_cast<QWidget*>(d.guestBox()), static_cast<QWidget*>(d.designLink())})
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
      w->setFocus(Qt::TabFocusReason);
      QTest::keyClick(w, k);
      EXPECT_EQ(QApplication::focusWidget(), w) << w->metaObject()->className() << " key " << k;
    }
  EXPECT_FALSE(d.guestBox()->isChecked());
  d.finish();
}

// In the yes/no and message dialogs Tab reaches the answers, Space presses
// the focused one, and Enter keeps its meaning wherever the focus is.
TEST_F(DialogsTest, AnswersByTabSpaceAndEnter) {
  english(true);
  host.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
  const struct {
    int tabs;
    Qt::Key key;
    Answer answer;
  } cases[] = {
      {1, Qt::Key_Space, Answer::Yes},
      {2, Qt::Key_Space, Answer::No},
      {2, Qt::Key_Return, Answer::Yes},  // Enter is "Yes" even on "No"
  };
  for (const auto& c : cases) {
    bool ringed = false;
    whenModal<YesNoDialog>([&](YesNoDialog* d) {
      for (int i = 0; i < c.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      auto* link = static_cast<LinkLabel*>(c.tabs == 1 ? d->yesLink() : d->noLink());
      ringed = QApplication::focusWidget() == link && link->focusRingShown();
      QTest::keyClick(link, c.key);
    });
    EXPECT_EQ(host.flow_.askYesNo("Do you want to give up?\r\nThe game will end in a draw."), c.answer)
        << c.tabs << " tabs, key " << c.key;
    EXPECT_TRUE(ringed);
  }
  bool closed = false;
  whenModal<MessageDialog>([&](MessageDialog* m) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m->okLink());
    QTest::keyClick(m->okLink(), Qt::Key_Space);
    closed = !m->isVisible();
  });
  host.flow_.showMessage("Dieser Zug kann nicht ausgeführt werden.");
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace quarn
