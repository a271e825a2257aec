// The main window's frame and its view of the game, driven by real events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

#include "base/settings.h"
#include "game/game_state.h"
#include "ui/main_window.h"
#include "ui/title_bar.h"
#include "ui/window_view.h"

namespace quarn::ui {
namespace {

// Checks window geometry, colours, focus, timers and signals by sending Qt events straight to the
// widgets and reading the result back from them. One QApplication serves every test in the
// process, while the fixtures build a fresh window, settings store and game state for each test.
// The window is laid out and drawn once before a fixture test begins, so the images that pixel
// checks read are already there. Tests of timers run a nested event loop for a short while; the
// others act and assert without waiting.
QApplication& app() {
  static int argc = 1;
  // QApplication keeps using argc and argv after its constructor returns, so all three are static
  // and live as long as the process.
  static char name[] = "main_window_test";
  static char* argv[] = {name, nullptr};
  // The static initialiser runs once. If an application already exists the pointer stays null and
  // qApp is returned instead, because Qt allows only one application object at a time.
  static QApplication* a = QApplication::instance() ? nullptr : new QApplication(argc, argv);
  return a ? *a : *qApp;
}

// Runs an event loop rather than sleeping, so timers and queued events are delivered during the
// wait.
void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Delivers the event synchronously, so its effects can be asserted on the next line. The global
// position is worked out from where the widget is now, which matters once a drag has moved the
// window. Following Qt, held is the state after the event: it includes the button on a press and
// leaves it out on a release.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint local, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Settings are declared before the window, so they outlive it on destruction. SetUp needs its
// order: the application must exist before any widget, and the design number is stored before the
// window is constructed from the settings.
struct MainWindowTest : ::testing::Test {
  MemorySettings settings;
  std::unique_ptr<MainWindow> window;
  GameState state;
  void SetUp() override {
    app();
    writeNumber(settings, settings::kDesign, 5);
    window = std::make_unique<MainWindow>(settings, QStringLiteral(QUARN_PROGRAM_DIR "/assets"), false);
    window->setGameState(&state);
    window->RenderPass(state);
    window->renderGUI();
  }
  QColor textColour(QLabel* l) { return l->palette().color(QPalette::WindowText); }
};

TEST(BarFonts, AskOnlyForTheFamiliesTheSystemHas) {
  // Matching ignores case, but the answer keeps the spelling and order of the wanted list: an
  // installed "segoe ui" still yields "Segoe UI". An empty installed list gives the whole wanted
  // list back.
  const struct {
    QStringList wanted, installed, asked;
  } cases[] = {
      {{"Segoe UI", "DejaVu Sans"}, {"DejaVu Sans", "Liberation Sans"}, {"DejaVu Sans"}},
      {{"Segoe UI", "DejaVu Sans"}, {"segoe ui", "DejaVu Sans"}, {"Segoe UI", "DejaVu Sans"}},
      {{"Tahoma", "DejaVu Sans"}, {"Liberation Sans", "tahoma"}, {"Tahoma"}},
      // Without any of them Qt is left to find a substitute, as before.
      {{"Tahoma", "DejaVu Sans"}, {"Liberation Sans"}, {"Tahoma", "DejaVu Sans"}},
      {{"Tahoma", "DejaVu Sans"}, {}, {"Tahoma", "DejaVu Sans"}},
  };
  for (const auto& c : cases) EXPECT_EQ(installedOf(c.wanted, c.installed), c.asked) << c.wanted.join(',').toStdString();

  // On this system a bar font is the font that the whole list gave.
  app();
  for (const QStringList& families : {QStringList{"Segoe UI", "DejaVu Sans"}, QStringList{"MS Sans Serif", "DejaVu Sans"},
                                      QStringList{"Tahoma", "DejaVu Sans"}}) {
    QFont whole;
    whole.setFamilies(families);
    whole.setPixelSize(15);
    // QFontInfo reports the family Qt really resolved, so the comparison holds whichever fonts the
    // machine has.
    EXPECT_EQ(QFontInfo(barFont(families, 11.25)).family(), QFontInfo(whole).family())
        << families.join(',').toStdString();
  }
}

TEST_F(MainWindowTest, FrameAndBars) {
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->size(), QSize(950, 670));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quarn"));
  EXPECT_EQ(window->boardBox()->geometry(), QRect(151, 101, 647, 443));
  EXPECT_EQ(window->pointTarget(17)->geometry(), QRect(302, 248, 45, 47));
  EXPECT_EQ(window->titleBar()->geometry(), QRect(1, 1, 948, 40));
  EXPECT_EQ(window->minimiseSign()->text(), QStringLiteral(" _ "));
  EXPECT_EQ(window->closeSign()->text(), QStringLiteral(" X "));
  EXPECT_EQ(window->minimiseSign()->toolTip(), QStringLiteral("Minimieren"));
  EXPECT_EQ(window->closeSign()->toolTip(), QStringLiteral("Schließen"));
  EXPECT_EQ(window->closeSign()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(window->clockLabel()->text(), QStringLiteral("0:00"));
  // The text uses the acute accent U+00B4, not an apostrophe, and the comparison is exact.
  EXPECT_EQ(window->computerLabel()->text(), QStringLiteral("It\u00B4s the computer\u00B4s turn."));
  EXPECT_EQ(window->overlayColour(), window->images().titleBar.pixelColor(450, 15));
  // 5 is the design that SetUp stored; the two must change together.
  const DesignColours c = designColours(5, false);
  EXPECT_EQ(textColour(window->titleText()), c.titleText);
  EXPECT_EQ(window->titleBarContainer()->palette().color(QPalette::Window), c.frameLine);
}

// Each route to closing emits closeRequested once and leaves the window open; whoever receives the
// signal decides. On the close sign the press alone is enough, with no release needed.
TEST_F(MainWindowTest, CloseIsOnlyARequest) {
  window->show();
  QSignalSpy spy(window.get(), &MainWindow::closeRequested);
  mouse(window->closeSign(), QEvent::MouseButtonPress, Qt::LeftButton, {5, 5}, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 1);
  window->close();
  EXPECT_EQ(spy.count(), 2);
  EXPECT_TRUE(window->isVisible());
  mouse(window->iconArea(), QEvent::MouseButtonDblClick, Qt::LeftButton, {5, 5}, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 3);
  // A double-click on the title text neither closes nor maximises.
  mouse(window->titleText(), QEvent::MouseButtonDblClick, Qt::LeftButton, {5, 5}, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 3);
  EXPECT_FALSE(window->isMaximized());
}

// Only the left button on the title bar or the title text moves the window;
// the icon area inside the title bar does not.
TEST_F(MainWindowTest, TitleDragFollowsTheLeftButtonOnTheTitleOnly) {
  struct Case {
    const char* what;
    QWidget* widget;
    Qt::MouseButton button;
    bool moves;
  };
  const Case cases[] = {
      {"title bar, left", window->titleBar(), Qt::LeftButton, true},
      {"title text, left", window->titleText(), Qt::LeftButton, true},
      {"title bar, right", window->titleBar(), Qt::RightButton, false},
      {"icon area, left", window->iconArea(), Qt::LeftButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have moved the window, so each one starts from the same place.
    window->move(100, 100);
    const QPoint start = window->pos();
    mouse(c.widget, QEvent::MouseButtonPress, c.button, {5, 5}, c.button);
    mouse(c.widget, QEvent::MouseMove, Qt::NoButton, {35, 25}, c.button);
    // The pointer goes from (5, 5) to (35, 25) within the widget, so a drag shifts the window by
    // (30, 20).
    EXPECT_EQ(window->pos(), c.moves ? start + QPoint(30, 20) : start);
    mouse(c.widget, QEvent::MouseButtonRelease, c.button, {35, 25}, Qt::NoButton);
  }
}

TEST_F(MainWindowTest, ReleasingOnTheBarsGivesTheBoardTheKeys) {
  window->show();
  window->statusLabel()->setFocus();
  for (QWidget* w : std::initializer_list<QWidget*>{window->statusBar(), window->titleText(), window->leftColumn()}) {
    // Takes the focus off the board before each release; otherwise the check could pass on what
    // the previous round left.
    window->closeSign()->setFocus();
    mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {3, 3}, Qt::NoButton);
    // focusWidget() names the child that last took the focus within this window, so the check does
    // not depend on the window being active.
    EXPECT_EQ(window->focusWidget(), window->boardBox());
  }
  // A move by the window system keeps the release to itself: the press on the title gives the keys.
  window->closeSign()->setFocus();
  mouse(window->titleText(), QEvent::MouseButtonPress, Qt::LeftButton, {3, 3}, Qt::LeftButton);
  EXPECT_EQ(window->focusWidget(), window->boardBox());
  mouse(window->titleText(), QEvent::MouseButtonRelease, Qt::LeftButton, {3, 3}, Qt::NoButton);
  QSignalSpy pressed(window.get(), &MainWindow::keyPressed);
  QSignalSpy released(window.get(), &MainWindow::keyReleased);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  // The keys go to the board box, yet the signals are the window's: it passes on what its focused
  // child receives.
  QApplication::sendEvent(window->boardBox(), &down);
  QApplication::sendEvent(window->boardBox(), &up);
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed.at(0).at(0).toInt(), int(Qt::Key_Escape));
  EXPECT_EQ(released.count(), 1);
}

TEST_F(MainWindowTest, RelayoutRestoresTheSizeAndRendersHalfASecondLater) {
  window->show();
  // With the timer stopped first, its running afterwards can only come from the resize.
  window->timer6()->stop();
  window->resize(800, 600);
  EXPECT_EQ(window->size(), QSize(950, 670));
  EXPECT_TRUE(window->timer6()->isActive());
  EXPECT_EQ(window->timer6()->interval(), 500);

  // The first pass after start-up only clears SkipNextRender.
  window->flags().SkipNextRender = 1;
  QSignalSpy rendered(window.get(), &MainWindow::rendered);
  // 700 ms covers one 500 ms interval but not two, so exactly one pass is expected.
  wait(700);
  ASSERT_EQ(rendered.count(), 1);
  EXPECT_EQ(rendered.at(0).at(0).value<PassResult>(), PassResult::Skipped);
  EXPECT_EQ(window->flags().SkipNextRender, 0);

  // While LayoutFrozen is set, a resize is accepted as it is and starts no timer.
  window->flags().LayoutFrozen = 1;
  window->timer6()->stop();
  window->resize(800, 600);
  EXPECT_EQ(window->size(), QSize(800, 600));
  EXPECT_FALSE(window->timer6()->isActive());
}

// A Wayland compositor shows a minimised window again without a change of
// state: the window active again is the restore, with its re-layout.
TEST_F(MainWindowTest, ActiveAgainAfterTheMinimiseIsTheRestore) {
  window->show();
  // The window must be inactive first, or making it active below would be no change and send no
  // event.
  QApplication::setActiveWindow(nullptr);
  window->minimise();
  window->timer6()->stop();
  window->setWindowState(Qt::WindowMinimized);  // as the platform leaves it: no restore reported
  QApplication::setActiveWindow(window.get());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->timer6()->isActive());
}

