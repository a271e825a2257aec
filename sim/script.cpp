// The `script` mode: the program starts as start-up does, with the start
// dialog open, and one command a line drives it. A modal window reads and
// runs further lines until a command closes it, so questions, messages and
// the chain overlay - result dialog - start dialog are answered in place.
#include "sim/script.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <sstream>

#include "ai/levels.h"
#include "game/geometry.h"
#include "game/result_logic.h"
#include "game/texts.h"
#include "game/start_choices.h"

namespace quarn::sim {

namespace {

// Feeds script lines to the game and plays the part of the user in its dialogs. run reads commands
// with next and gives them to topLevel, which sends mouse, key and time events to the game. When
// the game opens a modal window it calls back into this class, and modal then reads on from the
// same stream, inside the call that is still running, until inModal returns a nonzero answer. The
// nested loops share the stream and the line count, while start_ and result_ hold the state of the
// open dialogs. The end of the script or program arrives as an exception.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

const char* modalName(ScriptRunner::Modal m) {
  switch (m) {
    case ScriptRunner::Modal::YesNo: return "yes/no";
    case ScriptRunner::Modal::Message: return "message";
    case ScriptRunner::Modal::Result: return "result";
    case ScriptRunner::Modal::Start: return "start";
    case ScriptRunner::Modal::None: break;
  }
  return "no";
}

}  // namespace

// Being a UsageError, it reaches the command line's error message with the script line in front.
ScriptError::ScriptError(int line, const std::string& message)
    : UsageError("line " + std::to_string(line) + ": " + message) {}

// The runner must be registered before startUp, which can already ask for the start dialog. The
// harness is held by reference and has to outlive the runner.
ScriptRunner::ScriptRunner(Harness& h, std::istream& in) : h_(h), in_(in) { h_.dialogs().setDriver(this); }

// Takes the driver pointer back so that the harness does not keep one to a destroyed runner.
ScriptRunner::~ScriptRunner() { h_.dialogs().setDriver(nullptr); }

void ScriptRunner::run() {
  try {
    // Lines at the head of the script may be used up in here, by the dialogs that open during
    // start-up.
    h_.startUp();
    Command c;
    while (next(c)) {
      topLevel(c);
      // When the command opened a dialog, this print comes after those of the dialog's own lines.
      // It is skipped when the command ends the run by an exception.
      h_.printBoard();
    }
  } catch (const ProgramEnded&) {
  } catch (const RunEnded&) {
  }
}

bool ScriptRunner::next(Command& c) {
  std::string text;
  while (std::getline(in_, text)) {
    // Blank and comment lines count as well, so errors name the line as an editor shows it.
    ++line_;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // A '#' starts a comment only at the first word; later in a line it is part of an argument.
    if (w.empty() || w[0][0] == '#') continue;
    c = parse(w);
    return true;
  }
  return false;
}

// The whole word has to be the number: in "12a" stoi uses two of three characters, which is
// refused, and a word it throws on counts as none used.
int ScriptRunner::number(const std::string& word, int lo, int hi, const char* what) const {
  int v = 0;
  std::size_t used = 0;
  try {
    v = std::stoi(word, &used);
  } catch (...) {
    used = 0;
  }
  if (used != word.size() || word.empty() || v < lo || v > hi)
    throw ScriptError(line_, std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi) + ", not '" + word + "'");
  return v;
}

// "-" stands for a drop off the board, which dragStock and dragPiece turn into a position of their
// own.
int ScriptRunner::pointOrNone(const std::string& word) const {
  return word == "-" ? kNone : number(word, 0, 23, "a point");
}

