// The yes/no dialog: a question in the program's own look with the links
// "Ja" and "Nein" ("Yes", "No"). It returns the answer: 1 yes, 2 no.
#pragma once

#include <QDialog>
#include <string>

#include "app/dialog_host.h"
#include "app/dialog_style.h"

class QLabel;

namespace quarn {

class YesNoDialog : public QDialog {
 public:
  inline static constexpr int kWidth = 320;
  inline static constexpr int kHeight = 115;

  // Loads with the abort question; centred on the main window.
  explicit YesNoDialog(DialogHost& host);
  // Replaces the question (a line break may be "\r\n" or "\n").
  void setMessage(const std::string& text);
  // Shows the dialog modally and returns the answer (2 also when it was
  // closed any other way).
  int ask();

  QLabel* message() const { return message_; }
  LinkLabel* yesLink() const { return yes_; }
  LinkLabel* noLink() const { return no_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override {}  // only the answers close it

 private:
  void answer(int value);

  DialogHost& host_;
  bool english_;
  QLabel* message_ = nullptr;
  LinkLabel* yes_ = nullptr;
  LinkLabel* no_ = nullptr;
};

// The text with "\r\n" line breaks as the window shows it.
QString dialogText(const std::string& text);

// The frame of the yes/no and message dialogs: a single line round the window.
void paintSingleBorder(QWidget* w);

}  // namespace quarn
