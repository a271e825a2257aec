// The dimming overlay: a layer over the main window's content, painted in the
// title bar's colour at half opacity, laid over the board whenever the
// program leaves it for the start dialog or the result dialog. While it is up
// the main window takes no input (keys, clicks, the close sign, the title
// bar, the window system's close). Its Timer1 opens the dialog that follows
// and the overlay closes when that dialog has closed.
#pragma once

#include <QColor>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "game/game_controller.h"
#include "game/ports.h"

namespace quarn {

// What the overlay needs of the program: the main window it lies over, its
// colour, the pointer, the clock, the game's program-wide values and the
// dialog that follows it. The dialogs' host (app/dialog_host.h) is one.
class OverlayHost {
 public:
  virtual ~OverlayHost() = default;
  // The main window: parent of the overlay layer and the window that takes no
  // input while the overlay is up.
  virtual QWidget* mainWindow() = 0;
  // The game: the program-wide values in globals (LanguageEnglish,
  // OverlayNext, GuestRound).
  virtual GameController& game() = 0;
  // The clock; wait(ms) is a pause that takes no input (the overlay's 0.15 s
  // and 0.7 s).
  virtual TimeSource& time() = 0;
  // The overlay colour: the title bar pixel (450, 15) after renderGUI.
  virtual QColor overlayColour() = 0;
  // Dims the title and status texts (before a dialog of the program's flow).
  virtual void inactiveSyms() = 0;
  // The pointer over the main window (the overlay restores the normal one).
  virtual void setPointer(Pointer pointer) = 0;
  // Shows the result dialog modally with this heading (one or two lines) put
  // at y headingY; returns when it has closed.
  virtual void showResultDialog(const QString& heading, int headingY) = 0;
  // Shows the start dialog modally; returns when it has closed.
  virtual void runStartDialog() = 0;
  // Hides the open start dialog, if one is open (a game has started from it).
  virtual void hideStartDialog() = 0;
};

}  // namespace quarn

namespace quarn::ui {

class Overlay : public QWidget {
 public:
  inline static constexpr int kTimer1Ms = 100;  // Timer1: the pause before the layer dims
  inline static constexpr int kStartDialogWaitMs = 150;
  inline static constexpr int kResultDialogWaitMs = 700;

  // resultHeading: the result dialog's heading (OverlayNext 7).
  Overlay(OverlayHost& host, int overlayNext, const QString& resultHeading);
  ~Overlay() override;

  // initForm: the content area of the main window, between the title bar
  // container (41) and the status bar (29).
  void initForm();
  // Shows the overlay modally; returns when it has closed, that is after the
  // dialog it opened has closed.
  void exec();
  // Hides the layer (a game has started from the dialog it opened).
  void dismiss();
  // Hides the start dialog this overlay's chain opened, if it is open.
  void hideStartDialog();

  // The opacity of the layer, 0 (invisible, before Timer1) or 128.
  int alpha() const { return alpha_; }
  // The colour the last rendering pass set, so a design step under the layer recolours it.
  QColor colour() const { return host_.overlayColour(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Timer1Tick();  // dims the layer and opens the dialog that follows
  bool isMainWindowInput(QObject* watched, QEvent* event) const;

  OverlayHost& host_;
  int overlayNext_;
  QString heading_;
  int alpha_ = 0;
  QTimer timer1_;  // Timer1: dims, then opens the next dialog
  QEventLoop loop_;
  Overlay* outer_ = nullptr;
};

// SetTransparent's opacity: (100 - percent) * 2.55 rounded to a byte.
int transparencyAlpha(int percent);

// The result dialog's heading with the guest line in a guest round, and the
// heading's y (18 for two lines, 21 for one).
QString resultHeadingFor(const QString& heading, bool guestRound, bool english, int* headingY);

// The callers' sequence: OverlayNext, the overlay colour, initForm, the
// overlay modal. Returns when the overlay has closed.
void showOverlay(OverlayHost& host, int overlayNext, const QString& resultHeading = {});

// The main window's Timer2 tick after start-up: the first overlay, which
// opens the start dialog.
void firstOverlay(OverlayHost& host);

// The overlay shown at the moment, or null.
Overlay* currentOverlay();

// Hides the open start dialog and the overlay when a game starts from the
// start dialog (the window view's enterGame hook).
void hideDialogLayers();

}  // namespace quarn::ui
