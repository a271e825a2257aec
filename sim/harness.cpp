/*
 * Joins the game controller to virtual time, scripted random numbers and recording ports, and
 * starts games on it. The constructor builds the parts and then links those that need each other.
 * A waiting start position travels through a hook in the view, which applies it in the middle of
 * the flow's game start, after the reset that would wipe it.
 */
#include "sim/harness.h"

#include "game/game_state.h"

#include <ostream>

#include "sim/ini_settings.h"

namespace quarn::sim {

// ---- Harness ----------------------------------------------------------------------------------

namespace {

std::unique_ptr<SettingsStore> makeStore(const CommonOptions& options) {
  std::unique_ptr<SettingsStore> store;
  if (options.settingsFile.empty())
    store = std::make_unique<MemorySettings>();
  else
    store = std::make_unique<IniSettings>(options.settingsFile);
  // Written after the store is opened, so these values take the place of those from the settings
  // file.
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
      windows_(time_),
      sound_(out_),
      scoreKeeping_(settings_),
      score_(scoreKeeping_, out_),
      desktop_(out_),
      printer_(out_, [this]() -> const BoardArray& { return game_.state().pos().Board; }),
      flow_(windows_, view_, time_, settings_, sound_, program_, &printer_),
      game_(Ports{view_, time_, time_, random_, settings_, flow_, sound_, score_, desktop_, program_, strategy_,
                  &printer_}) {
  // The controller takes the flow in its Ports and so is built after it; the flow can get the game
  // only now.
  flow_.setGame(game_);
  time_.setSink(&game_);
  game_.globals.edition = options.german ? Edition::German : Edition::English;
}

void applyPosition(GameController& game, const Position& pos) {
  BoardArray board{};
  // Turns the characters '0' to '2' into point values, so the string must hold at least 24 of
  // them.
  for (int q = 0; q < kPoints; ++q) board[q] = static_cast<PointValue>(pos.board[q] - '0');
  game.setUpPosition([&](Rules& rules, ai::ComputerMind& computer) {
    rules.setUp(board, pos.humanPlaced, pos.computerPlaced, pos.moveCount, pos.giveUp);
    computer.setUp(pos.trapWatch, pos.openingPlan, pos.randomStartPoint, pos.forcedJump);
  });
}

void Harness::startGame(bool guest) {
  bool positioned = false;
  if (startPosition_) {
    view_.afterReset = [this, &positioned] {
      applyPosition(game_, *startPosition_);
      positioned = true;
    };
  }
  const unsigned games = game_.gamesStarted() + 1;
  flow_.startGame(guest);
  // The hook refers to the local variable positioned, so one that has not run must not stay
  // behind.
  view_.afterReset = nullptr;
  if (!positioned) return;
  // Dropped only once applied; a start that never reached the hook keeps the position for the next
  // one.
  startPosition_.reset();
  // A higher count means that further games began inside this call, and the position no longer
  // belongs to the current one.
  if (game_.gamesStarted() == games && readInt(settings_, settings::kColor) == 1)
    time_.start(TimerId::Timer4);
}

void Harness::startUp() {
  game_.LoadWindow();
  game_.Timer1Routine();
  flow_.firstOverlay();
}

}  // namespace quarn::sim