TEST_F(MainWindowTest, ScreenWatchNoticesANewResolution) {
  EXPECT_EQ(window->timer11()->interval(), 3000);
  EXPECT_TRUE(window->timer11()->isActive());
  // Any value unlike the current signature will do; the next tick should notice the difference,
  // set ScreenChanged and store the new one.
  window->ScreenSignature = -1;
  // Shortens the 3000 ms interval so that several ticks fit into the wait.
  window->timer11()->setInterval(10);
  wait(100);
  EXPECT_TRUE(window->ScreenChanged);
  EXPECT_EQ(window->ScreenSignature, MainWindow::currentScreenSignature());
}

TEST_F(MainWindowTest, InactiveSymsDimTheBarTextsUntilRestored) {
  struct Case {
    int design;
    QPoint pixel;
    int percent;
  };
  // Both the pixel sampled from the title bar image and the percentage depend on the design.
  for (const Case& c : {Case{5, {410, 30}, 75}, Case{0, {450, 15}, 67}, Case{4, {450, 15}, 75}}) {
    writeNumber(settings, settings::kDesign, c.design);
    // The title bar image must be redrawn for the new design before its pixel is read.
    window->renderGUI();
    window->inactiveSyms();
    const QColor p = window->images().titleBar.pixelColor(c.pixel);
    // Multiplying before dividing keeps the integer arithmetic useful: a channel of 201 at 67
    // percent gives 13467 / 100 = 134, whereas 67 / 100 alone would be 0.
    const QColor dim(p.red() * c.percent / 100, p.green() * c.percent / 100, p.blue() * c.percent / 100);
    for (QLabel* l : {window->minimiseSign(), window->closeSign(), window->clockLabel(), window->statusLabel()})
      EXPECT_EQ(textColour(l), dim) << "design " << c.design;
    window->restoreActiveSyms();
    const QColor active = c.design == 0 ? QColor(24, 24, 24) : QColor(248, 248, 242);
    EXPECT_EQ(textColour(window->statusLabel()), active) << "design " << c.design;
  }
}

