// The message dialog: a notice in the program's own look with the link "Ok".
#pragma once

#include <QDialog>
#include <string>

#include "app/dialog_host.h"
#include "app/dialog_style.h"

class QLabel;

namespace quarn {

class MessageDialog : public QDialog {
 public:
  inline static constexpr int kWidth = 380;
  inline static constexpr int kHeight = 108;

  // Centred on the main window.
  MessageDialog(DialogHost& host, const std::string& text);
  // Shows the dialog modally; returns when the player has closed it.
  void showModal() { exec(); }

  QLabel* message() const { return message_; }
  LinkLabel* okLink() const { return ok_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override {}  // only "Ok", Enter and Esc close it

 private:
  QLabel* message_ = nullptr;
  LinkLabel* ok_ = nullptr;
};

}  // namespace quarn
