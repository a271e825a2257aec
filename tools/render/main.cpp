// quarn-render: the main window's picture after a game start with a given
// position, drawn off screen.
//
//   quarn-render --design D [--color 0|1] [--board B] [--human-placed N]
//                [--computer-placed N] [--trail A,B]... [--plain] [--status TEXT]
//                [--clock M:SS] [--selected P] [--computer-turn] [--german] --out FILE.png [--cache-out DIR]
//   quarn-render --assets
//   quarn-render --help
//
// B is 24 characters 0/1/2, point 0 first; the placed counts default to 9.
// --status writes TEXT into the status bar as the game's prompt would, and
// --clock the game clock's reading (0:00 without it); --selected shows the
// piece on P as selected, in its ring;
// --computer-turn shows the computer's-turn label over the board, in German
// with --german.
// --cache-out writes the per-point piece pictures S00.png..S23.png (the
// player's) and W00.png..W23.png (the computer's).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "game/game_state.h"
#include "ui/main_window.h"
#include "ui/window_view.h"

namespace {

// Turns the command line into one Options value, then builds the main window around a GameState,
// repeats the picture steps of a game start through a WindowView, lays the requested position over
// them and saves the grabbed window as a picture. The order in main matters: parsing comes before
// any Qt application exists, the settings are filled before the window and view receive them, and
// the position is drawn only after the start steps. Bad arguments end the program with status 2,
// missing pictures or failed writes with status 1.
struct Options {
  bool assets = false;
  // Stays -1 only until --design is read; parse refuses to return without a design unless --assets
  // was given.
  int design = -1;
  int color = 0;
  std::string board = std::string(24, '0');
  int humanPlaced = 9;
  int computerPlaced = 9;
  std::vector<std::pair<int, int>> trails;
  bool plain = false;
  QString status;
  QString clock = QStringLiteral("0:00");
  bool computerTurn = false;
  // -1 means no selection, because 0 is a valid point.
  int selected = -1;
  bool german = false;
  QString out;
  QString cacheOut;
};

constexpr const char* kHelp =
    "Usage: quarn-render --design D [options] --out FILE.png\n"
    "       quarn-render --assets\n"
    "Draws the main window of Quarn off screen, after a game start with the\n"
    "given position, and saves it as a PNG picture.\n"
    "\n"
    "  --design D           the board design: 0, 1 or 3 to 10\n"
    "  --color 0|1          the player's colour: 1 white, 0 black (default 0)\n"
    "  --board B            the position, 24 characters 0 (empty), 1 (the\n"
    "                       player's piece) or 2 (the computer's), point 0 first\n"
    "  --human-placed N     pieces the player has placed, 0 to 9 (default 9)\n"
    "  --computer-placed N  pieces the computer has placed, 0 to 9 (default 9)\n"
    "  --trail A,B          a move trail from point A to point B (repeatable)\n"
    "  --plain              plain mode: flat stock columns\n"
    "  --status TEXT        the status bar's prompt\n"
    "  --clock M:SS         the game clock's reading (default 0:00)\n"
    "  --selected P         the piece on point P shown as selected\n"
    "  --computer-turn      the computer's-turn label over the board\n"
    "  --german             the German texts\n"
    "  --out FILE.png       where to save the picture\n"
    "  --cache-out DIR      also save the per-point piece pictures\n"
    "                       S00.png..S23.png and W00.png..W23.png into DIR\n"
    "  --assets             print the pictures' folder it reads and exit\n"
    "  --help               show this help and exit\n";

// Being noreturn, it lets callers carry on after a failed check as if the value were valid, as
// intIn does when it dereferences its optional.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "quarn-render: %s\n", message.c_str());
  std::exit(2);
}

