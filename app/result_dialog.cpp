#include "app/result_dialog.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <QStyleOption>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <utility>

#include "app/dialog_style.h"
#include "app/profile_file.h"
#include "app/yes_no_dialog.h"

namespace quarn {
namespace {

constexpr int kWidth = 641;
constexpr int kHeight = 292;
constexpr int kFrameInnerRow = 8;
const QColor kPanelColour{104, 74, 52};
const QColor kLineColour = kDialogTextColour;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QUrl toUrl(const WebAddress& address) {
  QUrl url(QString::fromStdString(address.host));
  url.setPath(url.path() + QString::fromStdString(address.path));
  if (!address.query.empty()) {
    QUrlQuery query;
    for (const auto& [key, value] : address.query)
      query.addQueryItem(QString::fromStdString(key), QString::fromStdString(value));
    url.setQuery(query);
  }
  return url;
}

// The device pixels of logical row y from x0 to x1 in the picture's colour;
// at scale 2 a logical pixel is a block of 2 x 2 device pixels.
void horizontalLine(QImage& image, int y, int x0, int x1, QRgb colour) {
  const int s = pictureScale(image);
  const int from = std::max(x0 * s, 0);
  const int to = std::min((x1 + 1) * s, image.width());
  for (int dy = y * s; dy < (y + 1) * s; ++dy) {
    if (dy < 0 || dy >= image.height()) continue;
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(dy));
    for (int x = from; x < to; ++x) row[x] = colour;
  }
}

// Copies the device pixels of logical pixel (fromX, fromY) onto those of (toX, toY).
void copyLogicalPixel(QImage& image, int fromX, int fromY, int toX, int toY) {
  const int s = pictureScale(image);
  for (int k = 0; k < s; ++k) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(fromY * s + k));
    const QRgb* block = src + fromX * s;
    std::copy(block, block + s, reinterpret_cast<QRgb*>(image.scanLine(toY * s + k)) + toX * s);
  }
}

// One bar: rows from the base row upwards, then its upper corners take the
// pixel just outside the bar, one row higher.
void drawBar(QImage& image, int left, int rows, Rgb (*colour)(int)) {
  const int right = left + kBarWidth - 1;
  for (int k = 0; k < rows; ++k) {
    const Rgb c = colour(k);
    horizontalLine(image, kChartBaseRow - k, left, right, qRgb(c.r, c.g, c.b));
  }
  const int top = kChartBaseRow - rows + 1;
  const int s = pictureScale(image);
  if (top < 1 || left < 1 || (right + 1) * s >= image.width()) return;
  copyLogicalPixel(image, left - 1, top - 1, left, top);
  copyLogicalPixel(image, right + 1, top - 1, right, top);
}

Rgb userColour(int k) { return userBarColour(k); }
Rgb computerColour(int k) { return computerBarColour(k); }

}  // namespace

void drawChart(QImage& canvas, const ActivityIndex& index) {
  if (canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32)
    canvas = canvas.convertToFormat(QImage::Format_RGB32);
  drawBar(canvas, kUserBarLeft, barRows(index.y, index.n), userColour);
  drawBar(canvas, kComputerBarLeft, barRows(index.c, index.n), computerColour);
}

QImage composeResultCanvas(QImage background, const ActivityIndex& index, const QImage& at1x) {
  // A background handed over whole is drawn on where it lies.
  QImage canvas = std::move(background).convertToFormat(QImage::Format_RGB32);
  const QRgb line = kLineColour.rgb();
  horizontalLine(canvas, 64, 16, 624, line);   // separator
  horizontalLine(canvas, 243, 8, 240, line);   // chart base line, 2 wide
  horizontalLine(canvas, 244, 8, 240, line);
  drawChart(canvas, index);
  lightenFrame(canvas, kFrameInnerRow, pictureScale(canvas), at1x);
  return canvas;
}

ResultDialog::ResultDialog(ResultDialogHost& host, QWidget* parent)
    : DialogPanel(parent ? parent : host.mainWindow()),
      host_(host),
      english_(host.english()),
      logic_(host.settings(), host.random(), host.english()) {
  setFixedSize(kWidth, kHeight);
  applyDialogPalette(this);
  backgroundFile_ = host.programFolder() + QStringLiteral("/assets/dialogs/result.png");
  build();
  load();
}

ResultDialog::~ResultDialog() = default;

