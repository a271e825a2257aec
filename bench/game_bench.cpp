// The game's own work per step, as the player feels it:
//  - one computer turn (decision and state changes, nothing drawn) on the
//    real controller in virtual time, against the bare decision of the
//    computer's strategy for the same positions;
//  - one game start on the real main window and its view, off screen: the
//    rendering pass, the piece cache and the controller's start, against the
//    pixel-by-pixel reference of the same pixel work;
//  - one redraw of the board box after a move: the board restored, the
//    pieces from the cache and the move trail, without any widget repaint,
//    against the pixel-by-pixel reference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/computer_strategy.h"
#include "game/game_controller.h"
#include "game/score_keeping.h"
#include "game/virtual_time.h"
#include "rules/rules.h"
#include "tests/qt/render_reference.h"
#include "ui/main_window.h"
#include "ui/render.h"
#include "ui/window_view.h"
#include "tests/state_access.h"

namespace {

using namespace quarn;

// ---- A controller with quiet ports -------------------------------------------------------

// The end of a game or of the program: the turn stops there.
struct GameLeft {};

class QuietDialogs : public DialogPort {
 public:
  Answer askYesNo(const std::string&) override { return Answer::No; }
  void showMessage(const std::string&) override {}
  void setResultHeading(const std::string&) override {}
  void showEndOverlay(OverlayTarget) override { throw GameLeft{}; }
};

class QuietSound : public SoundPort {
 public:
  bool playerAvailable() override { return false; }
  void played(SoundKind, int) override {}
};

class QuietDesktop : public DesktopPort {
 public:
  void open(const std::string&) override {}
};

class LeavingProgram : public ProgramPort {
 public:
  void ExitProgram() override { throw GameLeft{}; }
};

// The real controller, strategy and score keeping in virtual time, with the
// given view and an in-memory settings store.
class Rig {
 public:
  explicit Rig(ViewPort& view, int level)
      : score_(settings_),
        game_(Ports{view, time_, time_, random_, settings_, dialogs_, sound_, score_, desktop_, program_, strategy_}) {
    settings_.write(settings::kLevel, std::to_string(level));
    settings_.write(settings::kColor, "1");
    settings_.write(settings::kColorAuto, "0");
    settings_.write(settings::kLimit, "0");
    settings_.write(settings::kDesign, "4");
    time_.setSink(&game_);
  }
  GameController& game() { return game_; }
  VirtualTime& time() { return time_; }
  MemorySettings& settings() { return settings_; }
  void stopTimers() {
    for (const TimerSpec& t : kTimerSpecs) time_.stop(t.id);
  }

