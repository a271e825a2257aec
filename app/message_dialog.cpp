/*
 * Lays out a wrapped notice above an "Ok" link; a left click on the link and a closing key both
 * end in dismiss, which reports the answer once.
 */
#include "app/message_dialog.h"

#include <QKeyEvent>
#include <QLabel>

#include "app/yes_no_dialog.h"
#include "game/dialog_flow.h"
#include "ui/input.h"

namespace quarn {

MessageDialog::MessageDialog(DialogHost& host, const std::string& text)
    : DialogPanel(host.mainWindow()) {
  setFixedSize(kWidth, kHeight);
  applyDialogPalette(this);

  message_ = new QLabel(dialogText(text), this);
  // The fixed box ends at y 65 (16 + 49), 7 pixels above the link at 72.
  message_->setGeometry(16, 16, 345, 49);
  message_->setFont(dialogFont(QStringLiteral("Arial"), 9.75));
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setWordWrap(true);
  message_->setMargin(0);

  ok_ = new LinkLabel(QStringLiteral("Ok"), dialogFont(QStringLiteral("Arial"), 14.25), this);
  ok_->move(336, 72);
  ok_->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) dismiss();
  };
  move(centredIn(host.mainWindow(), size()));
}

void MessageDialog::dismiss() {
  // Finished before the signal, so the step messageThen runs on answered finds this dialog already
  // closed.
  finish();
  emit answered();
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  if (messageKeyCloses(ui::gameKey(event->key())))
    dismiss();
  else
    DialogPanel::keyPressEvent(event);
}

void MessageDialog::paintEvent(QPaintEvent*) { paintSingleBorder(this); }

}  // namespace quarn