// Accepts plain digits only, so a sign, a space or an empty string gives nullopt. The limit of six
// characters keeps the result at 999999 or less, so the int cannot overflow. For "12", v goes from
// 0 to 1 and then to 1 * 10 + 2 = 12.
std::optional<int> parseInt(const std::string& s) {
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Both bounds are inclusive. The option's name is passed in only for the error message.
int intIn(const std::string& option, const std::string& value, int lo, int hi) {
  const auto v = parseInt(value);
  if (!v || *v < lo || *v > hi)
    fail(option + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" + value +
         "\"");
  return *v;
}

Options parse(int argc, char** argv) {
  Options o;
  bool haveDesign = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves the loop's own i forward, so the next round starts after the value. The value is taken
    // as it stands, even if it begins with "--".
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (a == "--assets") {
      o.assets = true;
    } else if (a == "--design") {
      o.design = intIn(a, value(), 0, 99);
      // The range check above lets through numbers that are not designs, such as 2; isDesign turns
      // those away.
      if (!quarn::ui::isDesign(o.design)) fail("no design " + std::to_string(o.design) + " (0, 1, 3 to 10)");
      haveDesign = true;
    } else if (a == "--color") {
      o.color = intIn(a, value(), 0, 1);
    } else if (a == "--board") {
      o.board = value();
      // main relies on this check: it indexes the string for 24 points and subtracts '0' from each
      // character, which then gives 0, 1 or 2.
      if (o.board.size() != 24 || o.board.find_first_not_of("012") != std::string::npos)
        fail("--board wants 24 characters 0, 1 or 2");
    } else if (a == "--human-placed") {
      o.humanPlaced = intIn(a, value(), 0, 9);
    } else if (a == "--computer-placed") {
      o.computerPlaced = intIn(a, value(), 0, 9);
    } else if (a == "--trail") {
      const std::string v = value();
      // Splits at the first comma: "3,12" gives 3 and 12. In "3,12,5" the second part is "12,5",
      // which parseInt rejects because of its comma.
      const auto comma = v.find(',');
      if (comma == std::string::npos) fail("--trail wants two points A,B");
      o.trails.emplace_back(intIn(a, v.substr(0, comma), 0, 23), intIn(a, v.substr(comma + 1), 0, 23));
    } else if (a == "--plain") {
      o.plain = true;
    } else if (a == "--status") {
      o.status = QString::fromUtf8(value().c_str());
    } else if (a == "--clock") {
      o.clock = QString::fromStdString(value());
      // One to three digits of minutes and exactly two of seconds, up to 59: "7:05" passes, "7:5"
      // and "7:60" do not.
      static const QRegularExpression reading(QStringLiteral("^[0-9]{1,3}:[0-5][0-9]$"));
      if (!reading.match(o.clock).hasMatch()) fail("--clock wants minutes and seconds, M:SS");
    } else if (a == "--selected") {
      o.selected = intIn(a, value(), 0, 23);
    } else if (a == "--computer-turn") {
      o.computerTurn = true;
    } else if (a == "--german") {
      o.german = true;
    } else if (a == "--out") {
      o.out = QString::fromStdString(value());
    } else if (a == "--cache-out") {
      o.cacheOut = QString::fromStdString(value());
    } else {
      fail("unknown argument \"" + a + "\" (quarn-render --help lists the options)");
    }
  }
  // Leaves before the checks for required options, so --assets works alone; the rest of the line
  // has still been parsed, and a bad argument there still fails.
  if (o.assets) return o;
  if (!haveDesign) fail("--design is missing");
  if (o.out.isEmpty()) fail("--out is missing");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  // Must run before QApplication is constructed, since that is when Qt loads its platform plugin.
  // A value set by the caller is kept, and it is the way to choose another platform, because parse
  // refuses Qt's -platform switch as unknown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // applicationDirPath needs the application object, so even --assets has to wait until here. The
  // folder is looked for beside the executable, not in the working directory.
  const QString assetsDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
  if (o.assets) {
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(assetsDir)));
    return 0;
  }

  quarn::MemorySettings settings;
  quarn::writeNumber(settings, quarn::settings::kDesign, o.design);
  quarn::writeNumber(settings, quarn::settings::kColor, o.color);

  // Declared before the window and the view, and so destroyed after them: the window is given its
  // address, and the callbacks below hold it by reference.
  quarn::GameState state;
  quarn::ui::MainWindow window(settings, assetsDir, o.plain);
  QString missing;
  if (window.picturesMissing(&missing)) {
    std::fprintf(stderr, "quarn-render: missing picture %s\n", qPrintable(missing));
    return 1;
  }
  window.setGameState(&state);
  window.setPassDrawn([&](bool skipped, bool frozen) { state.passDrawn(skipped, frozen); });
  quarn::ui::WindowView view(window, settings, [&]() -> const quarn::GameState& { return state; }, [] { return false; });

  // Start-up: the first pass and the bars.
  window.RenderPass(state);
  window.renderGUI();

  // The picture side of a game start.
  view.prepareBoard();
  view.layoutStockColumns();
  view.hideAllPieceControls();
  view.prepareDragPiece();
  view.drawFullStocks(true);
  view.enterGame();
  view.layoutStockHandles();
  view.keepBoardBackground();

  // The position.
  quarn::BoardArray board{};
  // The digit becomes the point's value, for example '2' - '0' = 2.
  for (int p = 0; p < 24; ++p) board[p] = static_cast<quarn::PointValue>(o.board[p] - '0');
  state.rules.setUp(board, o.humanPlaced, o.computerPlaced, 0, 0);
  view.drawHumanStock(quarn::kPiecesPerSide - o.humanPlaced, -1);
  // Handles from the number of unplaced pieces upwards are hidden. With nine pieces a side and 7
  // placed, 2 remain, so handles 2 to 8 go and 0 and 1 stay.
  for (int k = quarn::kPiecesPerSide - o.humanPlaced; k < 9; ++k) view.hideStockHandle(k);
  view.drawComputerStock(quarn::kPiecesPerSide - o.computerPlaced);
  // With the default counts both sides have placed everything, so this is the usual case.
  if (o.humanPlaced == quarn::kPiecesPerSide && o.computerPlaced == quarn::kPiecesPerSide) view.hideStocks();
  view.clearDrawings();
  view.drawPieces(state);
  for (const auto& [from, to] : o.trails) view.DrawMovingLine(from, to);
  // The selection ring has the drop ring's look.
  if (o.selected >= 0) view.drawDropRing(o.selected);
  view.setStatus(o.status.toStdString());
  view.setClock(o.clock.toStdString());
  window.setLanguageEnglish(!o.german);
  view.showComputerLabel(o.computerTurn);

  // grab renders the widget without it having been shown, so no event loop is needed. save picks
  // the format from the file name's suffix and also returns false when it does not know that
  // suffix.
  if (!window.grab().save(o.out)) {
    std::fprintf(stderr, "quarn-render: cannot write %s\n", qPrintable(o.out));
    return 1;
  }
  if (!o.cacheOut.isEmpty()) {
    // The result is not tested here; a folder that could not be made shows up as a failed save
    // below.
    QDir().mkpath(o.cacheOut);
    const QDir dir(o.cacheOut);
    const auto& images = window.images();
    for (int i = 0; i < 24; ++i) {
      // Pads the point to two digits, so 3 gives S03.png and W03.png.
      const QString n = QStringLiteral("%1.png").arg(i, 2, 10, QLatin1Char('0'));
      // The first failure stops the export; the main picture and any pieces saved before it stay
      // on disk.
      if (!images.Cache_S[i].save(dir.filePath(QStringLiteral("S") + n)) ||
          !images.Cache_W[i].save(dir.filePath(QStringLiteral("W") + n))) {
        std::fprintf(stderr, "quarn-render: cannot write into %s\n", qPrintable(o.cacheOut));
        return 1;
      }
    }
  }
  return 0;
}
