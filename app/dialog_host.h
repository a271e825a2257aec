// What the start dialog, the yes/no and message dialogs and the overlay need
// from the rest of the program. The program's wiring implements it on the
// main window, the game controller, the between-games flow, the settings
// store, the sound port and the desktop; tests implement it with a fake.
//
// The wiring also uses, from the dialogs' side:
//   QtDialogs (app/qt_dialogs.h)   the flow's windows on this host;
//   QtDialogs::hideLayers()        the window view's enterGame hook (a game starts).
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <string>

#include "base/settings.h"
#include "game/dialog_flow.h"
#include "game/game_controller.h"
#include "game/ports.h"

class QWidget;

namespace quarn {

class DialogHost {
 public:
  virtual ~DialogHost() = default;

  // ---- The program ------------------------------------------------------------------
  // The main window: parent of the overlay and of every dialog, which lie inside it.
  virtual QWidget* mainWindow() = 0;
  // The game: the program-wide values in globals (the edition, AppFolder).
  virtual GameController& game() = 0;
  // The between-games flow: the start dialog's actions.
  virtual DialogFlow& flow() = 0;
  // The settings store every choice is written to.
  virtual SettingsStore& settings() = 0;
  // Hands an absolute file path or an http(s) address to the desktop; nothing
  // is waited for, and nothing happens when no program takes it.
  virtual void open(const std::string& target) = 0;
  // The program has ended (its exit routine has run).
  virtual bool programEnded() = 0;
  // After an answer to the yes/no or message dialog (the window's trace
  // prints the board, as after any input).
  virtual void afterAnswer() {}

  // ---- The overlay ---------------------------------------------------------------------
  // The overlay colour: the title bar pixel (450, 15) after renderGUI.
  virtual QColor overlayColour() = 0;
  // The pointer over the main window (the overlay restores the normal one).
  virtual void setPointer(Pointer pointer) = 0;

  // ---- Sound --------------------------------------------------------------------------
  // SoundPlayerAvailable: the sound player can run.
  virtual bool soundPlayerAvailable() = 0;
  // Starts the sound player once with nothing to play. The start dialog has
  // already deleted "Temporary" "Sound" and checked "Sound" and the player.
  virtual void warmUpSoundPlayer() = 0;

  // ---- The main window's drawing ------------------------------------------------------
  // A design step, in this order: clearSkipNextRender, showStockColumns
  // (both stock columns visible, 55 wide), the flow's design step (the board
  // emptied, QuitEarly set), designPreview (new background on the canvas,
  // renderGUI, inactiveSyms, canvas strips into the columns), runRenderPass
  // (with QuitEarly it stops after the board), setComputerLabelColour.
  virtual void clearSkipNextRender() = 0;
  virtual void showStockColumns() = 0;
  virtual void designPreview() = 0;
  // One rendering pass of the main window over the game's state (also the
  // full pass 1.75 s after the last design step, and before a game start
  // while that pass is still pending).
  virtual void runRenderPass() = 0;
  // The colour of the "Der Computer ist am Zug." label.
  virtual void setComputerLabelColour(const QColor& colour) = 0;

  // ---- The result dialog and what follows it --------------------------------------------
  // Shows the result dialog modally with this heading (one or two lines) put
  // at y headingY; returns when "Continue" has closed it.
  virtual void showResultDialog(const QString& heading, int headingY) = 0;
  // The same as a step: `closed` follows when "Continue" has closed it (by
  // default the modal call is made and `closed` called at once).
  virtual void showResultDialogThen(const QString& heading, int headingY, std::function<void()> closed) {
    showResultDialog(heading, headingY);
    closed();
  }
  // ScreenChanged of the main window.
  virtual bool screenChanged() = 0;
  // After a change of screen size: stock columns 55 wide, rendering pass,
  // ScreenChanged cleared, RestartRequested set (the exit routine restarts).
  virtual void prepareRestart() = 0;
};

}  // namespace quarn
