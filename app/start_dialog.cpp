/*
 * Runs the dialog that starts a game: its controls edit one choices object, loaded from the host's
 * flow at construction, while rendering, web pages, the manual and the sound player are reached
 * through the host. Presses on links and the dialog's keys lead to the same handlers, and the
 * dialog ends in either gameStarted or closeAction, which finish it before emitting the answer.
 * Two single-shot timers put off slower work: one repeats the render pass after a design change,
 * the other starts the sound player shortly after the dialog appears. Both ways out stop the
 * timers, so neither fires into a closed dialog.
 */
#include "app/start_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>


namespace quarn {

namespace {

// The dialog now showing, or null. showEvent sets it, and showStartDialog and the destructor take
// it back; it is not owned here.
StartDialog* g_open = nullptr;

// A string_view need not end in a zero byte, so its length is passed along.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QComboBox* makeList(QWidget* parent, int x, int y, int width) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  list->setFont(dialogFont(QStringLiteral("Arial"), 8.25));
  list->setGeometry(x, y, width, 21);
  styleList(list);
  return list;
}

QCheckBox* makeBox(QWidget* parent, int x, int y) {
  auto* box = new QCheckBox(parent);
  box->setGeometry(x, y, 15, 15);
  styleBox(box);
  return box;
}

}  // namespace

// The choices are loaded before build() runs, because the controls take their language, texts and
// starting values from them.
StartDialog::StartDialog(DialogHost& host)
    : DialogPanel(host.mainWindow()), host_(host), choices_(host.flow().loadChoices()) {
  setFixedSize(kWidth, kHeight);
  applyDialogPalette(this);
  timer1_.setSingleShot(true);
  timer1_.setInterval(kFullPassDelayMs);
  timer2_.setSingleShot(true);
  timer2_.setInterval(kWarmUpDelayMs);
  QObject::connect(&timer1_, &QTimer::timeout, this, [this] { fullPass(); });
  QObject::connect(&timer2_, &QTimer::timeout, this, [this] { warmUp(); });
  build();

  // The label colour follows the stored design here, and designStep sets it again for each new
  // design.
  const Rgb label = computerLabelColour(readInt(host_.settings(), settings::kDesign));
  host_.setComputerLabelColour(QColor(label.r, label.g, label.b));
  move(centredIn(host_.mainWindow(), size(), 12));
  const QString file = QString::fromStdString(host_.game().globals.AppFolder) + QStringLiteral("assets/dialogs/start.png");
  background_ = dialogBackground(file, kWidth, kHeight, dialogScale(this));
  const int scale = pictureScale(background_);
  // The 1x picture is loaded as well only when the background is scaled; at scale 1 an empty image
  // is passed instead.
  lightenFrame(background_, 41, scale, scale > 1 ? dialogBackground(file, kWidth, kHeight) : QImage());
}

// Cleared only if it still points here, since another dialog may have been shown in the meantime.
StartDialog::~StartDialog() {
  if (g_open == this) g_open = nullptr;
}

void StartDialog::build() {
  buildHeader();
  buildLinks();
  buildChoices();
  buildFooter();
  // Tab from the opened dialog reaches "Start Game" first, then the rest
  // from the top down, the signs of the header last.
  QWidget* const order[] = {start_, design_, sound_, colourList_, levelList_, guestBox_, limitBox_,
                            version_, help_, logo_, close_};
  // Links neighbours pair by pair, so all the controls must exist by now; start_ to design_ is the
  // first pair, logo_ to close_ the last.
  for (std::size_t i = 1; i < std::size(order); ++i)
    QWidget::setTabOrder(order[i - 1], order[i]);
}

QString StartDialog::text(const TextPair& pair) const { return q(pair.in(choices_.english())); }

// The help sign, the close sign and the logo area.
void StartDialog::buildHeader() {
  help_ = new LinkLabel(QStringLiteral(" ? "), dialogFont(QStringLiteral("Arial"), 12.75, true), this);
  help_->move(176, 5);
  help_->setToolTip(text(start_texts::kHelpTip));
  help_->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) openManual();
  };

  close_ = new LinkLabel(QStringLiteral("×"), dialogFont(QStringLiteral("Lucida Console"), 15.75), this);
  close_->move(199, 3);
  close_->setToolTip(text(start_texts::kCloseTip));
  close_->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) closeAction();
  };

  logo_ = new LinkLabel(QString(), dialogFont(QStringLiteral("Arial"), 9.75), this);
  // With no text the label has no useful size of its own, so its press area is set by hand: x 64
  // to 157, y 4 to 36.
  logo_->setGeometry(64, 4, 94, 33);
  logo_->setToolTip(q(choices_.productPage()));
  static_cast<LinkLabel*>(logo_)->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) host_.open(choices_.productPage());
  };
}

