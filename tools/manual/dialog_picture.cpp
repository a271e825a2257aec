// Draws a dialog off screen into a PNG for the manuals, in English or German:
// the start dialog with the choices a new player finds (nothing stored yet),
// or the result dialog after a won game with the counts given.
//
// Usage: quarn_dialog_picture --dialog start|result --program-dir DIR --out FILE.png
//                             [--german] [--won-y N] [--won-c N]
//   DIR: the program's folder, holding assets/.

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdio>

#include "app/dialog_host.h"
#include "app/result_dialog.h"
#include "app/start_dialog.h"
#include "base/settings.h"
#include "game/texts.h"
#include "game/computer_strategy.h"
#include "game/geometry.h"
#include "base/random.h"
#include "game/virtual_time.h"

namespace quarn {
namespace {

// Stands in for the message windows while a picture is made. Nothing opens or waits for a click:
// every question gets No at once, and both state queries return false.
class NoWindows : public DialogWindows {
 public:
  void dim() override {}
  void undim() override {}
  Answer yesNo(const std::string&) override { return Answer::No; }
  void message(const std::string&) override {}
  void result(const std::string&, int) override {}
  void start() override {}
  bool screenChanged() override { return false; }
  void prepareRestart() override {}
  bool programEnded() override { return false; }
};
class NoSound : public SoundPort {
 public:
  // Answers yes, as PictureHost::soundPlayerAvailable() does, so the flow and the dialog hear the
  // same thing about sound.
  bool playerAvailable() override { return true; }
  void played(SoundKind, int) override {}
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
  // The members are already built when this body runs. DialogFlow is constructed before the
  // controller that takes it, so it can learn of the controller only here, through setGame().
  PictureHost(const QString& programDir, bool english) {
    // The slash is appended whatever DIR looks like: "/opt/quarn" becomes "/opt/quarn/".
    // ResultPictureHost hands its folder on without one.
    controller.globals.AppFolder = programDir.toStdString() + "/";
    controller.globals.edition = english ? Edition::English : Edition::German;
    flow_.setGame(controller);
    window.resize(kWindowWidth, kWindowHeight);
  }
  QWidget* mainWindow() override { return &window; }
  GameController& game() override { return controller; }
  DialogFlow& flow() override { return flow_; }
  SettingsStore& settings() override { return store; }
  void open(const std::string&) override {}
  bool programEnded() override { return false; }
  bool soundPlayerAvailable() override { return true; }
  void warmUpSoundPlayer() override {}
  QColor overlayColour() override { return {58, 42, 30}; }
  void setPointer(Pointer) override {}
  void clearSkipNextRender() override {}
  void showStockColumns() override {}
  void designPreview() override {}
  void runRenderPass() override {}
  void setComputerLabelColour(const QColor&) override {}
  void showResultDialog(const QString&, int) override {}
  bool screenChanged() override { return false; }
  void prepareRestart() override {}

 private:
  QWidget window;
  // One store serves settings(), the flow and the controller. It starts fresh with each host, so
  // no earlier choices reach the picture.
  MemorySettings store;
  VirtualTime clock;
  DefaultRandom random;
  NullView view;
  NoWindows windows;
  NoSound sound;
  NoScore score;
  NoDesktop desktop;
  NoProgram program;
  AiStrategy strategy;
  // Members are initialised in the order they are declared, so the six objects passed here must
  // stay above this line, and the controller, which takes flow_, below it.
  DialogFlow flow_{windows, view, clock, store, sound, program};
  // The one clock fills two of the ports.
  GameController controller{Ports{view, clock, clock, random, store, flow_, sound, score, desktop, program, strategy}};
};

// The result dialog's view of the program: the counts come from the given
// settings, and nothing it asks for is carried out.
class ResultPictureHost : public ResultDialogHost {
 public:
  // Keeps a reference to the settings, not a copy, so the caller's store must outlive this host.
  ResultPictureHost(const QString& programDir, bool english, SettingsStore& settings)
      : programDir_(programDir), english_(english), settings_(settings) {
    window.resize(kWindowWidth, kWindowHeight);
  }
  QWidget* mainWindow() override { return &window; }
  SettingsStore& settings() override { return settings_; }
  RandomSource& random() override { return random_; }
  bool english() override { return english_; }
  void openUrl(const QUrl&) override {}
  void openManual() override {}
  QString programFolder() override { return programDir_; }

 private:
  QWidget window;
  QString programDir_;
  bool english_;
  SettingsStore& settings_;
  DefaultRandom random_;
};

}  // namespace
}  // namespace quarn

// Exits with 0 when the picture is written, 1 when saving fails and 2 for a wrong command line.
int main(int argc, char** argv) {
  // Qt chooses its platform plugin while QApplication is constructed, so the variable must be set
  // before that. A value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString dialog, programDir, out;
  bool english = true;
  double wonY = 0, wonC = 0;
  bool usage = false;
  const QStringList args = app.arguments();
  // Reads the number after option i and moves i onto it, so the loop doesn't take it for an
  // option. A missing, unreadable or negative value sets usage, and the |= keeps a later good
  // number from clearing it.
  auto number = [&](int& i, double& v) {
    bool ok = false;
    if (i + 1 < args.size()) v = args[++i].toDouble(&ok);
    usage |= !ok || v < 0;
  };
  for (int i = 1; i < args.size(); ++i) {
    // An option that needs a value but stands last matches no branch and ends in the final else,
    // as a usage error. If an option is repeated, the last one counts.
    if (args[i] == QLatin1String("--german")) english = false;
    else if (args[i] == QLatin1String("--dialog") && i + 1 < args.size()) dialog = args[++i];
    else if (args[i] == QLatin1String("--program-dir") && i + 1 < args.size()) programDir = args[++i];
    else if (args[i] == QLatin1String("--out") && i + 1 < args.size()) out = args[++i];
    else if (args[i] == QLatin1String("--won-y")) number(i, wonY);
    else if (args[i] == QLatin1String("--won-c")) number(i, wonC);
    else usage = true;
  }
  if (usage || programDir.isEmpty() || out.isEmpty() ||
      (dialog != QLatin1String("start") && dialog != QLatin1String("result"))) {
    std::fprintf(stderr,
                 "usage: quarn_dialog_picture --dialog start|result --program-dir DIR --out FILE.png [--german]"
                 " [--won-y N] [--won-c N]\n");
    return 2;
  }
  // Declared outside the branches because each dialog and its host are destroyed at the end of
  // their own branch, before the picture is saved.
  QImage picture;
  if (dialog == QLatin1String("start")) {
    quarn::PictureHost host(programDir, english);
    quarn::StartDialog start(host);
    // grab() renders the widget without it ever being shown.
    picture = start.grab().toImage();
  } else {
    quarn::MemorySettings settings;
    // The counts go in before the dialog is constructed, so they are there whenever it reads them.
    quarn::writeNumber(settings, quarn::settings::kWonY, wonY);
    quarn::writeNumber(settings, quarn::settings::kWonC, wonC);
    quarn::ResultPictureHost host(programDir, english, settings);
    quarn::ResultDialog result(host);
    const std::string_view heading = quarn::texts::kPlayerWonHeading.in(english);
    // A string_view need not end in a null character, so its length is passed along.
    result.setHeading(QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size())), 21);
    picture = result.grab().toImage();
  }
  // QImage picks the format from the file's suffix; an unknown suffix or a folder that doesn't
  // exist makes save() return false.
  return picture.save(out) ? 0 : 1;
}
