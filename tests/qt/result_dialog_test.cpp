// The result dialog with real mouse and key events: the chart against a
// per-pixel reference, the links, the panel, the request and the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include "app/result_dialog.h"
#include "ui/overlay.h"
#include "tests/qt/qt_test_app.h"

namespace quarn {
namespace {

class FakeHost : public ResultDialogHost {
 public:
  FakeHost() {
    window.resize(950, 670);
    window.show();
  }
  QWidget* mainWindow() override { return &window; }
  SettingsStore& settings() override { return store; }
  RandomSource& random() override { return rnd; }
  bool english() override { return isEnglish; }
  void openUrl(const QUrl& url) override { opened.push_back(url); }
  void openManual() override { ++manuals; }
  QDateTime now() override { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); }
  QString programFolder() override { return QStringLiteral(QUARN_PROGRAM_DIR); }

  QWidget window;
  MemorySettings store;
  ScriptedRandom rnd;
  bool isEnglish = true;
  std::vector<QUrl> opened;
  int manuals = 0;
};

// The chart rule, pixel by pixel: row k from the bottom from x left to left +
// 39, then the upper corners take the pixel diagonally outside, one row higher.
void referenceBar(QImage& image, int left, int rows, bool user) {
  // Row 0 lies at y = 240 and higher rows have smaller y. The colour depends on k alone, so a row
  // has the same colour whatever the bar's height.
  for (int k = 0; k < rows; ++k)
    for (int x = left; x < left + 40; ++x)
      image.setPixel(x, 240 - k, user ? qRgb(k, 208, k + 64) : qRgb(208, k, k));
  // With rows = 1 the top is y = 240 and the corners copy from y = 239. The corners must be set
  // after the loop, which would otherwise paint over them.
  const int top = 240 - rows + 1;
  image.setPixel(left, top, image.pixel(left - 1, top - 1));
  image.setPixel(left + 39, top, image.pixel(left + 40, top - 1));
}

// The fixed seed makes a failure repeatable. Noise gives neighbouring pixels different colours, so
// a corner copied from the wrong place shows up, which a flat background would hide.
QImage noise(int seed) {
  QImage image(641, 292, QImage::Format_RGB32);
  QRandomGenerator gen(seed);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, gen.generate() | 0xff000000u);
  return image;
}

TEST(ResultDialogChart, BarsEqualThePerPixelRule) {
  struct Case {
    std::int64_t y, c;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{7, 2}, Case{10, 0}, Case{49, 1}, Case{1, 50}, Case{900, 3}}) {
    SCOPED_TRACE(::testing::Message() << "y=" << c.y << " c=" << c.c);
    const ActivityIndex index{c.y, c.c, c.y + c.c};
    QImage fast = noise(static_cast<int>(c.y * 100 + c.c));
    // The copy is taken before drawChart changes the image, so both versions start from the same
    // noise.
    QImage reference = fast.copy();
    drawChart(fast, index);
    referenceBar(reference, 72, barRows(c.y, index.n), true);
    // The bars cover x = 72 to 111 and 144 to 183. Their corners read columns 71, 112, 143 and
    // 184, so neither bar reads a pixel of the other and the drawing order does not matter.
    referenceBar(reference, 144, barRows(c.c, index.n), false);
    // The whole image is compared, so a stray pixel outside the bars fails as well.
    EXPECT_TRUE(fast == reference);
  }
}

TEST(ResultDialogChart, IndexZeroDrawsOneRowPerBarAtTheBase) {
  QImage flat(641, 292, QImage::Format_RGB32);
  flat.fill(QColor(58, 42, 30));
  const QImage canvas = composeResultCanvas(flat, ActivityIndex{});
  EXPECT_EQ(canvas.pixel(90, 240), qRgb(0, 208, 64));
  EXPECT_EQ(canvas.pixel(160, 240), qRgb(208, 0, 0));
  EXPECT_EQ(canvas.pixel(90, 239), qRgb(58, 42, 30));
  EXPECT_EQ(canvas.pixel(72, 240), qRgb(58, 42, 30));  // rounded corner
}