// "Start Game", "Change design" and the sound link.
void StartDialog::buildLinks() {
  const QFont arial975 = dialogFont(QStringLiteral("Arial"), 9.75);
  start_ = new LinkLabel(text(start_texts::kStart), dialogFont(QStringLiteral("Arial"), 14.25), this);
  start_->move(16, 59);
  start_->onPress = [this](Qt::MouseButton b) { startLinkPressed(b); };

  design_ = new LinkLabel(text(start_texts::kDesign), arial975, this);
  design_->move(16, 91);
  design_->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) designStep();
  };

  sound_ = new LinkLabel(q(choices_.soundLinkText()), arial975, this);
  sound_->move(16, 111);
  sound_->setEnabled(choices_.soundLinkEnabled());
  sound_->onPress = [this](Qt::MouseButton b) {
    if (b != Qt::LeftButton || !sound_->isEnabled()) return;
    choices_.clickSound();
    sound_->setText(q(choices_.soundLinkText()));
    // The new text may be longer or shorter than the old one, and without this the label would
    // keep its former width.
    sound_->adjustSize();
  };
}

// The colour and level lists, the guest round and the 50-move limit.
void StartDialog::buildChoices() {
  const QFont plain = dialogFont(QStringLiteral("Arial"), 8.25);
  textLabel(text(start_texts::kColourLabel), plain, this, 16, 171);
  colourList_ = makeList(this, 80, 169, 125);
  for (const TextPair& entry : start_texts::kColours) colourList_->addItem(text(entry));
  colourList_->setCurrentIndex(static_cast<int>(choices_.colour()));
  // activated comes only from the user's choice, so setCurrentIndex above does not write the value
  // back. The index is cast directly, so the entries of kColours must stay in the order of
  // ColourChoice.
  QObject::connect(colourList_, &QComboBox::activated, this,
                   [this](int index) { choices_.chooseColour(static_cast<ColourChoice>(index)); });

  textLabel(text(start_texts::kLevelLabel), plain, this, 16, 199);
  levelList_ = makeList(this, 120, 197, 85);
  for (const TextPair& entry : start_texts::kLevels) levelList_->addItem(text(entry));
  levelList_->setCurrentIndex(choices_.levelIndex());
  QObject::connect(levelList_, &QComboBox::activated, this, [this](int index) { choices_.chooseLevel(index); });

  guestBox_ = makeBox(this, 16, 235);
  guestBox_->setChecked(choices_.guestTicked());
  guestBox_->setToolTip(text(start_texts::kGuestTip));
  QObject::connect(guestBox_, &QCheckBox::clicked, this, [this](bool on) { choices_.setGuest(on); });
  guestLabel_ = new LinkLabel(text(start_texts::kGuest), plain, this, false);
  guestLabel_->move(33, 237);
  guestLabel_->setToolTip(text(start_texts::kGuestTip));
  // setChecked does not emit clicked, so a press on the label has to pass the new state to the
  // choices itself.
  guestLabel_->onPress = [this](Qt::MouseButton b) {
    if (b != Qt::LeftButton) return;
    guestBox_->setChecked(!guestBox_->isChecked());
    choices_.setGuest(guestBox_->isChecked());
    guestBox_->setFocus(Qt::MouseFocusReason);
  };

  limitBox_ = makeBox(this, 16, 255);
  limitBox_->setChecked(choices_.limitTicked());
  limitBox_->setToolTip(text(start_texts::kLimitTip));
  QObject::connect(limitBox_, &QCheckBox::clicked, this, [this](bool on) { choices_.setLimit(on); });
  limitLabel_ = new LinkLabel(text(start_texts::kLimit), plain, this, false);
  limitLabel_->move(33, 257);
  limitLabel_->setToolTip(text(start_texts::kLimitTip));
  limitLabel_->onPress = [this](Qt::MouseButton b) {
    if (b != Qt::LeftButton) return;
    limitBox_->setChecked(!limitBox_->isChecked());
    choices_.setLimit(limitBox_->isChecked());
    limitBox_->setFocus(Qt::MouseFocusReason);
  };
}

// The version link and the keyboard's focus target.
void StartDialog::buildFooter() {
  // 9 pixels (6.75 points): readable, and "v5.02" still fits its 25 x 12 place.
  version_ = new LinkLabel(q(start_texts::kVersion), dialogFont(QStringLiteral("Arial"), 6.75), this);
  version_->move(197, 280);
  version_->setToolTip(text(start_texts::kVersionTip));
  version_->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) host_.open(choices_.updatePage());
  };

  focusTarget_ = new QWidget(this);
  focusTarget_->setGeometry(192, 120, 9, 9);
  // It holds the focus when the dialog opens and after a click on it, but
  // Tab passes it by: nothing shows where it is.
  focusTarget_->setFocusPolicy(Qt::ClickFocus);
  setInitialFocus(focusTarget_);  // F1 opens the manual right away
}