// Texts without a font of their own use the dialog's 8.25 points, so that
// the German index caption ends before the value at x 170.
static QFont plainFont() { return dialogFont(QStringLiteral("Arial"), 8.25); }
static QFont linkFont() { return dialogFont(QStringLiteral("Arial"), 14.25); }

void ResultDialog::build() {
  buildHeading();
  buildChart();
  buildRankLinks();
  buildPanel();
  buildHiddenParts();
}

// The heading and "Continue".
void ResultDialog::buildHeading() {
  const ResultTexts& t = resultTexts(english_);
  heading_ = textLabel(QString(), dialogFont(QStringLiteral("Arial"), 11.25, true), this, 16, 21);
  heading_->setTextFormat(Qt::PlainText);

  auto* cont = new LinkLabel(text(t.continueLink), linkFont(), this);
  cont->move(english_ ? 624 - cont->width() : 568, 18);
  cont->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) act(logic_.continueLink());
  };
  continue_ = cont;
}

// The captions of the chart and the activity index.
void ResultDialog::buildChart() {
  const ResultTexts& t = resultTexts(english_);
  const QFont plain = plainFont();
  chartTitle_ = textLabel(text(t.chartTitle), plain, this, 16, 72);
  userCaption_ = textLabel(text(t.userCaption), plain, this, 72, 250);
  computerCaption_ = textLabel(text(t.computerCaption), plain, this, 142, 250);
  indexCaption_ = textLabel(text(t.indexCaption), plain, this, 84, 270);
  indexValue_ = textLabel(QStringLiteral("0"), plain, this, 170, 270);
}

// The links to the online rank and the notice shown while they are off.
void ResultDialog::buildRankLinks() {
  const ResultTexts& t = resultTexts(english_);
  const QFont plain = plainFont();
  auto* compare = new LinkLabel(text(t.compareLink), linkFont(), this);
  compare->move(288, 76);
  compare->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) act(logic_.compare());
  };
  compare_ = compare;

  notice_ = textLabel(text(t.notice), plain, this, 288, 108);
  notice_->setWordWrap(true);
  notice_->setFixedWidth(225);
  notice_->adjustSize();

  auto* withdraw = new LinkLabel(text(t.withdrawLink), plain, this);
  withdraw->move(288, 144);
  withdraw->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) act(logic_.withdraw());
  };
  withdraw_ = withdraw;
}

// The confirmation panel: question, "yes", consent with the privacy link, close sign.
void ResultDialog::buildPanel() {
  const ResultTexts& t = resultTexts(english_);
  const QFont plain = plainFont();
  const QFont small = plain;
  panel_ = new QFrame(this);
  panel_->setGeometry(276, 102, 353, 89);
  panel_->setFrameShape(QFrame::Box);
  panel_->setLineWidth(1);
  QPalette pp = panel_->palette();
  pp.setColor(QPalette::Window, kPanelColour);
  pp.setColor(QPalette::WindowText, kDialogTextColour);
  panel_->setPalette(pp);
  panel_->setAutoFillBackground(true);

  question_ = textLabel(text(t.rankQuestion), plain, panel_, 10, 9);
  question_->setTextFormat(Qt::PlainText);

  const QString privacyTip = toUrl(logic_.privacy()).toString();
  auto* yes = new LinkLabel(text(t.yesLink), linkFont(), panel_);
  yes->move(10, 30);
  yes->setToolTip(privacyTip);
  yes->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) act(logic_.yes());
  };
  yes_ = yes;

  consentBefore_ = textLabel(text(t.consentBefore), small, panel_, 10, 57);
  consentBefore_->setTextFormat(Qt::PlainText);
  auto* privacy = new LinkLabel(text(t.privacyLink), small, panel_);
  privacy->move(10, 71);
  privacy->setToolTip(privacyTip);
  privacy->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) host_.openUrl(toUrl(logic_.privacy()));
  };
  privacy_ = privacy;
  // "." follows the link directly; the German "zu." after a word space.
  const int gap = english_ ? 0 : QFontMetrics(small).horizontalAdvance(QLatin1Char(' '));
  consentAfter_ = textLabel(text(t.consentAfter), small, panel_, privacy->x() + privacy->width() + gap, 71);

  auto* close = new LinkLabel(QStringLiteral("×"), dialogFont(QStringLiteral("Arial"), 12, true), panel_,
                              false);
  close->setCursor(Qt::PointingHandCursor);
  close->setHover(true);
  close->move(353 - close->width() - 3, 1);
  close->setToolTip(text(t.closeTip));
  close->setFocusPolicy(Qt::TabFocus);  // a sign, no link, but Tab reaches it as one
  close->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) act(logic_.closePanel());
  };
  close_ = close;
  panel_->hide();
}