// The base SetUp must run first because the view is built on its window; being a member of the
// derived fixture, the view is also destroyed before that window. The lambda spells out its
// GameState& return type, as without it the view would be handed a copy.
struct WindowViewTest : MainWindowTest {
  std::unique_ptr<WindowView> view;
  void SetUp() override {
    MainWindowTest::SetUp();
    view = std::make_unique<WindowView>(*window, settings, [this]() -> GameState& { return state; },
                                        [] { return false; });
  }
};

TEST_F(WindowViewTest, PieceControlsAndStockHandles) {
  // Puts piece 3 at point 17 with a size of 41; its corner matches that of the window's point
  // target 17.
  view->showPieceControl(kHuman, 3, 17, 41);
  QWidget* c = window->pieceControl(kHuman, 3);
  EXPECT_EQ(c->geometry(), QRect(302, 248, 41, 41));
  EXPECT_FALSE(c->isHidden());
  view->movePieceControl(kHuman, 3, 0);
  view->showPieceControl(kHuman, 3, 0, 0);  // keeps its size
  EXPECT_EQ(c->geometry(), QRect(58, 368, 41, 41));
  view->hideAllPieceControls();
  EXPECT_TRUE(c->isHidden());
  // Hiding also sends the control back to the origin, so its old position is not kept.
  EXPECT_EQ(c->pos(), QPoint(0, 0));

  view->layoutStockHandles();
  for (int k = 0; k < 9; ++k) {
    // Handles stand 50 pixels apart, from y = 12 for the first to y = 412 for the ninth.
    EXPECT_EQ(window->stockHandle(k)->pos(), QPoint(7, 12 + 50 * k));
    EXPECT_FALSE(window->stockHandle(k)->isHidden());
  }
  view->hideStockHandle(8);
  EXPECT_TRUE(window->stockHandle(8)->isHidden());
}

