// What a screen reader is given: the points' names against where the points
// lie, the window's tree read through Qt's accessibility as the game's state
// changes, in both editions, and the links' press action.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <set>
#include <sstream>

#include "app/dialog_accessibility.h"
#include "app/dialog_style.h"
#include "app/game_app.h"
#include "base/random.h"
#include "base/settings.h"
#include "game/geometry.h"
#include "game/texts.h"
#include "tests/qt/qt_test_app.h"
#include "ui/accessibility.h"
#include "ui/main_window.h"
#include "ui/overlay.h"
#include "tests/state_access.h"

namespace quarn {
namespace {

// The place words a point's name must begin with, found from where its cell
// lies among the eight of its ring: the row by height, the column by the
// order across that row.
std::string placeFromGeometry(int p) {
  // Points are numbered ring by ring, eight to a ring, so 0 to 7 are the outer ring, 8 to 15 the
  // middle one and 16 to 23 the inner one: point 13 gives 13 / 8 = 1.
  const int ring = p / 8;
  std::vector<int> ys, xsInRow;
  for (int q = ring * 8; q < ring * 8 + 8; ++q) ys.push_back(kPointCells[q].y);
  // lo and hi are iterators into ys and are read again below, so ys must not grow after this.
  const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
  const int y = kPointCells[p].y;
  // Window y grows downward, so the smallest value is the top row. An empty row stands for the
  // cells between top and bottom and picks the other word order at the end.
  const std::string row = y == *lo ? "top" : y == *hi ? "bottom" : "";
  // Two cells share a row when both comparisons agree. Cells between top and bottom match each
  // other as neither highest nor lowest, so their heights need not be equal.
  for (int q = ring * 8; q < ring * 8 + 8; ++q)
    if ((kPointCells[q].y == *lo) == (y == *lo) && (kPointCells[q].y == *hi) == (y == *hi)) xsInRow.push_back(kPointCells[q].x);
  std::sort(xsInRow.begin(), xsInRow.end());
  const int x = kPointCells[p].x;
  const std::string column = x == xsInRow.front() ? "left" : x == xsInRow.back() ? "right" : "middle";
  static const char* kRings[] = {"outer ring", "middle ring", "inner ring"};
  // Beside the ring's centre the column comes first: point 19 gives "inner ring, left middle",
  // while point 4 in the top row gives "outer ring, top middle".
  if (row.empty()) return std::string(kRings[ring]) + ", " + column + " middle";
  return std::string(kRings[ring]) + ", " + row + " " + column;
}

TEST(AccessibleNames, EachPointIsNamedByWhereItLies) {
  std::set<std::string> english, german;
  for (int p = 0; p < kPoints; ++p) {
    // Only the English name is held against the geometry. The German names are checked for being
    // distinct: two points sharing one would leave fewer than 24 entries in the set.
    EXPECT_EQ(pointPlace(p, true), placeFromGeometry(p)) << "point " << p;
    english.insert(pointPlace(p, true));
    german.insert(pointPlace(p, false));
  }
  EXPECT_EQ(english.size(), 24u);
  EXPECT_EQ(german.size(), 24u) << "every German name is a point's own";
  // 24 is one past the last point and must give an empty name.
  EXPECT_EQ(pointPlace(24, true), "");
}

TEST(AccessibleNames, ReadAloudWithoutTheAcuteAccent) {
  const struct {
    int p;
    PointValue content;
    bool english;
    const char* name;
  } cases[] = {
      {1, kHuman, true, "outer ring, top left: your piece"},
      {1, kHuman, false, "äußerer Ring, oben links: Ihr Stein"},
      {4, kEmpty, true, "outer ring, top middle: empty"},
      {19, kComputer, true, "inner ring, left middle: the computer's piece"},
      {13, kComputer, false, "mittlerer Ring, unten rechts: Stein des Computers"},
      {22, kEmpty, false, "innerer Ring, rechts Mitte: leer"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::pointAccessibleName(c.p, c.content, c.english).toStdString(), c.name);
  // Two accents in one text, so replacing just the first would not pass.
  EXPECT_EQ(ui::spoken(QString::fromUtf8("It´s the computer´s turn.")), QStringLiteral("It's the computer's turn."));
  EXPECT_EQ(ui::stockAccessibleName(false, 4, true), QStringLiteral("the computer's pieces to set: 4"));
  EXPECT_EQ(ui::stockAccessibleName(true, 9, false), QStringLiteral("Ihre Steine zum Setzen: 9"));
}

// The interface is used unchecked, so o must be an object for which Qt has an accessible
// interface.
QString nameOf(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }

class WindowTree : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Comes before the app is built, since Qt widgets need an application object to exist.
    ensureApplication();
    AppOptions options = testAppOptions(store_, home_, random_, sound_, trace_);
    // The language goes in twice from the same parameter, here and in the game's globals below;
    // the two must agree, or the tests would compare texts of different languages.
    options.english = GetParam();
    app_ = std::make_unique<GameApp>(options);
    app_->game().globals.edition = GetParam() ? Edition::English : Edition::German;  // as start-up sets it
  }
  MemorySettings store_;
  QTemporaryDir home_;
  DefaultRandom random_;
  SilentSound sound_;
  std::ostringstream trace_;
  // Declared last and therefore destroyed first, while the store, folder, random source, sound and
  // trace it was built with still exist.
  std::unique_ptr<GameApp> app_;
};

// The board's points, the stock columns and the status line follow the
// game's state; the clock keeps its name and tells its time apart.
TEST_P(WindowTree, FollowsTheGame) {
  const bool english = GetParam();
  ui::MainWindow& w = app_->window();
  GameState& s = stateOf(app_->game());
  QAccessibleInterface* board = QAccessible::queryAccessibleInterface(w.boardBox());
  ASSERT_EQ(board->childCount(), 24);
  EXPECT_EQ(board->text(QAccessible::Name), english ? QStringLiteral("board") : QStringLiteral("Spielbrett"));

  // The state is written directly and no events are processed before the tree is read, so names,
  // selection and stock counts must come from the state at the moment they are asked for.
  posOf(s).Board[5] = kHuman;
  posOf(s).Board[1] = kComputer;
  posOf(s).HumanPlaced = 3;
  posOf(s).ComputerPlaced = 9;
  s.SelectedPoint = 5;
  for (int p = 0; p < kPoints; ++p) {
    QAccessibleInterface* point = board->child(p);
    EXPECT_EQ(point->object(), w.pointTarget(p));
    EXPECT_EQ(board->indexOfChild(point), p);
    EXPECT_EQ(point->role(), QAccessible::Button);
    EXPECT_EQ(point->text(QAccessible::Name), ui::pointAccessibleName(p, posOf(s).Board[p], english));
    EXPECT_EQ(point->state().selected, p == 5) << p;
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(point->actionInterface(), nullptr);
    EXPECT_EQ(point->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  }
  // The columns tell what is left to set out of nine: 9 - 3 = 6 for the player and 9 - 9 = 0 for
  // the computer, the empty stock.
  EXPECT_EQ(nameOf(w.leftColumn()), ui::stockAccessibleName(true, 6, english));
  EXPECT_EQ(nameOf(w.rightColumn()), ui::stockAccessibleName(false, 0, english));

  // Here the label's own text is changed, not the game's state: the status name has to follow what
  // the label shows, in its spoken form.
  w.statusLabel()->setText(QString::fromUtf8(texts::kComputerTurn.in(english)));
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(w.statusLabel());
  EXPECT_EQ(status->role(), QAccessible::StatusBar);
  EXPECT_EQ(status->text(QAccessible::Name), ui::spoken(QString::fromUtf8(texts::kComputerTurn.in(english))));

  w.clockLabel()->setText(QStringLiteral("3:07"));
  QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(w.clockLabel());
  EXPECT_EQ(clock->text(QAccessible::Name), QString::fromUtf8(texts::kClockName.in(english)));
  EXPECT_EQ(clock->text(QAccessible::Description), QStringLiteral("3:07"));
  EXPECT_FALSE(w.clockLabel()->accessibleName().isEmpty()) << "a label with no name of its own announces each second";
}

// The lambda supplies the suffix of each test's name, so a failure shows which language it
// happened in.
INSTANTIATE_TEST_SUITE_P(Editions, WindowTree, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "English" : "German"; });

// A link's press does what a left click does, once the toolkit's call has
// returned; a link switched off or hidden is not pressed; a sign is read by
// its tool tip.
class LinkPress : public WindowTree {};

TEST_P(LinkPress, PushButtonsPressedAsAClick) {
  QWidget host;
  host.resize(200, 100);
  // The host is the Qt parent of both labels and deletes them when it goes out of scope.
  auto* link = new LinkLabel(QStringLiteral("Continue"), dialogFont(QStringLiteral("Arial"), 12), &host);
  auto* sign = new LinkLabel(QStringLiteral("×"), dialogFont(QStringLiteral("Arial"), 12), &host);
  sign->move(100, 0);
  sign->setToolTip(QString::fromUtf8("Close it´s panel"));
  std::vector<Qt::MouseButton> presses;
  link->onPress = [&](Qt::MouseButton b) { presses.push_back(b); };
  host.show();

  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(link);
  EXPECT_EQ(button->role(), QAccessible::PushButton);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Continue"));
  EXPECT_EQ(nameOf(sign), QStringLiteral("Close it's panel"));
  const QString press = QAccessibleActionInterface::pressAction();
  ASSERT_EQ(button->actionInterface()->actionNames(), QStringList{press});

  button->actionInterface()->doAction(press);
  EXPECT_TRUE(presses.empty()) << "pressed inside the toolkit's call";
  QCoreApplication::processEvents();
  EXPECT_EQ(presses, std::vector<Qt::MouseButton>{Qt::LeftButton});

  // The link stays off until the events have run, so a queued press would still meet it disabled.
  // It is switched on again before being hidden, so that hiding alone must stop the second press.
  // The count then stays at the 1 from the click above.
  link->setEnabled(false);
  button->actionInterface()->doAction(press);
  QCoreApplication::processEvents();
  link->setEnabled(true);
  link->hide();
  button->actionInterface()->doAction(press);
  QCoreApplication::processEvents();
  EXPECT_EQ(presses.size(), 1u);
}

// A point's press is the board's own press of the point (Space's), taken
// after the toolkit's call, and none while a dialog holds the window's input.
TEST_P(LinkPress, PointsPressedAsTheKeyboardPressesThem) {
  ui::MainWindow& w = app_->window();
  w.show();
  // The spy keeps the arguments of each emission; at(0).at(0) below is the first argument of the
  // first one, which is why the count is asserted before it is read.
  QSignalSpy pressed(w.boardBox(), &ui::BoardBox::pointPressed);
  QAccessibleActionInterface* point = QAccessible::queryAccessibleInterface(w.pointTarget(9))->actionInterface();
  const QString press = QAccessibleActionInterface::pressAction();
  point->doAction(press);
  EXPECT_EQ(pressed.count(), 0) << "pressed inside the toolkit's call";
  QCoreApplication::processEvents();
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed.at(0).at(0).toInt(), 9);

  // Placed clear of the point so that a refused press is due to the layer and not to the dialog
  // covering the point. As a local it is destroyed before the fixture's window, which therefore
  // does not delete it as a child.
  QWidget dialog(&w);
  dialog.setGeometry(300, 200, 200, 100);  // not over point 9
  dialog.show();
  {
    // The layer lasts only for this block, so the events are processed inside it: a press left in
    // the queue would otherwise be handled after the input was free again.
    ui::ModalLayer layer(&w, &dialog);
    point->doAction(press);
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed.count(), 1) << "a press while a dialog holds the input";
  }
  w.hide();
}

// A derived fixture needs its own instantiation, as the one for WindowTree does not run these
// tests. One language is enough here, since the presses checked do not depend on it.
INSTANTIATE_TEST_SUITE_P(English, LinkPress, ::testing::Values(true));

}  // namespace
}  // namespace quarn