// The hidden record window's corner, the keyboard's focus target and the timers.
void ResultDialog::buildHiddenParts() {
  corner_ = new QWidget(this);
  corner_->setGeometry(0, kHeight - 25, 25, 25);
  corner_->installEventFilter(this);
  focus_ = new QWidget(this);
  focus_->setGeometry(0, 0, 1, 1);
  focus_->setFocusPolicy(Qt::ClickFocus);  // the focus when the dialog opens; Tab passes it by
  setInitialFocus(focus_);

  timer1_ = new QTimer(this);
  timer1_->setSingleShot(true);
  timer1_->setInterval(kRequestTimerMs);
  connect(timer1_, &QTimer::timeout, this, &ResultDialog::onRequestTimer);
  timer2_ = new QTimer(this);
  timer2_->setSingleShot(true);
  timer2_->setInterval(kSwitchTimerMs);
  connect(timer2_, &QTimer::timeout, this, &ResultDialog::onSwitchTimer);
}

void ResultDialog::setHeading(const QString& heading, int y) {
  heading_->setText(heading);
  heading_->adjustSize();
  heading_->move(16, y);
}

void ResultDialog::load() {
  const ActivityIndex index = logic_.load();
  indexValue_->setText(QString::number(index.n));
  indexValue_->adjustSize();
  placeIndex();
  const bool enabled = logic_.linksEnabled();
  compare_->setEnabled(enabled);
  withdraw_->setEnabled(enabled);
  notice_->setVisible(!enabled);
  // The background is read for each composition and not kept: the canvas is
  // drawn on it, and a recomposition (a click on the dialog) is rare. At 2x
  // that leaves one 3 MB picture instead of two while the dialog is open.
  canvas_ = QImage();
  QImage background = dialogBackground(backgroundFile_, kWidth, kHeight, dialogScale(this));
  const QImage at1x = pictureScale(background) > 1 ? dialogBackground(backgroundFile_, kWidth, kHeight) : QImage();
  canvas_ = composeResultCanvas(std::move(background), index, at1x);
  centre();
  update();
}

void ResultDialog::placeIndex() {
  // Longer numbers stay centred: both move left by half the value's width beyond 6 pixels.
  const int shift = std::max(0, (indexValue_->width() - 6) / 2);
  indexCaption_->move(84 - shift, 270);
  indexValue_->move(170 - shift, 270);
}

void ResultDialog::centre() { move(centredIn(parentWidget(), size(), 12)); }

void ResultDialog::showPanel() {
  const ResultTexts& t = resultTexts(english_);
  question_->setText(text(logic_.mode() == PanelMode::Withdraw ? t.withdrawQuestion : t.rankQuestion));
  question_->adjustSize();
  panel_->show();
  panel_->raise();
}

void ResultDialog::act(ResultLogic::Action action) {
  using A = ResultLogic::Action;
  switch (action) {
    case A::Ignored:
      break;
    case A::ShowPanel:
      showPanel();
      break;
    case A::HidePanel:
      panel_->hide();
      break;
    case A::SwitchPanelLater:
      // Timer2 reopens the panel (onSwitchTimer). Events go on in the
      // program's own loop meanwhile, not in one of the dialog's: a
      // "Continue" given during the switch closes the dialog, which takes
      // Timer2 with it when it goes, and no loop is left waiting for it.
      panel_->hide();
      setCursor(Qt::WaitCursor);
      timer2_->start();
      break;
    case A::StartRequest:
      setCursor(Qt::WaitCursor);
      panel_->hide();
      timer1_->start();
      break;
    case A::Continue:
      finish();
      emit answered();
      break;
    case A::OpenManual:
      host_.openManual();
      break;
    case A::ShowRecord:
      showRecord();
      break;
  }
}

void ResultDialog::onSwitchTimer() {
  timer2_->stop();
  logic_.switchTimerFired();
  showPanel();
  unsetCursor();
}

