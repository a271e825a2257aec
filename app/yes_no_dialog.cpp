/*
 * Asks a yes/no question in a modal panel and turns a left click on a link, or a key, into an
 * Answer. The constructor lays out the question and links in the game's language, and ask() then
 * runs the panel until it closes. Clicks and keys meet in answer(), which stores the value ask()
 * returns.
 */
#include "app/yes_no_dialog.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "game/dialog_flow.h"
#include "game/texts.h"
#include "ui/input.h"

namespace quarn {

QString dialogText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // Pairs go first: replacing lone "\r" earlier would turn each "\r\n" into two line breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

void paintSingleBorder(QWidget* w) {
  QPainter p(w);
  p.setPen(QColor(16, 10, 6));
  // The outline reaches one pixel past the rectangle's size, so a 320 by 115 window needs 319 by
  // 114 to keep its right and bottom edges visible.
  p.drawRect(w->rect().adjusted(0, 0, -1, -1));
}

YesNoDialog::YesNoDialog(DialogHost& host)
    : DialogPanel(host.mainWindow()), host_(host), english_(host.game().globals.english()) {
  setFixedSize(kWidth, kHeight);
  applyDialogPalette(this);

  message_ = new QLabel(this);
  message_->setGeometry(16, 16, 289, 65);
  message_->setFont(dialogFont(QStringLiteral("Arial"), 9.75));
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setWordWrap(true);
  message_->setMargin(0);
  setMessage(std::string(texts::kAbortQuestion.in(english_)));

  const QFont linkFont = dialogFont(QStringLiteral("Arial"), 14.25);
  yes_ = new LinkLabel(QStringLiteral("Ja"), linkFont, this);
  yes_->move(232, 80);
  no_ = new LinkLabel(QStringLiteral("Nein"), linkFont, this);
  no_->move(264, 80);
  if (english_) {
    const QFontMetrics m(yes_->font());
    // "No" moves right by what "Yes" gains over "Ja", keeping the gap between the links.
    const int wider = m.horizontalAdvance(QStringLiteral("Yes")) - m.horizontalAdvance(QStringLiteral("Ja"));
    yes_->setText(QStringLiteral("Yes"));
    yes_->adjustSize();
    no_->setText(QStringLiteral("No"));
    no_->adjustSize();
    no_->move(264 + wider, 80);
  }
  yes_->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) answer(Answer::Yes);
  };
  no_->onPress = [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) answer(Answer::No);
  };
  move(centredIn(host.mainWindow(), size()));
}

void YesNoDialog::setMessage(const std::string& text) { message_->setText(dialogText(text)); }

Answer YesNoDialog::ask() {
  // Clears an earlier answer, so that reopening and closing without one gives No.
  answer_ = Answer::None;
  runModal(&YesNoDialog::answered);
  return answer_ == Answer::Yes ? Answer::Yes : Answer::No;  // closed any other way: no
}

void YesNoDialog::answer(Answer value) {
  // Stored before finish(), because ask() reads it once the modal run ends.
  answer_ = value;
  finish();
  emit answered(value);
}

void YesNoDialog::keyPressEvent(QKeyEvent* event) {
  const Key key = ui::gameKey(event->key());
  if (const Answer a = yesNoKeyAnswer(key, english_); a != Answer::None) {
    answer(a);
    return;
  }
  // The other edition's letter does nothing; other keys go on as usual.
  if (key != Key::Y && key != Key::J) DialogPanel::keyPressEvent(event);
}

void YesNoDialog::paintEvent(QPaintEvent*) { paintSingleBorder(this); }

}  // namespace quarn
