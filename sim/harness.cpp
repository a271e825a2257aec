#include "sim/harness.h"

#include <ostream>

#include "sim/ini_settings.h"

namespace quarn::sim {

// ---- Modal windows -----------------------------------------------------------------------

int SimDialogs::askYesNo(const std::string& question) {
  out_.dialog("yesno", question);
  return driver_ ? driver_->yesNo(question) : 2;
}

void SimDialogs::showMessage(const std::string& text) {
  out_.dialog("message", text);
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
    out_.dialog("result", heading);
    if (driver_) driver_->resultDialog();
    h_.time().wait(800);
    startDialog();
  }
}

void SimDialogs::startDialog() {
  out_.dialog("start");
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
      scoreKeeping_(settings_),
      score_(scoreKeeping_, out_),
      desktop_(out_),
      recorder_(out_, [this]() -> const BoardArray& { return game_.state().Board; }),
      game_(Ports{view_, time_, time_, random_, settings_, dialogs_, sound_, score_, desktop_, program_, strategy_,
                  &recorder_}) {
  time_.setSink(&game_);
  game_.globals.LanguageEnglish = options.german ? 0 : 1;
}

void applyPosition(GameState& s, const Position& pos) {
  int index[3] = {0, 0, 0};
  for (int q = 0; q < kPoints; ++q) {
    s.Board[q] = static_cast<PointValue>(pos.board[q] - '0');
    s.PieceImage[q] = s.Board[q] == kEmpty ? 0 : index[s.Board[q]]++;
  }
  s.HumanPlaced = pos.humanPlaced;
  s.ComputerPlaced = pos.computerPlaced;
  s.MoveCount = pos.moveCount;
  s.GiveUpCnt = pos.giveUp;
  s.TrapWatch = pos.trapWatch;
  s.OpeningPlan = pos.openingPlan;
  s.RandomStartPoint = pos.randomStartPoint;
  s.ForcedJump = pos.forcedJump ? 1 : 0;
  s.HumanMillsSeen = countMills(s.Board, kHuman);
  s.ComputerMillsSeen = countMills(s.Board, kComputer);
}

void Harness::startGame(bool guest) {
  out_.gameStarted();
  bool positioned = false;
  if (startPosition_) {
    view_.afterReset = [this, &positioned] {
      applyPosition(game_.state(), *startPosition_);
      positioned = true;
    };
  }
  const unsigned epoch = game_.state().Epoch + 1;
  game_.Start(MouseButton::Left, guest);
  view_.afterReset = nullptr;
  if (!positioned) return;
  startPosition_.reset();
  if (game_.state().Epoch == epoch && readInt(settings_, settings::kColor) == 1)
    time_.start(TimerId::Timer4);
}

void Harness::startUp() {
  game_.LoadWindow();
  game_.Timer1Routine();
  dialogs_.showEndOverlay(kOverlayStartDialog);
}

}  // namespace quarn::sim
