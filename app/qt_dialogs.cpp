#include "app/qt_dialogs.h"

#include "app/message_dialog.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"
#include "ui/wait_step.h"

namespace quarn {

// Frees a prepared dialog that start() never took over; the pointer is null when the main window
// deleted it first.
QtDialogs::~QtDialogs() { delete prepared_.data(); }

void QtDialogs::dim() {
  ui::waitForStep([this](std::function<void()> laid) { dimThen(std::move(laid)); });
}

void QtDialogs::dimThen(std::function<void()> laid) {
  overlays_.push_back(std::make_unique<ui::Overlay>(host_.mainWindow(), [this] { return host_.overlayColour(); }));
  ui::Overlay& overlay = *overlays_.back();
  overlay.initForm();
  overlay.layThen([this, laid = std::move(laid)] {
    host_.setPointer(Pointer::Normal);
    laid();
  });
}

void QtDialogs::undim() {
  if (overlays_.empty()) return;
  overlays_.back()->lift();
  overlays_.pop_back();
}

Answer QtDialogs::yesNo(const std::string& question) {
  YesNoDialog dialog(host_);
  dialog.setMessage(question);
  const Answer answer = dialog.ask();
  host_.afterAnswer();
  return answer;
}

void QtDialogs::message(const std::string& text) {
  MessageDialog dialog(host_, text);
  dialog.showModal();
  host_.afterAnswer();
}

// The board line follows the answer, as after any input; the dialog goes
// away once the call that answered is over.
void QtDialogs::yesNoThen(const std::string& question, std::function<void(Answer)> answered) {
  auto* dialog = new YesNoDialog(host_);
  dialog->setMessage(question);
  dialog->openThen(&YesNoDialog::answered, [this, answered = std::move(answered)](Answer answer) {
    host_.afterAnswer();
    answered(answer);
  });
}

void QtDialogs::messageThen(const std::string& text, std::function<void()> closed) {
  auto* dialog = new MessageDialog(host_, text);
  dialog->openThen(&MessageDialog::answered, [this, closed = std::move(closed)] {
    host_.afterAnswer();
    closed();
  });
}

void QtDialogs::result(const std::string& heading, int headingY) {
  host_.showResultDialog(QString::fromStdString(heading), headingY);
}

void QtDialogs::resultThen(const std::string& heading, int headingY, std::function<void()> closed) {
  host_.showResultDialogThen(QString::fromStdString(heading), headingY, std::move(closed));
}

// The dialog (its fonts, its background, its layout) is built within the
// flow's pause before it, not after.
void QtDialogs::prepareStart() {
  if (!prepared_ && !host_.programEnded()) prepared_ = new StartDialog(host_);
}

void QtDialogs::start() {
  ui::waitForStep([this](std::function<void()> closed) { startThen(std::move(closed)); });
}

// The dialog answers after the first turn of a game started from it, or
// after the exit routine; it goes away once the call that answered is over.
void QtDialogs::startThen(std::function<void()> closed) {
  StartDialog* dialog = prepared_.data();
  prepared_ = nullptr;
  if (!dialog) dialog = new StartDialog(host_);
  dialog->openThen(&StartDialog::answered, std::move(closed));
}

// Hidden, they also let the input through: what the player does during the
// first turn reaches the game, which holds it while the turn pauses, as
// input queued during the turn always reached the board after it.
void QtDialogs::hideLayers() {
  if (overlays_.empty()) return;
  if (StartDialog* dialog = openStartDialog()) dialog->finish();
  overlays_.back()->hideLettingInputThrough();
}

}  // namespace quarn
