// The result dialog shown after every finished game: heading, bar chart of
// won games, activity index, the links to the online rank with their
// confirmation panel, and "Weiter"/"Continue", which closes it (what follows
// is the between-games flow's). A thin view over quarn::ResultLogic;
// everything it needs from the program comes through ResultDialogHost.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>

#include "app/dialog_panel.h"
#include "game/result_logic.h"

class QLabel;
class QMessageBox;
class QTimer;
class QFrame;

namespace quarn {

// What the result dialog needs from the program (implemented by the program
// wiring).
class ResultDialogHost {
 public:
  virtual ~ResultDialogHost() = default;
  // The main window: the dialog lies inside it, 12 pixels above its centre.
  virtual QWidget* mainWindow() = 0;
  virtual SettingsStore& settings() = 0;
  virtual RandomSource& random() = 0;
  // The game's edition is English.
  virtual bool english() = 0;
  // Hand a web address to the desktop (the browser); nothing is waited for.
  virtual void openUrl(const QUrl& url) = 0;
  // F1: the manual of the edition's language.
  virtual void openManual() = 0;
  // The clock for "Boot" "pp".
  virtual QDateTime now() { return QDateTime::currentDateTime(); }
  // The folder that holds assets/ (the dialog's background picture
  // assets/dialogs/result.png).
  virtual QString programFolder() = 0;
};

class ResultDialog : public DialogPanel {
  Q_OBJECT
 public:
  // A dialog inside `parent`, or inside the host's main window.
  explicit ResultDialog(ResultDialogHost& host, QWidget* parent = nullptr);
  ~ResultDialog() override;

  // Shows the dialog modally; returns once "Continue" has closed it.
  void showModal() { runModal(&ResultDialog::answered); }

  // The heading, one line or two (the guest round's second line), at y 21
  // (one line) or 18 (two lines).
  void setHeading(const QString& text, int y);

  // Loading: the texts, the index, the chart, the links, the centring. The
  // dialog loads once as it is made, and again on a click on its background.
  void load();

  // The composed background: picture, chart and lightened frame.
  const QImage& canvas() const { return canvas_; }
  const ResultLogic& logic() const { return logic_; }

  // Controls, for tests and focus wiring.
  QLabel* headingLabel() const { return heading_; }
  QLabel* continueLink() const { return continue_; }
  QLabel* compareLink() const { return compare_; }
  QLabel* withdrawLink() const { return withdraw_; }
  QLabel* noticeLabel() const { return notice_; }
  QLabel* indexValue() const { return indexValue_; }
  QLabel* indexCaption() const { return indexCaption_; }
  QFrame* panel() const { return panel_; }
  QLabel* question() const { return question_; }
  QLabel* yesLink() const { return yes_; }
  QLabel* privacyLink() const { return privacy_; }
  QLabel* closeSign() const { return close_; }
  QWidget* cornerArea() const { return corner_; }
  QWidget* focusTarget() const { return focus_; }
  QTimer* requestTimer() const { return timer1_; }
  QTimer* switchTimer() const { return timer2_; }

 signals:
  // "Weiter"/"Continue" (the link, Enter, or Esc with the panel closed): the
  // dialog has closed.
  void answered();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls, by area of the dialog.
  void build();
  void buildHeading();
  void buildChart();
  void buildRankLinks();
  void buildPanel();
  void buildHiddenParts();
  void placeIndex();
  void centre();
  void act(ResultLogic::Action action);
  void showPanel();
  void onRequestTimer();
  void onSwitchTimer();
  void showRecord();

  ResultDialogHost& host_;
  bool english_;
  ResultLogic logic_;
  QString backgroundFile_;  // the dialog's picture, read for each composition of the canvas
  QImage canvas_;
  QLabel* heading_ = nullptr;
  QLabel* continue_ = nullptr;
  QLabel* chartTitle_ = nullptr;
  QLabel* userCaption_ = nullptr;
  QLabel* computerCaption_ = nullptr;
  QLabel* indexCaption_ = nullptr;
  QLabel* indexValue_ = nullptr;
  QLabel* compare_ = nullptr;
  QLabel* notice_ = nullptr;
  QLabel* withdraw_ = nullptr;
  QFrame* panel_ = nullptr;
  QLabel* question_ = nullptr;
  QLabel* yes_ = nullptr;
  QLabel* consentBefore_ = nullptr;
  QLabel* privacy_ = nullptr;
  QLabel* consentAfter_ = nullptr;
  QLabel* close_ = nullptr;
  QWidget* corner_ = nullptr;
  QWidget* focus_ = nullptr;
  QTimer* timer1_ = nullptr;  // Timer1: sends the rank request (requestTimer())
  QTimer* timer2_ = nullptr;  // Timer2: reopens the panel in rank mode (switchTimer())
};

// Draws both bars of the chart for the index onto the dialog's picture
// (rows from the base row 240 upwards, one colour a row) and rounds their
// upper corners with the picture's own pixels.
void drawChart(QImage& canvas, const ActivityIndex& index);

// Composes the dialog's picture: the background (641 x 292 logical pixels,
// at the scale of its device pixel ratio), the separator and base lines, the
// chart and the lightened frame. Positions are logical pixels; at scale 2
// each is a block of 2 x 2 device pixels, and the frame's colours come from
// `at1x`, the 1x background.
QImage composeResultCanvas(QImage background, const ActivityIndex& index, const QImage& at1x = QImage());

// The record box with `text`: the platform's message box with "OK", in the
// dialogs' look (the confirmation panel's brown with a single border, the
// message's font and colour, the dialogs' information sign and button).
std::unique_ptr<QMessageBox> makeRecordBox(const QString& text, QWidget* parent);

}  // namespace quarn