void ResultDialog::onRequestTimer() {
  timer1_->stop();
  const WebAddress address = logic_.requestTimerFired(localDateTime(host_.now()));
  host_.openUrl(toUrl(address));
  unsetCursor();
}

namespace {

// Keeps a message box over a point of its parent, 10 pixels left and 40 up,
// where Qt puts a window of a message box (it allows for a frame it guesses);
// the box takes its final size only as it shows, so it is placed at each size.
class RecordPlace : public QObject {
 public:
  RecordPlace(QWidget* box, QPoint centre) : box_(box), centre_(centre) { box->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
    return false;
  }
  void place() { box_->move(centre_ - QPoint(box_->width() / 2 + 10, box_->height() / 2 + 40)); }

 private:
  QWidget* box_;
  QPoint centre_;
};

// The message box with the single border of the yes/no and message dialogs.
class RecordBox : public QMessageBox {
 public:
  RecordBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Information, QStringLiteral("Prot"), text, QMessageBox::Ok, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QMessageBox::paintEvent(event);
    paintSingleBorder(this);
  }
};

}  // namespace

std::unique_ptr<QMessageBox> makeRecordBox(const QString& text, QWidget* parent) {
  auto box = std::make_unique<RecordBox>(text, parent);
  // On the confirmation panel's brown, so that it stands off the dialog under it.
  QPalette pal = dialogControlPalette();
  pal.setColor(QPalette::Window, kPanelColour);
  box->setPalette(pal);
  box->setAutoFillBackground(true);
  box->setFont(dialogFont(QStringLiteral("Arial"), 9.75));
  const int iconSize = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
  box->setIconPixmap(dialogInfoSign(iconSize, (parent ? parent : box.get())->devicePixelRatioF()));
  if (auto* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok))) styleButton(ok);
  return box;
}

// The record in the platform's message box, inside the main window like the
// dialog, over the dialog's centre, and modal until its "OK" (the button,
// Enter or Esc) has closed it.
void ResultDialog::showRecord() {
  QWidget* main = parentWidget();
  const std::unique_ptr<QMessageBox> record = makeRecordBox(QString::fromStdString(logic_.record()), main);
  QMessageBox& box = *record;
  box.setWindowFlags(Qt::Widget);
  // What a window of its own has without asking: the style's margins of a
  // window round its layout (a child's are smaller).
  if (QLayout* layout = box.layout()) {
    QStyleOption window;
    window.initFrom(&box);
    window.state |= QStyle::State_Window;
    const auto margin = [&](QStyle::PixelMetric m) { return box.style()->pixelMetric(m, &window, &box); };
    layout->setContentsMargins(margin(QStyle::PM_LayoutLeftMargin), margin(QStyle::PM_LayoutTopMargin),
                               margin(QStyle::PM_LayoutRightMargin), margin(QStyle::PM_LayoutBottomMargin));
  }
  const RecordPlace place(&box, geometry().topLeft() + QPoint(width() / 2, height() / 2));
  QEventLoop loop;
  connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
  const QPointer<QWidget> focusBefore = main->focusWidget();
  {
    const ui::ModalLayer layer(main, &box);
    box.show();
    box.raise();
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setFocus(Qt::ActiveWindowFocusReason);
    if (box.isVisible()) loop.exec();
    box.hide();
  }
  if (focusBefore) focusBefore->setFocus(Qt::OtherFocusReason);
}

void ResultDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, canvas_);
}

void ResultDialog::mousePressEvent(QMouseEvent* event) {
  // A click on the dialog's own background (not on one of its texts) loads it again.
  if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr) load();
  event->accept();
}

void ResultDialog::keyPressEvent(QKeyEvent* event) {
  ResultLogic::KeyName key = ResultLogic::KeyName::Other;
  switch (event->key()) {
    case Qt::Key_Escape:
      key = ResultLogic::KeyName::Escape;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = ResultLogic::KeyName::Enter;
      break;
    case Qt::Key_F1:
      key = ResultLogic::KeyName::F1;
      break;
    default:
      DialogPanel::keyPressEvent(event);
      return;
  }
  event->accept();
  act(logic_.key(key, focusWidget() == focus_));
}

bool ResultDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == corner_ && event->type() == QEvent::MouseButtonPress) {
    act(logic_.cornerClick());
    return true;
  }
  return DialogPanel::eventFilter(watched, event);
}

}  // namespace quarn
