#include "game/dialog_flow.h"
#include "game/game_state.h"

#include <algorithm>

#include "game/game_reset.h"
#include "game/result_logic.h"
#include "game/texts.h"

namespace quarn {

std::string resultHeading(const std::string& heading, bool guestRound, bool english, int* headingY) {
  if (headingY) *headingY = guestRound ? 18 : 21;
  if (!guestRound) return heading;
  return heading + "\n" + std::string(texts::kNotCountedLine.in(english));
}

Answer yesNoKeyAnswer(Key key, bool english) {
  switch (key) {
    case Key::Enter: return Answer::Yes;
    case Key::Y: return english ? Answer::Yes : Answer::None;
    case Key::J: return english ? Answer::None : Answer::Yes;
    case Key::N:
    case Key::Escape: return Answer::No;
    default: return Answer::None;
  }
}

namespace {
// What the game takes from the yes/no dialog: yes, or else no.
Answer yesOrNo(Answer a) { return a == Answer::Yes ? Answer::Yes : Answer::No; }
}  // namespace

bool messageKeyCloses(Key key) { return key == Key::Enter || key == Key::Escape; }

DialogFlow::DialogFlow(DialogWindows& windows, StatusView& view, TimeSource& time, SettingsStore& settings,
                       SoundPort& sound, ProgramPort& program, GameObserver* observer)
    : windows_(windows),
      view_(view),
      time_(time),
      settings_(settings),
      sound_(sound),
      program_(program),
      observer_(observer) {}

void DialogFlow::opened(const std::string& kind, const std::string& text) {
  if (observer_) observer_->dialogOpened(kind, text);
}

// ---- The game's questions -------------------------------------------------------------

Answer DialogFlow::askYesNo(const std::string& question) {
  opened("yesno", question);
  return yesOrNo(windows_.yesNo(question));
}

void DialogFlow::showMessage(const std::string& text) {
  opened("message", text);
  windows_.message(text);
}

void DialogFlow::askYesNoThen(const std::string& question, std::function<void(Answer)> answered) {
  opened("yesno", question);
  windows_.yesNoThen(question, [answered = std::move(answered)](Answer a) { answered(yesOrNo(a)); });
}

void DialogFlow::showMessageThen(const std::string& text, std::function<void()> closed) {
  opened("message", text);
  windows_.messageThen(text, std::move(closed));
}

// ---- The overlay and the dialogs it leads to ---------------------------------------------

void DialogFlow::showEndOverlay(OverlayTarget overlayNext) { showEndOverlayThen(overlayNext, [] {}); }

// Each window is a step: the flow goes on when the window answers, at once
// or later from the event loop.
void DialogFlow::showEndOverlayThen(OverlayTarget overlayNext, std::function<void()> closed) {
  game_->globals.OverlayNext = overlayNext;
  auto lift = [this, closed = std::move(closed)] {
    windows_.undim();
    closed();
  };
  windows_.dimThen([this, overlayNext, lift = std::move(lift)] {
    if (overlayNext == OverlayTarget::StartDialog) {
      waitBuildingStart(kStartDialogWaitMs);
      view_.inactiveSyms();
      startDialog(lift);
    } else if (overlayNext == OverlayTarget::ResultDialog) {
      time_.wait(kResultDialogWaitMs);
      resultThenStart(lift);
    } else {
      lift();
    }
  });
}

// The result dialog; after its "Continue" the start dialog, or after a change
// of screen the program restarts through the start dialog's close action.
void DialogFlow::resultThenStart(std::function<void()> then) {
  if (windows_.programEnded()) return then();
  const ProgramValues& g = game_->globals;
  int y = 0;
  const std::string heading = resultHeading(heading_, g.GuestRound == 1, g.english(), &y);
  opened("result", heading);
  windows_.resultThen(heading, y, [this, then = std::move(then)] {
    view_.refresh();
    if (windows_.screenChanged()) {
      windows_.prepareRestart();
      StartChoices choices = loadChoices();
      closeStart(choices);
      return then();
    }
    waitBuildingStart(kContinueWaitMs);  // after "Continue", before the start dialog
    view_.inactiveSyms();
    if (windows_.programEnded()) return then();
    startDialog(then);
  });
}

// The pause before the start dialog, with the dialog built inside it: the
// pause ends when it would have, and the dialog shows then.
void DialogFlow::waitBuildingStart(int ms) {
  const std::int64_t from = time_.monotonicMs();
  windows_.prepareStart();
  const std::int64_t spent = time_.monotonicMs() - from;
  time_.wait(static_cast<int>(std::max<std::int64_t>(0, ms - spent)));
}

void DialogFlow::startDialog(std::function<void()> then) {
  opened("start", "");
  windows_.startThen(std::move(then));
}

// ---- The start dialog's actions --------------------------------------------------------------

StartChoices DialogFlow::loadChoices() {
  return StartChoices(settings_, game_->globals.english(), sound_.playerAvailable(),
                      game_->globals.GuestRound);
}

void DialogFlow::startGame(bool guestTicked, std::function<void()> started) {
  game_->Start(MouseButton::Left, guestTicked, std::move(started));
}

int DialogFlow::designStep(StartChoices& choices) {
  GameState& s = game_->s_;
  ResetVars(s);
  const int design = choices.stepDesign();
  s.rules.clearBoard();
  SetQuitEarly(s);
  return design;
}

void DialogFlow::closeStart(StartChoices& choices) {
  choices.close();
  program_.ExitProgram();
}

}  // namespace quarn
