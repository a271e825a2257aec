// What the overlay, the start dialog and the yes/no and message dialogs need
// from the rest of the program. The program's wiring implements it on the
// main window, the game controller, the settings store, the clock, the sound
// port and the desktop; tests implement it with a fake.
//
// The wiring also uses, from the dialogs' side:
//   QtDialogs (app/qt_dialogs.h)         the game's DialogPort on this host;
//   ui::firstOverlay(host)               the main window's Timer2 tick after start-up;
//   ui::hideDialogLayers()               the window view's enterGame hook (a game starts);
//   showStartDialog(host)                the result dialog's "Continue";
//   startDialogCloseAction(host)         the result dialog's restart after a change of screen.
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "base/settings.h"
#include "game/game_controller.h"
#include "game/ports.h"
#include "ui/overlay.h"

class QWidget;

namespace quarn {

// Also from the overlay's host: mainWindow() (every dialog is centred on
// it), game() (Start(button, guest), state() with ResetVars and SetQuitEarly
// on a design step, globals with DialogAnswer and AppFolder too), time(),
// overlayColour(), inactiveSyms(), setPointer() and showResultDialog().
class DialogHost : public OverlayHost {
 public:
  // ---- The program ------------------------------------------------------------------
  // The settings store every choice is written to.
  virtual SettingsStore& settings() = 0;
  // Hands an absolute file path or an http(s) address to the desktop; nothing
  // is waited for, and nothing happens when no program takes it.
  virtual void open(const std::string& target) = 0;
  // The exit routine (writes the profile, clears the stamp, ends the program).
  // When it returns, the dialog that called it closes itself and its callers
  // unwind.
  virtual void exitProgram() = 0;

  // ---- Sound --------------------------------------------------------------------------
  // SoundPlayerAvailable: the sound player can run.
  virtual bool soundPlayerAvailable() = 0;
  // Starts the sound player once with nothing to play. The start dialog has
  // already deleted "Temporary" "Sound" and checked "Sound" and the player.
  virtual void warmUpSoundPlayer() = 0;

  // ---- The main window's drawing ------------------------------------------------------
  // A design step, in this order: clearSkipNextRender, showStockColumns
  // (both stock columns visible, 55 wide), designPreview (new background on
  // the canvas, renderGUI, inactiveSyms, canvas strips into the columns),
  // setDesignChanged (the next UpdateBoard empties the board), runRenderPass
  // (with QuitEarly set by the dialog it stops after the board),
  // setComputerLabelColour.
  virtual void clearSkipNextRender() = 0;
  virtual void showStockColumns() = 0;
  virtual void designPreview() = 0;
  virtual void setDesignChanged() = 0;
  // One rendering pass of the main window over the game's state (also the
  // full pass 1.75 s after the last design step, and before a game start
  // while that pass is still pending).
  virtual void runRenderPass() = 0;
  // The colour of the "Der Computer ist am Zug." label.
  virtual void setComputerLabelColour(const QColor& colour) = 0;

  // ---- The start dialog -----------------------------------------------------------------
  // The overlay's follow-up: showStartDialog and the open start dialog of
  // app/start_dialog.h on this host. (The result dialog, showResultDialog, is
  // the program's; its "Continue" leads on to showStartDialog.)
  void runStartDialog() override;
  void hideStartDialog() override;
};

}  // namespace quarn