// At scale 2 the lines, the bars with their corners and the frame cover the
// same logical pixels: on a background that is the 1x one with every pixel
// doubled, the 2x canvas is the 1x canvas with every pixel doubled.
TEST(ResultDialogChart, CanvasAtScale2IsThe1xCanvasAtTwiceTheDensity) {
  for (const ActivityIndex& index : {ActivityIndex{}, ActivityIndex{7, 2, 9}, ActivityIndex{1, 50, 51}}) {
    SCOPED_TRACE(index.n);
    const QImage at1x = noise(static_cast<int>(index.n) + 3);
    // The fast transformation repeats pixels without blending. Smooth scaling would mix neighbours
    // and the exact comparison below could not hold.
    QImage doubled = at1x.scaled(at1x.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    doubled.setDevicePixelRatio(2);
    const QImage small = composeResultCanvas(at1x, index);
    const QImage large = composeResultCanvas(doubled, index, at1x);
    ASSERT_EQ(large.size(), small.size() * 2);
    EXPECT_EQ(large.devicePixelRatio(), 2.0);
    // Halving both coordinates maps each 2x2 block to its one source pixel: (10, 7) and (11, 6)
    // both belong to (5, 3). ASSERT stops at the first difference instead of reporting every
    // pixel.
    for (int y = 0; y < large.height(); ++y)
      for (int x = 0; x < large.width(); ++x) ASSERT_EQ(large.pixel(x, y), small.pixel(x / 2, y / 2)) << x << "," << y;
  }
}

// Wraps the call in a constructor so that it can run while the fixture's members are being
// initialised.
struct ApplicationFirst {
  ApplicationFirst() { ensureApplication(); }
};

class ResultDialogTest : public ::testing::Test {
 protected:
  // The counters go into the store before the dialog is built. Activation and focus follow show(),
  // so that key events have a target. The caller owns the dialog, and as a local of the test body
  // it is destroyed before the host it refers to.
  std::unique_ptr<ResultDialog> open(double wonY, double wonC, bool english = true) {
    host.isEnglish = english;
    writeNumber(host.store, settings::kWonY, wonY);
    writeNumber(host.store, settings::kWonC, wonC);
    host.store.write(settings::kIdentity, "123");
    auto d = std::make_unique<ResultDialog>(host);
    d->setHeading(QStringLiteral("The computer won this game."), 21);
    d->show();
    d->activateWindow();
    d->focusTarget()->setFocus();
    return d;
  }
  static void press(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3)); }
  // Keys go to the dialog's focused child, as real typing would, or to the dialog itself when no
  // child has the focus.
  static void key(QWidget* d, Qt::Key k) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, k); }

  // Must stay declared above host: members are built in declaration order, and the QWidget inside
  // FakeHost needs an existing application.
  ApplicationFirst app_;
  FakeHost host;
};

TEST_F(ResultDialogTest, LinksNeedAnIndexOfTenAndTheNoticeSaysSo) {
  // 7 + 2 = 9 is the highest index that still keeps the links disabled.
  auto low = open(7, 2);
  EXPECT_EQ(low->indexValue()->text(), "9");
  EXPECT_FALSE(low->compareLink()->isEnabled());
  EXPECT_FALSE(low->withdrawLink()->isEnabled());
  EXPECT_TRUE(low->noticeLabel()->isVisible());
  press(low->compareLink());
  EXPECT_FALSE(low->panel()->isVisible());

  // This pair tells the rounding rules apart: cutting off would give 6 + 3 = 9 and rounding halves
  // up 7 + 4 = 11.
  auto ten = open(6.5, 3.5);  // 6 + 4 rounded halves to even
  EXPECT_EQ(ten->indexValue()->text(), "10");
  EXPECT_TRUE(ten->compareLink()->isEnabled());
  EXPECT_FALSE(ten->noticeLabel()->isVisible());
}

TEST_F(ResultDialogTest, PlacesAndTexts) {
  for (bool english : {true, false}) {
    auto d = open(30, 30, english);
    EXPECT_EQ(d->size(), QSize(641, 292));
    EXPECT_EQ(d->continueLink()->text(), english ? "Continue" : "Weiter");
    if (english) {
      EXPECT_EQ(d->continueLink()->geometry().right() + 1, 624);
    } else {
      EXPECT_EQ(d->continueLink()->pos(), QPoint(568, 18));
    }
    EXPECT_EQ(d->compareLink()->pos(), QPoint(288, 76));
    EXPECT_EQ(d->headingLabel()->pos(), QPoint(16, 21));
    // The index "60" is wider than 6 pixels: caption and value move left together.
    const int shift = (d->indexValue()->width() - 6) / 2;
    EXPECT_GT(shift, 0);
    EXPECT_EQ(d->indexValue()->pos(), QPoint(170 - shift, 270));
    EXPECT_EQ(d->indexCaption()->pos(), QPoint(84 - shift, 270));
    EXPECT_EQ(d->parentWidget(), &host.window);  // inside the main window, 12 pixels above its centre
    EXPECT_EQ(d->pos(), QPoint((950 - 641) / 2, (670 - 292) / 2 - 12));
  }
  auto guest = open(1, 1);
  guest->setHeading(QStringLiteral("Congratulations, you won this game!\n This round is not counted."), 18);
  EXPECT_EQ(guest->headingLabel()->pos(), QPoint(16, 18));
  EXPECT_GT(guest->headingLabel()->height(), 30);  // two lines
}

