// The between-games flow: the dimming overlay with its pauses, the result
// dialog with the guest line, the start dialog after it, the restart after a
// change of screen, the start dialog's actions and the dialogs' keys. The
// game window and the headless driver both run it; each shows the windows
// its own way through DialogWindows.
#pragma once

#include <functional>
#include <string>

#include "game/game_controller.h"
#include "game/ports.h"
#include "game/start_choices.h"

namespace quarn {

// The windows of the flow, as the program shows them. Every call that shows a
// window is modal (it returns when the window has closed); each has a step
// version (the ...Then calls), which a window may answer later from its
// event loop. The flow uses the step versions; by default they make the
// modal call and answer at once.
class DialogWindows {
 public:
  virtual ~DialogWindows() = default;
  // Lays the overlay over the main window's content, still see-through; from
  // now on the main window takes no input. Returns after the overlay's own
  // timer (100 ms), having dimmed the content by half and restored the
  // normal pointer.
  virtual void dim() = 0;
  // The same as a step: `laid` follows when the content is dimmed (by
  // default dim() is made and `laid` called at once).
  virtual void dimThen(std::function<void()> laid) {
    dim();
    laid();
  }
  // Takes the overlay away again (the main window takes input again).
  virtual void undim() = 0;
  // The yes/no dialog: Answer::Yes or Answer::No (any other way of closing it is No).
  virtual Answer yesNo(const std::string& question) = 0;
  // The message dialog with its "Ok".
  virtual void message(const std::string& text) = 0;
  // The same two as steps: the call returns at once (or when the window is
  // modal, when it has closed) and `answered` follows the answer.
  virtual void yesNoThen(const std::string& question, std::function<void(Answer)> answered) {
    answered(yesNo(question));
  }
  virtual void messageThen(const std::string& text, std::function<void()> closed) {
    message(text);
    closed();
  }
  // The result dialog with this heading (one or two lines) at y headingY;
  // returns when "Continue" has closed it.
  virtual void result(const std::string& heading, int headingY) = 0;
  virtual void resultThen(const std::string& heading, int headingY, std::function<void()> closed) {
    result(heading, headingY);
    closed();
  }
  // The start dialog; returns when a game has started from it or the
  // program has ended. Its controls run the flow's start actions.
  virtual void start() = 0;
  // The same as a step: `closed` follows when the dialog has closed.
  virtual void startThen(std::function<void()> closed) {
    start();
    closed();
  }
  // The start dialog follows the pause the flow is about to make: a window
  // may build it now, hidden, and the pause is shortened by the time that
  // took, so start() only has to show it at the same moment. Building it
  // shows nothing and changes no setting.
  virtual void prepareStart() {}
  // The size of the screen changed while the game ran (the window only).
  virtual bool screenChanged() = 0;
  // The window's side of the restart after a change of screen: the stock
  // columns in their places, a rendering pass, the restart asked for.
  virtual void prepareRestart() = 0;
  // The program has ended (its exit routine has run): nothing opens any more.
  virtual bool programEnded() = 0;
};

// The heading of the result dialog: in a guest round the line that it is not
// counted follows; headingY is 18 for two lines, 21 for one.
std::string resultHeading(const std::string& heading, bool guestRound, bool english, int* headingY);

// Keys in the yes/no dialog by edition: Yes ("Y" in English, "J" in German,
// Enter), No ("N", Esc), None for a key that answers nothing.
Answer yesNoKeyAnswer(Key key, bool english);
// Keys that close the message dialog: Enter and Esc.
bool messageKeyCloses(Key key);

class DialogFlow : public DialogPort {
 public:
  inline static constexpr int kOverlayTimerMs = 100;     // the overlay's Timer1
  inline static constexpr int kStartDialogWaitMs = 150;  // before the start dialog
  inline static constexpr int kResultDialogWaitMs = 700; // before the result dialog

  DialogFlow(DialogWindows& windows, StatusView& view, TimeSource& time, SettingsStore& settings, SoundPort& sound,
             ProgramPort& program, GameObserver* observer = nullptr);
  // The game the flow runs between (made after the flow, as the flow is its dialog port).
  void setGame(GameController& game) { game_ = &game; }

  // ---- DialogPort: what the game asks for -------------------------------------------
  Answer askYesNo(const std::string& question) override;
  void showMessage(const std::string& text) override;
  void askYesNoThen(const std::string& question, std::function<void(Answer)> answered) override;
  void showMessageThen(const std::string& text, std::function<void()> closed) override;
  void setResultHeading(const std::string& text) override { heading_ = text; }
  // The overlay: dims, then opens the result dialog (7) or the start dialog (2).
  // Made as a step: with windows that answer later, this returns before the overlay is gone.
  void showEndOverlay(OverlayTarget overlayNext) override;
  void showEndOverlayThen(OverlayTarget overlayNext, std::function<void()> closed) override;

  // The first overlay after start-up, which opens the start dialog; `closed`
  // follows when the overlay has been taken away.
  void firstOverlay(std::function<void()> closed = [] {}) {
    showEndOverlayThen(OverlayTarget::StartDialog, std::move(closed));
  }

  // ---- The start dialog's actions ------------------------------------------------------
  // Choices as the start dialog loads them (each time it opens).
  StartChoices loadChoices();
  // "Start Game": the game starts; `started` follows when its first turn is
  // done (at once when nothing in it waits).
  void startGame(bool guestTicked, std::function<void()> started = {});
  // "Change design": the game's variables reset, the next design chosen, the
  // board emptied (the new design shows no pieces) and the next rendering
  // pass told to stop after the board. Returns the new design.
  int designStep(StartChoices& choices);
  // The close sign and Esc: the choices written back, then the exit routine.
  void closeStart(StartChoices& choices);

  const std::string& resultHeadingText() const { return heading_; }

 private:
  void resultThenStart(std::function<void()> then);
  void waitBuildingStart(int ms);
  void startDialog(std::function<void()> then);
  void opened(const std::string& kind, const std::string& text);

  DialogWindows& windows_;
  StatusView& view_;
  TimeSource& time_;
  SettingsStore& settings_;
  SoundPort& sound_;
  ProgramPort& program_;
  GameObserver* observer_;
  GameController* game_ = nullptr;
  std::string heading_;
};

}  // namespace quarn
