#include "app/qt_dialogs.h"

#include "app/message_dialog.h"
#include "app/yes_no_dialog.h"
#include "ui/overlay.h"

namespace quarn {

int QtDialogs::askYesNo(const std::string& question) {
  YesNoDialog dialog(host_);
  dialog.setMessage(question);
  return dialog.ask();
}

void QtDialogs::showMessage(const std::string& text) {
  MessageDialog dialog(host_, text);
  dialog.showModal();
}

void QtDialogs::showEndOverlay(int overlayNext) {
  ui::showOverlay(host_, overlayNext, QString::fromStdString(heading_));
}

}  // namespace quarn
