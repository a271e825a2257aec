/*
 * Puts the between-games windows over a stack of overlays, where dim() adds one and undim() lifts
 * the newest. prepareStart() can build the start dialog ahead of time, and start() runs that one
 * or makes its own. hideLayers() later takes the dialog and the top overlay out of sight.
 */
#include "app/qt_dialogs.h"

#include "app/message_dialog.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"

namespace quarn {

// Frees a prepared dialog that start() never took over; the pointer is null when the main window
// deleted it first.
QtDialogs::~QtDialogs() { delete prepared_.data(); }

void QtDialogs::dim() {
  overlays_.push_back(std::make_unique<ui::Overlay>(host_.mainWindow(), [this] { return host_.overlayColour(); }));
  ui::Overlay& overlay = *overlays_.back();
  overlay.initForm();
  overlay.lay();
  host_.setPointer(Pointer::Normal);
}

void QtDialogs::undim() {
  if (overlays_.empty()) return;
  overlays_.back()->lift();
  overlays_.pop_back();
}

int QtDialogs::yesNo(const std::string& question) {
  YesNoDialog dialog(host_);
  dialog.setMessage(question);
  const int answer = dialog.ask();
  host_.afterAnswer();
  return answer;
}

void QtDialogs::message(const std::string& text) {
  MessageDialog dialog(host_, text);
  dialog.showModal();
  host_.afterAnswer();
}

void QtDialogs::result(const std::string& heading, int headingY) {
  host_.showResultDialog(QString::fromStdString(heading), headingY);
}

// The dialog (its fonts, its background, its layout) is built within the
// flow's pause before it, not after.
void QtDialogs::prepareStart() {
  if (!prepared_ && !host_.programEnded()) prepared_ = new StartDialog(host_);
}

void QtDialogs::start() {
  // Ownership moves here, so prepared_ is cleared and the dialog dies when start() returns.
  std::unique_ptr<StartDialog> dialog(prepared_.data());
  prepared_ = nullptr;
  if (!dialog) dialog = std::make_unique<StartDialog>(host_);
  showStartDialog(*dialog);
}

void QtDialogs::hideLayers() {
  if (overlays_.empty()) return;
  if (StartDialog* dialog = openStartDialog()) dialog->hide();
  overlays_.back()->hide();
}

}  // namespace quarn