// Restarts the warm-up wait on each showing, so the sound player is not started while the dialog
// is still coming up.
void StartDialog::showEvent(QShowEvent* event) {
  DialogPanel::showEvent(event);
  g_open = this;
  timer2_.stop();
  timer2_.start();
}

void StartDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, background_);
  // The separator: logical row 147 from x 16 to 204, so at 2x exactly that
  // row's two device rows (a line drawn through y 147 would straddle 293..294).
  p.fillRect(QRect(16, 147, 189, 1), kDialogLinkColour);
}

void StartDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      startLinkPressed(Qt::LeftButton);
      return;
    case Qt::Key_Escape:
      closeAction();
      return;
    case Qt::Key_F1: {
      // F1 opens the manual from the two lists, the limit box and the focus target; with the focus
      // elsewhere the key is used up without effect.
      const QWidget* f = focusWidget();
      if (f == colourList_ || f == levelList_ || f == limitBox_ || f == focusTarget_) openManual();
      return;
    }
    default:
      DialogPanel::keyPressEvent(event);
  }
}

// Override cursors form a stack, so each one set here must be restored once; the work has to be
// finished when it returns.
void StartDialog::withBusyPointer(const std::function<void()>& work) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  work();
  QApplication::restoreOverrideCursor();
}

// The wait outlasts this call, so the cursors are set on the widgets and gameStarted resets them.
// The link needs its own, because a child with its own cursor does not take its parent's. A render
// pass still due is done now rather than dropped, so the game does not begin without it.
void StartDialog::startLinkPressed(Qt::MouseButton button) {
  if (button != Qt::LeftButton) return;
  setCursor(Qt::WaitCursor);
  start_->setCursor(Qt::WaitCursor);
  if (timer1_.isActive()) {  // the full pass after a design step is still due
    timer1_.stop();
    host_.runRenderPass();
  }
  timer2_.stop();
  const bool guest = guestBox_->isChecked();
  // The click returns while the first turn waits; the dialog closes after it.
  host_.flow().startGame(guest, [dialog = QPointer<StartDialog>(this)] {
    if (dialog) dialog->gameStarted();
  });
}

// The guest tick holds for one game, so it is cleared in both the box and the choices;
// startLinkPressed has read it before.
void StartDialog::gameStarted() {
  guestBox_->setChecked(false);
  choices_.setGuest(false);
  unsetCursor();
  start_->setCursor(Qt::PointingHandCursor);
  finish();
  emit answered(Answer::GameStarted);
}

// Shows the next design at once and leaves a further render pass to timer1_. Stopping the timer
// first and starting it last means quick steps share one later pass: with clicks at 0 s and 1 s it
// comes about 2.75 s after the first.
void StartDialog::designStep() {
  withBusyPointer([this] {
    timer1_.stop();
    host_.clearSkipNextRender();
    host_.showStockColumns();
    const int design = host_.flow().designStep(choices_);
    host_.designPreview();
    host_.runRenderPass();
    const Rgb label = computerLabelColour(design);
    host_.setComputerLabelColour(QColor(label.r, label.g, label.b));
    timer1_.start();  // a further step within 1.75 s restarts the wait
  });
}

void StartDialog::fullPass() {
  timer1_.stop();
  withBusyPointer([this] { host_.runRenderPass(); });
}

void StartDialog::warmUp() {
  timer2_.stop();
  SettingsStore& settings = host_.settings();
  // The player reads its number from the store, so one left from earlier would be heard during the
  // warm-up. It is removed even when sound is off.
  settings.remove(settings::kSoundNumber);
  if (readInt(settings, settings::kSound) != 0 && host_.soundPlayerAvailable()) host_.warmUpSoundPlayer();
}

void StartDialog::openManual() {
  withBusyPointer([this] { host_.open(choices_.manualPath(host_.game().globals.AppFolder)); });
}

void StartDialog::closeAction() {
  timer1_.stop();
  timer2_.stop();
  host_.flow().closeStart(choices_);
  finish();
  emit answered(Answer::ProgramClosed);
}

// showEvent makes the dialog the open one; afterwards the earlier value returns, null if there was
// none, even though the dialog object itself lives on with the caller.
void showStartDialog(StartDialog& dialog) {
  StartDialog* previous = g_open;
  dialog.showModal();
  g_open = previous;
}

StartDialog* openStartDialog() { return g_open; }

}  // namespace quarn