TEST_F(ResultDialogTest, EscapeClosesAnOpenPanelThenContinues) {
  auto d = open(10, 5);
  QSignalSpy answered(d.get(), &ResultDialog::answered);
  press(d->compareLink());
  ASSERT_TRUE(d->panel()->isVisible());
  EXPECT_EQ(d->question()->text(), "Would you like to determine your own online rank now?");
  key(d.get(), Qt::Key_Escape);
  EXPECT_FALSE(d->panel()->isVisible());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(answered.size(), 0);
  key(d.get(), Qt::Key_Escape);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(answered.size(), 1);  // what follows is the between-games flow's
}

TEST_F(ResultDialogTest, EnterContinuesWithThePanelOpen) {
  auto d = open(10, 5);
  QSignalSpy answered(d.get(), &ResultDialog::answered);
  press(d->withdrawLink());
  ASSERT_TRUE(d->panel()->isVisible());
  key(d.get(), Qt::Key_Return);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(answered.size(), 1);
}

TEST_F(ResultDialogTest, ARequestWaitsForTimer1AndBlocksContinueMeanwhile) {
  auto d = open(7, 3, false);
  host.store.write(settings::kWonY, "17");  // the request reads the store when it is sent
  press(d->compareLink());
  press(d->yesLink());
  EXPECT_FALSE(d->panel()->isVisible());
  EXPECT_TRUE(d->requestTimer()->isActive());
  key(d.get(), Qt::Key_Return);  // ignored while the request is pending
  press(d->continueLink());
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(host.opened.empty());
  // Runs the event loop until the request timer has fired. The size must be checked before front()
  // is called, which needs a non-empty vector.
  QTRY_COMPARE_WITH_TIMEOUT(host.opened.size(), std::size_t{1}, 2000);
  const QUrl url = host.opened.front();
  EXPECT_EQ(url.host(), "quarn.example.org");
  EXPECT_EQ(url.path(), "/app/quarn5_stats/");
  const QUrlQuery q(url);
  EXPECT_EQ(q.queryItemValue("idxnr"), "00005");  // 18 / 4 + 1
  EXPECT_EQ(q.queryItemValue("id"), "123");
  EXPECT_EQ(q.queryItemValue("lang"), "de");
  EXPECT_FALSE(q.hasQueryItem("remove"));
  // Sending the request also stores the host's current time, the record that the corner clicks
  // show in a later test.
  EXPECT_EQ(readSetting(host.store, settings::kFirstRequest), "14.12.2026 09:05:07");
  key(d.get(), Qt::Key_Return);
  EXPECT_FALSE(d->isVisible());
}

TEST_F(ResultDialogTest, FromWithdrawToCompareThePanelReopensAfterHalfASecond) {
  auto d = open(20, 20);
  press(d->withdrawLink());
  EXPECT_EQ(d->question()->text(), "Would you like to remove your own rank from the leaderboard?");
  QElapsedTimer clock;
  clock.start();
  press(d->compareLink());  // returns at once, with the panel hidden until the switch timer fires
  EXPECT_FALSE(d->panel()->isVisible());
  EXPECT_TRUE(d->switchTimer()->isActive());
  QTRY_VERIFY_WITH_TIMEOUT(d->panel()->isVisible(), 2000);
  EXPECT_GE(clock.elapsed(), 450);
  EXPECT_EQ(d->question()->text(), "Would you like to determine your own online rank now?");

  // The withdraw request from the panel.
  press(d->withdrawLink());
  host.rnd.push(0.0);
  host.rnd.push(0.0);
  press(d->yesLink());
  QTRY_COMPARE_WITH_TIMEOUT(host.opened.size(), std::size_t{1}, 2000);
  const QUrlQuery q(host.opened.front());
  EXPECT_EQ(q.queryItemValue("remove"), "1");
  EXPECT_EQ(q.queryItemValue("idxnr"), "00006");
}

// "Continue" during the switch closes the dialog at once, and the dialog can
// go (as the flow deletes it after its answer) with no loop of its own left
// waiting for the switch timer that goes with it.
TEST_F(ResultDialogTest, ContinueDuringTheSwitchAnswersAndLeavesNothingWaiting) {
  auto d = open(20, 20);
  QSignalSpy answered(d.get(), &ResultDialog::answered);
  press(d->withdrawLink());
  const int level = QThread::currentThread()->loopLevel();
  bool switching = false;
  QTimer::singleShot(0, [&] {
    switching = d->switchTimer()->isActive();
    key(d.get(), Qt::Key_Return);
    if (!answered.isEmpty()) d.reset();
  });
  press(d->compareLink());
  QTRY_VERIFY_WITH_TIMEOUT(!d, 2000);
  EXPECT_TRUE(switching);
  EXPECT_EQ(answered.size(), 1);
  QTest::qWait(600);  // past the switch timer's 500 ms
  EXPECT_EQ(QThread::currentThread()->loopLevel(), level);
}