// Checks the form of a command, not whether it fits the moment; that is left to topLevel and
// inModal. What a, b, key and word mean depends on the name.
ScriptRunner::Command ScriptRunner::parse(const std::vector<std::string>& w) const {
  Command c;
  c.name = w[0];
  // Counts the words after the name. The subtraction cannot wrap, because next skips lines without
  // words.
  const auto args = [&](std::size_t lo, std::size_t hi) {
    if (w.size() - 1 < lo || w.size() - 1 > hi)
      throw ScriptError(line_, "'" + c.name + "' takes " +
                                   (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                                   " argument" + (hi == 1 ? "" : "s"));
  };
  if (c.name == "start") {
    args(0, 1);
    if (w.size() == 2 && w[1] != "guest") throw ScriptError(line_, "'start' takes only the word 'guest'");
    // 1 asks for a guest game, 0 leaves it to the tick box in the dialog.
    c.a = w.size() == 2 ? 1 : 0;
  } else if (c.name == "click") {
    args(1, 1);
    c.a = number(w[1], 0, 23, "a point");
  } else if (c.name == "drag-stock") {
    args(2, 2);
    c.a = number(w[1], 0, 8, "a stock handle");
    c.b = pointOrNone(w[2]);
  } else if (c.name == "drag") {
    args(2, 2);
    c.a = number(w[1], 0, 23, "a point");
    c.b = pointOrNone(w[2]);
  } else if (c.name == "key") {
    args(1, 1);
    static const std::pair<const char*, Key> keys[] = {
        {"escape", Key::Escape}, {"enter", Key::Enter}, {"f1", Key::F1}, {"end", Key::End}, {"alt", Key::Alt},
        {"f4", Key::F4},         {"y", Key::Y},         {"n", Key::N},   {"j", Key::J}};
    // Case is ignored, so the "key Escape" that selfplay writes in a transcript is understood
    // here.
    const std::string k = lower(w[1]);
    bool found = false;
    for (const auto& [name, key] : keys)
      if (k == name) {
        c.key = key;
        found = true;
      }
    if (!found) throw ScriptError(line_, "unknown key '" + w[1] + "'");
  } else if (c.name == "answer") {
    args(1, 1);
    c.word = lower(w[1]);
    if (c.word != "yes" && c.word != "no" && c.word != "ok" && c.word != "continue" && c.word != "close")
      throw ScriptError(line_, "unknown answer '" + w[1] + "'");
  } else if (c.name == "choose") {
    // This first check makes sure that w[1] exists; each choice then narrows the count, so "choose
    // sound" takes no further word and "choose level" needs one.
    args(1, 2);
    c.word = lower(w[1]);
    if (c.word == "colour") {
      args(2, 2);
      const std::string v = lower(w[2]);
      // The numbers are cast to ColourChoice in choose, so they must match the order of that type;
      // -1 marks an unknown word.
      c.a = v == "winner" ? 0 : v == "black" ? 1 : v == "white" ? 2 : -1;
      if (c.a < 0) throw ScriptError(line_, "'choose colour' takes winner, black or white, not '" + w[2] + "'");
    } else if (c.word == "level") {
      args(2, 2);
      // Levels count from 1 in a script, while choose passes them on from 0.
      c.a = number(w[2], 1, static_cast<int>(ai::kLevels.size()), "a level");
    } else if (c.word == "design" || c.word == "sound" || c.word == "limit" || c.word == "guest") {
      args(1, 1);
    } else {
      throw ScriptError(line_, "unknown choice '" + w[1] + "'");
    }
  } else if (c.name == "result") {
    args(1, 1);
    c.word = lower(w[1]);
    static const char* const words[] = {"compare", "withdraw", "yes", "close-panel", "privacy", "corner", "continue"};
    if (std::find(std::begin(words), std::end(words), c.word) == std::end(words))
      throw ScriptError(line_, "unknown result command '" + w[1] + "'");
  } else if (c.name == "wait") {
    args(1, 1);
    // The wait is in milliseconds and at most one day, 86400000, which still fits an int.
    c.a = number(w[1], 0, 24 * 3600 * 1000, "a wait");
  } else {
    throw ScriptError(line_, "unknown command '" + c.name + "'");
  }
  return c;
}

// ---- Commands on the game window ------------------------------------------------------

void ScriptRunner::topLevel(const Command& c) {
  // A call into the game below may not return until later script lines have closed the dialog it
  // opened.
  GameController& game = h_.game();
  if (c.name == "wait") {
    h_.time().advance(c.a);
  } else if (c.name == "click") {
    game.ImageMouseDown(c.a, MouseButton::Left);
  } else if (c.name == "drag-stock") {
    dragStock(c.a, c.b);
  } else if (c.name == "drag") {
    dragPiece(c.a, c.b);
  } else if (c.name == "key") {
    game.KeyDown(c.key);
    // Alt gets no release, so with "key alt" and then "key f4" the second key arrives with no
    // release of Alt sent in between.
    if (c.key != Key::Alt) game.KeyUp(c.key);
  } else {
    // Commands for dialogs, such as answer or choose, end up here when no window is open to take
    // them.
    throw ScriptError(line_, "'" + c.name + "' needs an open dialog");
  }
}

// A press on stock handle k, a move to the middle of the target cell (or off
// the board) and the release there.
void ScriptRunner::dragStock(int k, int to) {
  GameController& game = h_.game();
  const int handleX = kLeftColumnLeft + kStockHandleLeft;
  const int handleY = kColumnTop + stockHandleTop(k);
  // The target is worked out in window coordinates first; off the board means 80 to the right of
  // the handle at the same height.
  const int wx = to == kNone ? handleX + 80 : kBoardBoxLeft + kPointCells[to].x + kGripOffset;
  const int wy = to == kNone ? handleY : kBoardBoxTop + kPointCells[to].y + kGripOffset;
  game.StockMouseDown(k, MouseButton::Left);
  // The move is given relative to the handle, so its position is subtracted: a drop off the board
  // is sent as (80, 0).
  game.StockMouseMove(k, wx - handleX, wy - handleY, true);
  game.StockMouseUp(k, MouseButton::Left);
}

// A press on the piece, a move that brings the floating piece over the
// target cell (or off the board), one tick of the drop-target tracking, and
// the release.
void ScriptRunner::dragPiece(int from, int to) {
  GameController& game = h_.game();
  const PointCell& a = kPointCells[from];
  // The move is relative to the pressed piece, so only the distance between the two cells counts,
  // plus the grip offset.
  const int x = to == kNone ? -1000 : kPointCells[to].x - a.x + kGripOffset;
  const int y = to == kNone ? 0 : kPointCells[to].y - a.y + kGripOffset;
  game.ImageMouseDown(from, MouseButton::Left);
  game.ImageMouseMove(from, x, y, true);
  // The tick has to fall between the move and the release, since the drop target is followed by
  // the timer and not by the move itself. The length comes from the timer's own specification.
  h_.time().advance(timerSpec(TimerId::Timer13).intervalMs);
  game.ImageMouseUp(from, MouseButton::Left);
}

// ---- Modal windows ------------------------------------------------------------------------

namespace {
// A modal window's answer inside the runner is a number, 0 while it is open;
// the yes/no dialog's two answers are 1 and 2.
int yesNoCode(Answer a) { return a == Answer::Yes ? 1 : a == Answer::No ? 2 : 0; }
}  // namespace

// Returns the code of the command that closed the window; the board is printed after that command
// too.
int ScriptRunner::modal(Modal kind) {
  Command c;
  while (next(c)) {
    const int answer = inModal(c, kind);
    h_.printBoard();
    if (answer != 0) return answer;
  }
  // With the script used up there is no answer to give the waiting game code, so the exception
  // unwinds through it to run, which takes it as a normal end.
  throw RunEnded{};
}

// Returns 0 to keep the window open. A command that does not fit the window throws instead of
// being skipped.
int ScriptRunner::inModal(const Command& c, Modal kind) {
  if (c.name == "wait") {
    h_.time().advance(c.a);
    return 0;
  }
  const bool english = h_.english();
  if (c.name == "key") {
    switch (kind) {
      case Modal::YesNo:
        // A key that gives neither Yes nor No becomes 0, and the question stays open.
        return yesNoCode(yesNoKeyAnswer(c.key, english));
      case Modal::Message:
        return messageKeyCloses(c.key) ? 1 : 0;
      case Modal::Result: {
        using A = ResultLogic::Action;
        const auto name = c.key == Key::Enter    ? ResultLogic::KeyName::Enter
                          : c.key == Key::Escape ? ResultLogic::KeyName::Escape
                          : c.key == Key::F1     ? ResultLogic::KeyName::F1
                                                 : ResultLogic::KeyName::Other;
        const A a = result_->key(name, true);
        // Opening the manual leaves the dialog open; of the key actions only Continue closes it.
        if (a == A::OpenManual)
          h_.desktop().open(h_.game().globals.AppFolder + std::string(texts::kManual.in(english)));
        return a == A::Continue ? 1 : 0;
      }
      case Modal::Start:
        if (c.key == Key::Enter) {
          // Enter follows the tick box alone, unlike the start command, which can ask for a guest
          // game itself.
          h_.startGame(start_->guestTicked());
          return 1;
        }
        if (c.key == Key::Escape) h_.flow().closeStart(*start_);
        return 0;
      case Modal::None:
        break;
    }
    return 0;
  }
  if (c.name == "answer") {
    // The code goes through yesNoCode in both directions, so yesNo can translate it back.
    if (kind == Modal::YesNo && c.word == "yes") return yesNoCode(Answer::Yes);
    if (kind == Modal::YesNo && c.word == "no") return yesNoCode(Answer::No);
    if (kind == Modal::Message && c.word == "ok") return 1;
    if (kind == Modal::Result && c.word == "continue") return 1;
    if (kind == Modal::Start && c.word == "close") h_.flow().closeStart(*start_);
    throw ScriptError(line_, "'answer " + c.word + "' does not fit the open " + modalName(kind) + " dialog");
  }
  if (c.name == "start") {
    if (kind != Modal::Start) throw ScriptError(line_, "'start' needs the start dialog, but the " +
                                                           std::string(modalName(kind)) + " dialog is open");
    // Either the word or the tick box is enough; a plain "start" does not undo a ticked guest box.
    h_.startGame(c.a == 1 || start_->guestTicked());
    return 1;
  }
  if (c.name == "result") {
    if (kind != Modal::Result) throw ScriptError(line_, "'result' needs the result dialog, but the " +
                                                            std::string(modalName(kind)) + " dialog is open");
    return resultCommand(c);
  }
  if (c.name == "choose") {
    if (kind != Modal::Start) throw ScriptError(line_, "'choose' needs the start dialog, but the " +
                                                            std::string(modalName(kind)) + " dialog is open");
    choose(c);
    // A choice keeps the dialog open, so several can come before the start.
    return 0;
  }
  throw ScriptError(line_, "'" + c.name + "' while the " + std::string(modalName(kind)) + " dialog is open");
}

Answer ScriptRunner::yesNo(const std::string&) {
  return modal(Modal::YesNo) == yesNoCode(Answer::Yes) ? Answer::Yes : Answer::No;
}
void ScriptRunner::message(const std::string&) { modal(Modal::Message); }
// result_ exists for as long as the dialog is open; inModal and resultCommand use it without a
// null check.
void ScriptRunner::resultDialog() {
  // The dialog loads the counters each time it is shown.
  result_ = std::make_unique<ResultLogic>(h_.settings(), h_.random(), h_.english());
  result_->load();
  modal(Modal::Result);
  result_.reset();
}

// A command in the result dialog, through the dialog's own logic. The panel
// switch (500 ms) and the request (250 ms) let their virtual time pass at once.
int ScriptRunner::resultCommand(const Command& c) {
  using A = ResultLogic::Action;
  ResultLogic& r = *result_;
  // privacy sets no action, so it falls through to the default below and the dialog stays open.
  A a = A::Ignored;
  if (c.word == "compare") {
    a = r.compare();
  } else if (c.word == "withdraw") {
    a = r.withdraw();
  } else if (c.word == "yes") {
    a = r.yes();
  } else if (c.word == "close-panel") {
    a = r.closePanel();
  } else if (c.word == "privacy") {
    // With the panel closed the command does nothing and is not an error.
    if (r.panelOpen()) h_.desktop().open(r.privacy().text());
  } else if (c.word == "corner") {
    a = r.cornerClick();
  } else if (c.word == "continue") {
    a = r.continueLink();
  }
  switch (a) {
    case A::SwitchPanelLater:
      // The dialog's timers are not run by the clock here: the time is moved on first, then the
      // dialog is told that its timer fired.
      h_.time().advance(kSwitchTimerMs);
      r.switchTimerFired();
      break;
    case A::StartRequest: {
      // The clock moves before it is read, so the request carries the time at which its timer
      // fires.
      h_.time().advance(kRequestTimerMs);
      // The driver's calendar day is 01.01.2000; the time of day is the virtual clock's.
      const int now = static_cast<int>(h_.time().secondsSinceMidnight()) % 86400;
      // The remainder by 86400 keeps the time within a day: 90061 seconds become 3661, which is
      // 01:01:01.
      const LocalDateTime when{2000, 1, 1, now / 3600, now / 60 % 60, now % 60};
      h_.desktop().open(r.requestTimerFired(when).text());
      break;
    }
    case A::ShowRecord:
      h_.output().dialog("message", r.record());
      break;
    case A::Continue:
      return 1;
    default:
      break;
  }
  return 0;
}
void ScriptRunner::startDialog() {
  // The dialog loads its choices each time it is shown.
  std::unique_ptr<StartChoices> outer = std::move(start_);
  start_ = std::make_unique<StartChoices>(h_.flow().loadChoices());
  modal(Modal::Start);
  // Should a second start dialog open before the first has returned, the first gets its own
  // choices back; otherwise this leaves start_ null again.
  start_ = std::move(outer);
}

// A choice in the start dialog, written as the dialog writes it; a design
// step is the start dialog's own action.
void ScriptRunner::choose(const Command& c) {
  StartChoices& choices = *start_;
  if (c.word == "colour") {
    // parse has limited the number to 0, 1 or 2, so the cast gets no other value.
    choices.chooseColour(static_cast<ColourChoice>(c.a));
  } else if (c.word == "level") {
    choices.chooseLevel(c.a - 1);
  } else if (c.word == "sound") {
    choices.clickSound();
  } else if (c.word == "limit") {
    choices.toggleLimit();
  } else if (c.word == "guest") {
    choices.toggleGuest();
  } else if (c.word == "design") {
    h_.flow().designStep(choices);
  }
}

}  // namespace quarn::sim
