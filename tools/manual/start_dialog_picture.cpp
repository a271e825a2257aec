// Draws the start dialog off screen into a PNG for the manuals, in English or
// German, with the choices a new player finds (nothing stored yet).
//
// Usage: quarn_start_dialog_picture --program-dir DIR --out FILE.png [--german]
//   DIR: the program's folder, holding assets/.

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdio>

#include "app/dialog_host.h"
#include "app/start_dialog.h"
#include "game/computer_strategy.h"
#include "game/random.h"
#include "game/virtual_time.h"

namespace quarn {
namespace {

// Renders one dialog to an image without showing it or starting an event loop. main reads the
// options, builds a PictureHost around a live GameController, constructs the StartDialog on it and
// saves what the dialog paints. The small port classes satisfy the controller's constructor with
// fixed answers or empty bodies, so nothing waits for a user. The host must exist, with folder and
// language set, before the dialog is constructed.
class NoDialogs : public DialogPort {
 public:
  int askYesNo(const std::string&) override { return 2; }
  void showMessage(const std::string&) override {}
  void setResultHeading(const std::string&) override {}
  void showEndOverlay(int) override {}
};
class NoSound : public SoundPort {
 public:
  bool playerAvailable() override { return true; }
  void played(int, int) override {}
};
class NoScore : public ScorePort {
 public:
  void recordPlayerWin(bool) override {}
  void ScoreComputerWin(bool) override {}
  void ScoreDraw(bool) override {}
};
class NoDesktop : public DesktopPort {
 public:
  void open(const std::string&) override {}
};
class NoProgram : public ProgramPort {
 public:
  void ExitProgram() override {}
};

// Just enough of the program for the dialog to load and paint itself.
class PictureHost : public DialogHost {
 public:
  PictureHost(const QString& programDir, bool english) {
    // The slash lets file names be appended directly: "/opt/quarn" becomes "/opt/quarn/".
    controller.globals.AppFolder = programDir.toStdString() + "/";
    controller.globals.LanguageEnglish = english ? 1 : 0;
    window.resize(950, 670);
  }
  QWidget* mainWindow() override { return &window; }
  GameController& game() override { return controller; }
  SettingsStore& settings() override { return store; }
  TimeSource& time() override { return clock; }
  void open(const std::string&) override {}
  void exitProgram() override {}
  bool soundPlayerAvailable() override { return true; }
  void warmUpSoundPlayer() override {}
  QColor overlayColour() override { return {58, 42, 30}; }
  void inactiveSyms() override {}
  void setPointer(Pointer) override {}
  void clearSkipNextRender() override {}
  void showStockColumns() override {}
  void designPreview() override {}
  void setDesignChanged() override {}
  void runRenderPass() override {}
  void setComputerLabelColour(const QColor&) override {}
  void showResultDialog(const QString&, int) override {}

 private:
  QWidget window;
  MemorySettings store;
  VirtualTime clock;
  DefaultRandom random;
  NullView view;
  NoDialogs dialogs;
  NoSound sound;
  NoScore score;
  NoDesktop desktop;
  NoProgram program;
  AiStrategy strategy;
  // Must stay the last member: members are initialised in declaration order, and this one is built
  // from those above. The one clock fills two ports, so both see the same time.
  GameController controller{Ports{view, clock, clock, random, store, dialogs, sound, score, desktop, program, strategy}};
};

}  // namespace
}  // namespace quarn

int main(int argc, char** argv) {
  // Has to precede QApplication, which picks its platform plugin while being constructed. A value
  // set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString programDir, out;
  bool english = true;
  bool usage = false;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    // An option that needs a value but comes last, as in "--out" alone, fails the bounds test and
    // ends in the usage message. If an option is repeated, the last value wins.
    if (args[i] == QLatin1String("--german")) english = false;
    else if (args[i] == QLatin1String("--program-dir") && i + 1 < args.size()) programDir = args[++i];
    else if (args[i] == QLatin1String("--out") && i + 1 < args.size()) out = args[++i];
    else usage = true;
  }
  if (usage || programDir.isEmpty() || out.isEmpty()) {
    std::fprintf(stderr, "usage: quarn_start_dialog_picture --program-dir DIR --out FILE.png [--german]\n");
    return 2;
  }
  quarn::PictureHost host(programDir, english);
  quarn::StartDialog dialog(host);
  // grab() lays out and paints a hidden widget too. save() picks the format from the file suffix,
  // and a failed write gives exit code 1, distinct from 2 for bad usage.
  return dialog.grab().toImage().save(out) ? 0 : 1;
}