TEST_F(ResultDialogTest, PanelCloseSignPrivacyLinkAndF1) {
  auto d = open(20, 20, false);
  press(d->compareLink());
  EXPECT_EQ(d->closeSign()->toolTip(), "Schließen");
  EXPECT_EQ(d->yesLink()->toolTip(), "https://quarn.example.org/datenschutz.php");
  press(d->privacyLink());
  // Unlike the requests, the privacy page is opened within the click itself, so no waiting is
  // needed here.
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened.front().toString(), "https://quarn.example.org/datenschutz.php");
  press(d->closeSign());
  EXPECT_FALSE(d->panel()->isVisible());
  d->focusTarget()->setFocus();
  QTest::keyClick(d->focusTarget(), Qt::Key_F1);
  EXPECT_EQ(host.manuals, 1);
}

// Inside the main window over the dimmed board the dialog's pixels are those
// it had as a window of its own.
TEST_F(ResultDialogTest, InTheWindowItLooksAsItsOwnWindowDid) {
  ui::Overlay overlay(&host.window, [] { return QColor(90, 60, 40); });
  overlay.lay();
  auto d = open(7, 5);
  d->open();
  EXPECT_EQ(ui::modalWidget(), d.get());
  const QImage inWindow = host.window.grab(d->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  auto alone = open(7, 5);
  alone->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
  alone->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(inWindow, alone->grab().toImage().convertToFormat(QImage::Format_RGB32));
  d->finish();
  overlay.lift();
}

// The ninth click shows the record in the platform's message box in the
// dialogs' look: inside the main window over the dialog (10 pixels left and
// 40 up of its centre, where Qt put the box as a window of its own), modal,
// and looking as that window did.
TEST_F(ResultDialogTest, NineCornerClicksShowTheConsentRecord) {
  host.store.write(settings::kFirstRequest, "14.12.2026 09:05:07");
  auto d = open(3, 3);
  QString title, text;
  QRect place;
  QImage inWindow, asWindow;
  bool focusOnOk = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(50, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(ui::modalWidget())) {
        title = box->windowTitle();
        text = box->text();
        place = box->geometry();
        focusOnOk = QApplication::focusWidget() == box->button(QMessageBox::Ok);
        inWindow = host.window.grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        const std::unique_ptr<QMessageBox> own = makeRecordBox(text, nullptr);
        own->show();
        QCoreApplication::processEvents();
        own->button(QMessageBox::Ok)->setFocus();
        asWindow = own->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(box->button(QMessageBox::Ok), Qt::Key_Return);
      }
    });
  });
  for (int i = 0; i < 8; ++i) press(d->cornerArea());
  EXPECT_TRUE(title.isEmpty());
  press(d->cornerArea());
  EXPECT_EQ(title, "Prot");
  EXPECT_EQ(text, "14.12.2026 09:05:07");
  EXPECT_EQ(place.topLeft(), d->pos() + QPoint(320, 146) - QPoint(place.width() / 2 + 10, place.height() / 2 + 40));
  EXPECT_TRUE(focusOnOk);
  EXPECT_FALSE(inWindow.isNull());
  EXPECT_EQ(inWindow, asWindow);
  // In the dialogs' look: on the panel's brown, without the toolkit's white anywhere.
  EXPECT_EQ(inWindow.pixel(inWindow.width() / 2, 3), qRgb(104, 74, 52));
  int white = 0;
  for (int y = 0; y < inWindow.height(); ++y)
    for (int x = 0; x < inWindow.width(); ++x) {
      const QRgb p = inWindow.pixel(x, y);
      white += qRed(p) >= 236 && qGreen(p) >= 236 && qBlue(p) >= 236;
    }
  EXPECT_EQ(white, 0);
  EXPECT_EQ(ui::modalWidget(), nullptr);
  EXPECT_TRUE(d->isVisible());
}

TEST_F(ResultDialogTest, ABackgroundClickLoadsTheCountersAgain) {
  auto d = open(3, 3);
  host.store.write(settings::kWonY, "40");
  // The click goes to the dialog itself, not to a link. The index rises from 3 + 3 = 6 to 40 + 3 =
  // 43 and crosses ten, so the links must become enabled too.
  QTest::mouseClick(d.get(), Qt::LeftButton, {}, QPoint(600, 250));
  EXPECT_EQ(d->indexValue()->text(), "43");
  EXPECT_TRUE(d->compareLink()->isEnabled());
}

}  // namespace
}  // namespace quarn
