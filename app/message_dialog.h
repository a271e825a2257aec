// The message dialog: a notice in the program's own look with the link "Ok",
// inside the main window. Closing it is the signal answered.
#pragma once

#include <string>

#include "app/dialog_host.h"
#include "app/dialog_panel.h"
#include "app/dialog_style.h"

class QLabel;

namespace quarn {

class MessageDialog : public DialogPanel {
  Q_OBJECT
 public:
  inline static constexpr int kWidth = 380;
  inline static constexpr int kHeight = 108;

  // Centred on the main window.
  MessageDialog(DialogHost& host, const std::string& text);
  // Shows the dialog modally; returns when the player has closed it.
  void showModal() { runModal(&MessageDialog::answered); }

  QLabel* message() const { return message_; }
  LinkLabel* okLink() const { return ok_; }

 signals:
  // "Ok", Enter or Esc: the dialog has closed.
  void answered();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void dismiss();

  QLabel* message_ = nullptr;
  LinkLabel* ok_ = nullptr;
};

}  // namespace quarn