 private:
  MemorySettings settings_;
  VirtualTime time_;
  DefaultRandom random_{1};
  QuietDialogs dialogs_;
  QuietSound sound_;
  SettingsScoreKeeping score_;
  QuietDesktop desktop_;
  LeavingProgram program_;
  AiStrategy strategy_;
  GameController game_;
};

// Positions where the computer is to move: placing (both sides with 1 to 8
// pieces set, the player one ahead) or sliding (4 to 9 pieces each), spread
// over the board by a fixed generator.
std::vector<GameState> positions(bool placing) {
  std::vector<GameState> out;
  std::uint64_t x = placing ? 0x2545F4914F6CDD1Du : 0x9E3779B97F4A7C15u;
  const auto next = [&x](int n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<int>(x % static_cast<std::uint64_t>(n));
  };
  while (out.size() < 256) {
    GameState s;
    int human, computer;
    if (placing) {
      posOf(s).ComputerPlaced = next(8);
      posOf(s).HumanPlaced = posOf(s).ComputerPlaced + 1;
      human = posOf(s).HumanPlaced;
      computer = posOf(s).ComputerPlaced;
    } else {
      posOf(s).HumanPlaced = posOf(s).ComputerPlaced = kPiecesPerSide;
      human = 4 + next(6);
      computer = 4 + next(6);
    }
    int index[3] = {0, 0, 0};
    for (int placed = 0; placed < human + computer;) {
      const int p = next(kPoints);
      if (posOf(s).Board[p] != kEmpty) continue;
      posOf(s).Board[p] = placed < computer ? kComputer : kHuman;
      posOf(s).PieceImage[p] = index[posOf(s).Board[p]]++;
      ++placed;
    }
    // Only a mill the turn closes counts.
    posOf(s).HumanMillsSeen = countMills(posOf(s).Board, kHuman);
    posOf(s).ComputerMillsSeen = countMills(posOf(s).Board, kComputer);
    // A computer that cannot move would end the game: not a turn.
    if (!placing) {
      bool canMove = false;
      for (int p = 0; p < kPoints && !canMove; ++p)
        if (posOf(s).Board[p] == kComputer)
          for (int n : kNeighbours[p])
            if (n >= 0 && posOf(s).Board[n] == kEmpty) canMove = true;
      if (!canMove) continue;
    }
    out.push_back(s);
  }
  return out;
}

// One ComputerZug from each position in turn, with the thinking pauses in
// virtual time; the timers it arms are switched off again.
void BM_ComputerTurn(benchmark::State& state) {
  const bool placing = state.range(0) == 0;
  const int level = static_cast<int>(state.range(1));
  const std::vector<GameState> start = positions(placing);
  NullView view;
  Rig rig(view, level);
  GameState& s = stateOf(rig.game());
  std::size_t i = 0;
  std::int64_t moved = 0;  // turns that changed the board, to see that they played
  for (auto _ : state) {
    const GameState& from = start[i++ % start.size()];
    s = from;
    try {
      rig.game().ComputerZug();
    } catch (const GameLeft&) {
    }
    rig.stopTimers();
    moved += posOf(s).Board != posOf(from).Board;
  }
  state.SetLabel(placing ? "placing" : "sliding");
  state.counters["moved"] = benchmark::Counter(static_cast<double>(moved), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ComputerTurn)->ArgNames({"sliding", "level"})->ArgsProduct({{0, 1}, {2, 3}});

// The same positions with only the strategy's decision: the placement or
// the slide the computer would choose, nothing carried out.
void BM_ComputerTurn_Reference(benchmark::State& state) {
  const std::vector<GameState> placing = positions(true), sliding = positions(false);
  AiStrategy strategy;
  DefaultRandom rnd(1);
  std::size_t i = 0;
  GameState s;
  for (auto _ : state) {
    const std::size_t k = i++;
    if (k % 2 == 0) {
      s = placing[(k / 2) % placing.size()];
      benchmark::DoNotOptimize(strategy.ChoosePlacement(memoryOf(s), posOf(s).Board, 3, false, rnd));
    } else {
      s = sliding[(k / 2) % sliding.size()];
      benchmark::DoNotOptimize(strategy.IntelligentMove(memoryOf(s), posOf(s).Board, 3, rnd));
    }
  }
}
BENCHMARK(BM_ComputerTurn_Reference);

// ---- The game's pictures ------------------------------------------------------------------

// The program's folder: the benchmark program lies in the game's build folder.
QString programFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return QDir::currentPath();
  path[n] = '\0';
  return QFileInfo(QString::fromLocal8Bit(path)).absolutePath();
}

QString assetsFolder() { return programFolder() + QStringLiteral("/assets"); }

void ensureApplication() {
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quarn_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the process
}

constexpr int kDesign = 4;

const ui::DesignPictures* designPictures() {
  static const std::unique_ptr<ui::DesignPictures> pictures = [] {
    auto p = std::make_unique<ui::DesignPictures>();
    if (!ui::loadDesignPictures(assetsFolder(), kDesign, false, *p, nullptr)) p.reset();
    return p;
  }();
  return pictures.get();
}

// ---- One game start -------------------------------------------------------------------------

// The main window off screen with its view and the controller; each start
// runs the rendering pass at once, as after the start dialog's pending one.
void BM_GameStart(benchmark::State& state) {
  if (!designPictures()) {
    state.SkipWithError("the game's pictures are not beside the benchmark program");
    return;
  }
  ensureApplication();
  MemorySettings store;
  store.write(settings::kDesign, std::to_string(kDesign));
  store.write(settings::kColor, "1");
  ui::MainWindow window(store, assetsFolder(), false);
  GameController* controller = nullptr;
  ui::WindowView view(window, store, [&]() -> const GameState& { return controller->state(); }, [] { return false; });
  view.setPendingRenderHook([] { return true; });
  Rig rig(view, 3);
  controller = &rig.game();
  rig.settings().write(settings::kDesign, std::to_string(kDesign));
  window.setGameState(&rig.game().state());
  window.setPassDrawn([&](bool skipped, bool frozen) { rig.game().passDrawn(skipped, frozen); });
  rig.game().LoadWindow();
  rig.game().Timer1Routine();
  window.RenderPass(rig.game().state());
  window.renderGUI();
  for (auto _ : state) {
    rig.game().Start(MouseButton::Left, false);
    rig.stopTimers();
    benchmark::DoNotOptimize(window.images().Cache_W[23].constBits());
  }
}
BENCHMARK(BM_GameStart)->Unit(benchmark::kMicrosecond);

// The pixel work of a start, rule by rule: the side columns with both full
// stocks and the 48 cached pictures.
void BM_GameStart_Reference(benchmark::State& state) {
  const ui::DesignPictures* p = designPictures();
  if (!p) {
    state.SkipWithError("the game's pictures are not beside the benchmark program");
    return;
  }
  ui::WindowImages w;
  ui::paintBackground(w, *p);
  ui::restoreBoardBox(w);
  QImage left, right;
  for (auto _ : state) {
    ui::reference::columns(w.canvas, left, right);
    QImage l = ui::reference::stock(left, w.canvas, 0, ui::stockPieceFor(*p, 1, kHuman), false, 9, -1);
    QImage r = ui::reference::stock(right, w.canvas, kRightColumnLeft, ui::stockPieceFor(*p, 1, kComputer), false,
                                    9, -1);
    benchmark::DoNotOptimize(l.constBits());
    benchmark::DoNotOptimize(r.constBits());
    for (PointValue side : {kHuman, kComputer})
      for (int i = 0; i < kPoints; ++i) {
        QImage pic = ui::reference::cachePicture(w.boardBox, ui::boardPieceFor(*p, 1, side), p->design, i);
        benchmark::DoNotOptimize(pic.constBits());
      }
  }
}
BENCHMARK(BM_GameStart_Reference)->Unit(benchmark::kMicrosecond);

// ---- One redraw after a move -------------------------------------------------------------------

// A sliding position with nine pieces a side, and the slide 18 -> 19 just made.
GameState redrawPosition() {
  GameState s;
  posOf(s).HumanPlaced = posOf(s).ComputerPlaced = kPiecesPerSide;
  const std::array<int, 9> human{0, 1, 4, 6, 10, 11, 14, 16, 19};
  const std::array<int, 9> computer{2, 3, 5, 7, 9, 12, 13, 17, 22};
  for (int p : human) posOf(s).Board[p] = kHuman;
  for (int p : computer) posOf(s).Board[p] = kComputer;
  return s;
}

struct RedrawSetup {
  ui::WindowImages w;
  GameState s = redrawPosition();
};

RedrawSetup* redrawSetup() {
  static const std::unique_ptr<RedrawSetup> setup = []() -> std::unique_ptr<RedrawSetup> {
    const ui::DesignPictures* p = designPictures();
    if (!p) return nullptr;
    auto r = std::make_unique<RedrawSetup>();
    ui::paintBackground(r->w, *p);
    ui::RenderBoardCache(r->w, *p, 1);
    return r;
  }();
  return setup.get();
}

void BM_RedrawAfterMove(benchmark::State& state) {
  RedrawSetup* r = redrawSetup();
  if (!r) {
    state.SkipWithError("the game's pictures are not beside the benchmark program");
    return;
  }
  for (auto _ : state) {
    ui::restoreBoardBox(r->w);
    ui::UpdateBoard(r->w, r->s, false);
    ui::DrawMovingLine(r->w, false, 18, 19);
    benchmark::DoNotOptimize(r->w.boardBox.constBits());
  }
}
BENCHMARK(BM_RedrawAfterMove)->Unit(benchmark::kMicrosecond);

void BM_RedrawAfterMove_Reference(benchmark::State& state) {
  RedrawSetup* r = redrawSetup();
  if (!r) {
    state.SkipWithError("the game's pictures are not beside the benchmark program");
    return;
  }
  QImage& box = r->w.boardBox;
  const QImage& canvas = r->w.canvas;
  for (auto _ : state) {
    for (int y = 0; y < kBoardBoxHeight; ++y)
      for (int x = 0; x < kBoardBoxWidth; ++x)
        box.setPixel(x, y, canvas.pixel(kBoardBoxLeft + x, kBoardBoxTop + y));
    for (int i = 0; i < kPoints; ++i) {
      const PointValue v = posOf(r->s).Board[i];
      if (v == kEmpty) continue;
      const QImage& pic = v == kHuman ? r->w.Cache_S[i] : r->w.Cache_W[i];
      const QPoint c = ui::cellCorner(i);
      for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) box.setPixel(c.x() + x, c.y() + y, pic.pixel(x, y));
    }
    ui::reference::trail(box, 18, 19);
    benchmark::DoNotOptimize(box.constBits());
  }
}
BENCHMARK(BM_RedrawAfterMove_Reference)->Unit(benchmark::kMicrosecond);

}  // namespace