TEST_F(WindowViewTest, FirstStartKeepsStocksDrawnInTheSameColour) {
  window->flags().StockDrawnColor = 0;
  // Red serves as a marker: it survives if nothing is drawn and disappears once the stocks are
  // painted. Only the argument differs between the two calls.
  window->images().rightColumn.fill(Qt::red);
  view->drawFullStocks(true);
  EXPECT_EQ(window->images().rightColumn.pixelColor(0, 0), QColor(Qt::red));
  view->drawFullStocks(false);
  EXPECT_NE(window->images().rightColumn.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(WindowViewTest, FloatingPieceShowsWhatLiesBeneath) {
  view->prepareDragPiece();
  view->moveFloatingPiece(300, 200);
  QWidget* box = window->floatingPiece();
  EXPECT_EQ(box->geometry(), QRect(300, 200, 50, 50));
  const auto* shown = static_cast<ImageBox*>(box)->image();
  ASSERT_NE(shown, nullptr);
  // The corner pixel of the drag piece is its key colour: the board shows through.
  EXPECT_EQ(shown->pixelColor(0, 0), window->images().boardBox.pixelColor(300 - 151, 200 - 101));
  // With true as the last constructor argument the floating piece measures 45 by 45 instead of 50
  // by 50.
  MainWindow plainWindow(settings, QStringLiteral(QUARN_PROGRAM_DIR "/assets"), true);
  WindowView plainView(plainWindow, settings, [this]() -> GameState& { return state; }, [] { return false; });
  plainView.prepareDragPiece();
  plainView.moveFloatingPiece(10, 10);
  EXPECT_EQ(plainWindow.floatingPiece()->size(), QSize(45, 45));
}

}  // namespace
}  // namespace quarn::ui
