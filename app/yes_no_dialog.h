// The yes/no dialog: a question in the program's own look with the links
// "Ja" and "Nein" ("Yes", "No"), inside the main window. Its answer is the
// signal answered: Answer::Yes or Answer::No.
#pragma once

#include <string>

#include "app/dialog_host.h"
#include "app/dialog_panel.h"
#include "app/dialog_style.h"

class QLabel;

namespace quarn {

class YesNoDialog : public DialogPanel {
  Q_OBJECT
 public:
  inline static constexpr int kWidth = 320;
  inline static constexpr int kHeight = 115;

  // Loads with the abort question; centred on the main window.
  explicit YesNoDialog(DialogHost& host);
  // Replaces the question (a line break may be "\r\n" or "\n").
  void setMessage(const std::string& text);
  // Shows the dialog modally and returns the answer (No also when it was
  // closed any other way: the program ended meanwhile).
  Answer ask();
  // The answer given since the dialog opened, None while there is none.
  Answer result() const { return answer_; }

  QLabel* message() const { return message_; }
  LinkLabel* yesLink() const { return yes_; }
  LinkLabel* noLink() const { return no_; }

 signals:
  // A link or key answered: Yes or No. The dialog has closed.
  void answered(quarn::Answer answer);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void answer(Answer value);

  DialogHost& host_;
  bool english_;
  Answer answer_ = Answer::None;
  QLabel* message_ = nullptr;
  LinkLabel* yes_ = nullptr;
  LinkLabel* no_ = nullptr;
};

// The text with "\r\n" line breaks as the window shows it.
QString dialogText(const std::string& text);

// The frame of the yes/no and message dialogs: a single line round the window.
void paintSingleBorder(QWidget* w);

}  // namespace quarn
