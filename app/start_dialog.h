// The start dialog: the program's home between games. From it the player
// starts a game, chooses colour, level, design, sound, guest play and the
// 50-move limit, opens the manual and the web pages, or closes the program.
// What the choices write is StartChoices (game/start_choices.h), what start,
// design step and close do is the between-games flow's (game/dialog_flow.h);
// this is the dialog around them, inside the main window.
#pragma once

#include <QImage>
#include <QTimer>
#include <memory>

#include "app/dialog_host.h"
#include "app/dialog_panel.h"
#include "app/dialog_style.h"
#include "game/start_choices.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace quarn {

class StartDialog : public DialogPanel {
  Q_OBJECT
 public:
  // How the dialog was left: a game started from it, or the close sign or
  // Esc ran the exit routine.
  enum class Answer { GameStarted, ProgramClosed };
  Q_ENUM(Answer)

  inline static constexpr int kWidth = 222;
  inline static constexpr int kHeight = 292;
  inline static constexpr int kFullPassDelayMs = 1750;  // Timer1: the full rendering pass after design steps
  inline static constexpr int kWarmUpDelayMs = 100;     // Timer2: the sound player's warm-up

  // Loads the texts and choices; placed 12 pixels above the centre of the
  // main window.
  explicit StartDialog(DialogHost& host);
  ~StartDialog() override;

  // Shows the dialog modally; returns once it has answered.
  void showModal() { runModal(&StartDialog::answered); }

  StartChoices& choices() { return choices_; }
  const QImage& background() const { return background_; }

  // The actions, as the controls and keys run them.
  void startLinkPressed(Qt::MouseButton button);  // "Spiel starten", Enter
  void designStep();                              // "Design ändern"
  void closeAction();                             // the close sign, Esc
  void openManual();                              // the help sign, F1
  bool fullPassPending() const { return timer1_.isActive(); }

  // The controls, for the program's tests.
  LinkLabel* helpLink() const { return help_; }
  LinkLabel* closeLink() const { return close_; }
  QWidget* logoArea() const { return logo_; }
  LinkLabel* startLink() const { return start_; }
  LinkLabel* designLink() const { return design_; }
  LinkLabel* soundLink() const { return sound_; }
  QComboBox* colourList() const { return colourList_; }
  QComboBox* levelList() const { return levelList_; }
  QCheckBox* guestBox() const { return guestBox_; }
  LinkLabel* guestLabel() const { return guestLabel_; }
  QCheckBox* limitBox() const { return limitBox_; }
  LinkLabel* limitLabel() const { return limitLabel_; }
  LinkLabel* versionLink() const { return version_; }
  QWidget* focusTarget() const { return focusTarget_; }

 signals:
  // The dialog has closed: after the game's first turn, or after the exit routine.
  void answered(StartDialog::Answer answer);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The controls, by area of the dialog.
  void build();
  void buildHeader();
  void buildLinks();
  void buildChoices();
  void buildFooter();
  QString text(const TextPair& pair) const;  // in the edition's language
  void fullPass();  // Timer1: the main window's full rendering pass
  void warmUp();    // Timer2: clears the pending sound and warms the sound player up
  void withBusyPointer(const std::function<void()>& work);
  void gameStarted();  // the started game's first turn is over: the dialog closes

  DialogHost& host_;
  StartChoices choices_;
  QImage background_;
  QTimer timer1_;  // Timer1: the full rendering pass, once design steps pause
  QTimer timer2_;  // Timer2: the sound player's warm-up after opening
  LinkLabel* help_ = nullptr;
  LinkLabel* close_ = nullptr;
  QWidget* logo_ = nullptr;
  LinkLabel* start_ = nullptr;
  LinkLabel* design_ = nullptr;
  LinkLabel* sound_ = nullptr;
  QComboBox* colourList_ = nullptr;
  QComboBox* levelList_ = nullptr;
  QCheckBox* guestBox_ = nullptr;
  LinkLabel* guestLabel_ = nullptr;
  QCheckBox* limitBox_ = nullptr;
  LinkLabel* limitLabel_ = nullptr;
  LinkLabel* version_ = nullptr;
  QWidget* focusTarget_ = nullptr;
};

// Shows a start dialog modally; returns when a game has started from it or
// the program's exit routine has returned.
void showStartDialog(StartDialog& dialog);

// The open start dialog, or null.
StartDialog* openStartDialog();

}  // namespace quarn
