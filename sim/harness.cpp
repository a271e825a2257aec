#include "sim/harness.h"

#include <ostream>

#include "sim/ini_settings.h"

namespace quarn::sim {

// ---- Output -----------------------------------------------------------------------

void Output::line(const std::string& text) {
  if (!os_) return;
  *os_ << text << '\n';
  last_ = text;
}

void Output::board(const BoardArray& board) {
  if (!os_ || betweenGames_) return;
  const std::string text = "board " + boardString(board);
  if (text != last_) line(text);
}

std::string boardString(const BoardArray& board) {
  std::string b;
  for (PointValue v : board) b += static_cast<char>('0' + v);
  return b;
}

std::string oneLine(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\r' || text[i] == '\n')
      out += "\\n";
    else
      out += text[i];
  }
  return out;
}

// ---- Recording ports -----------------------------------------------------------------

void RecordingSettings::write(std::string_view section, std::string_view key, std::string_view value) {
  if (out_.enabled()) out_.line("setting " + std::string(section) + "/" + std::string(key) + "=" + std::string(value));
  inner_.write(section, key, value);
}

void RecordingSettings::remove(std::string_view section, std::string_view key) {
  if (out_.enabled()) out_.line("setting " + std::string(section) + "/" + std::string(key) + " deleted");
  inner_.remove(section, key);
}

void RecordingView::setStatus(const std::string& text) {
  if (text == status_) return;
  status_ = text;
  if (out_.enabled()) out_.line("status " + text);
}

void RecordingSound::played(int kind, int number) {
  if (out_.enabled())
    out_.line("sound " + std::to_string(kind) + " " + (number > 0 ? std::to_string(number) : std::string("-")));
}

void RecordingScore::recordPlayerWin(bool guestRound) {
  ++player;
  out_.line("end player");
  out_.gameEnded();
  inner_.recordPlayerWin(guestRound);
}

void RecordingScore::ScoreComputerWin(bool guestRound) {
  ++computer;
  out_.line("end computer");
  out_.gameEnded();
  inner_.ScoreComputerWin(guestRound);
}

void RecordingScore::ScoreDraw(bool guestRound) {
  ++draws;
  out_.line("end draw");
  out_.gameEnded();
  inner_.ScoreDraw(guestRound);
}

void MoveRecorder::moved(const MoveRecord& m) {
  if (m.kind != MoveKind::Remove && m.kind != MoveKind::HumanRemove) ++moves;
  if (!out_.enabled()) return;
  const std::string a = std::to_string(m.from);
  const std::string b = std::to_string(m.to);
  switch (m.kind) {
    case MoveKind::Place: out_.line("place " + a); break;
    case MoveKind::Slide: out_.line("slide " + a + " " + b); break;
    case MoveKind::Jump: out_.line("jump " + a + " " + b); break;
    case MoveKind::Remove: out_.line("remove " + a); break;
    case MoveKind::HumanPlace: out_.line("human-place " + a); break;
    case MoveKind::HumanMove: out_.line("human-move " + a + " " + b); break;
    case MoveKind::HumanRemove: out_.line("human-remove " + a); break;
  }
}

void MoveRecorder::computerTurnEnded() { h_.printBoard(); }

// ---- Modal windows -----------------------------------------------------------------------

int SimDialogs::askYesNo(const std::string& question) {
  out_.line("dialog yesno " + oneLine(question));
  return driver_ ? driver_->yesNo(question) : 2;
}

void SimDialogs::showMessage(const std::string& text) {
  out_.line("dialog message " + oneLine(text));
  if (driver_) driver_->message(text);
}

// The overlay: its own timer opens the following dialog 100 ms after it is
// shown, with the pauses the overlay and the result dialog make.
void SimDialogs::showEndOverlay(int overlayNext) {
  h_.time().advance(100);
  if (overlayNext == kOverlayStartDialog) {
    h_.time().wait(150);
    startDialog();
  } else if (overlayNext == kOverlayResultDialog) {
    h_.time().wait(700);
    std::string heading = heading_;
    if (h_.game().globals.GuestRound == 1)
      heading += "\n" + std::string(texts::kNotCountedLine.in(h_.english()));
    out_.line("dialog result " + oneLine(heading));
    if (driver_) driver_->resultDialog();
    h_.time().wait(800);
    startDialog();
  }
}

void SimDialogs::startDialog() {
  out_.line("dialog start");
  if (driver_) driver_->startDialog();
}

// ---- Harness ----------------------------------------------------------------------------------

namespace {

std::unique_ptr<SettingsStore> makeStore(const CommonOptions& options) {
  std::unique_ptr<SettingsStore> store;
  if (options.settingsFile.empty())
    store = std::make_unique<MemorySettings>();
  else
    store = std::make_unique<IniSettings>(options.settingsFile);
  for (const auto& [section, key, value] : options.sets) store->write(section, key, value);
  return store;
}

}  // namespace

Harness::Harness(const CommonOptions& options, std::ostream* out)
    : out_(out),
      store_(makeStore(options)),
      settings_(*store_, out_),
      time_(options.timeOfDay),
      random_(options.rnd, options.seed),
      view_(out_),
      dialogs_(*this, out_),
      sound_(out_),
      score_(settings_, out_),
      desktop_(out_),
      recorder_(*this, out_),
      game_(Ports{view_, time_, time_, random_, settings_, dialogs_, sound_, score_, desktop_, program_, strategy_,
                  &recorder_}) {
  time_.setSink(&game_);
  game_.globals.LanguageEnglish = options.german ? 0 : 1;
}

void Harness::startGame(bool guest) {
  out_.gameStarted();
  game_.Start(MouseButton::Left, guest);
}

void Harness::startUp() {
  game_.LoadWindow();
  game_.Timer1Routine();
  dialogs_.showEndOverlay(kOverlayStartDialog);
}

}  // namespace quarn::sim
