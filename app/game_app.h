// The running program: owns the game controller, the main window and its
// view, the dialogs, the sound and score ports, the desktop and the end of
// the program, and wires them together. It is the host the overlay, the
// start dialog, the yes/no and message dialogs and the result dialog ask for
// what they need, and it carries out start-up and the exit routine.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "app/dialog_host.h"
#include "app/qt_dialogs.h"
#include "app/result_dialog.h"
#include "app/startup.h"
#include "game/computer_strategy.h"
#include "game/dialog_flow.h"
#include "game/game_controller.h"
#include "game/profile_scoring.h"
#include "game/score_keeping.h"
#include "game/trace.h"
#include "ui/input.h"
#include "ui/main_window.h"
#include "ui/qt_time.h"
#include "ui/window_view.h"

namespace quarn {

// Hands files and web addresses to the desktop: a local file as a file URL,
// an http(s) address as it is; never through a shell.
class QtDesktop : public DesktopPort {
 public:
  void open(const std::string& target) override;
};

// The game's time on the window. On the real clock a pause of a game's
// sequence ends from the event loop, and the handler that began the
// sequence has returned meanwhile (the controller holds back what arrives);
// with the test clock a pause passes at once, as every other wait.
class SequenceTime : public TimeSource {
 public:
  SequenceTime(ui::QtTime& time, QObject* context) : time_(time), context_(context) {}
  double secondsSinceMidnight() override { return time_.secondsSinceMidnight(); }
  std::int64_t monotonicMs() override { return time_.monotonicMs(); }
  void wait(int ms) override { time_.wait(ms); }
  void waitProcessingEvents(int ms) override { time_.waitProcessingEvents(ms); }
  void pause(int ms, bool processEvents, std::function<void()> over) override;

 private:
  ui::QtTime& time_;
  QObject* context_;
};

struct AppOptions {
  QString appFolder;           // the program's folder (assets/, sounds/, Docs/, Quarn_Ext)
  bool plain = false;          // plain mode
  bool english = true;         // the edition: English, else German
  QStringList arguments;       // the command line as given, for a restart
  SettingsStore* settings = nullptr;  // the settings store (not owned)
  QStringList environment;     // "name=value" entries: the profile folder scan
  ui::QtTime::Mode timeMode = ui::QtTime::Mode::Real;
  double startSecondsOfDay = 12 * 3600.0;  // test clock only
  RandomSource* random = nullptr;  // the game's random source; null: the program's own generator
  SoundPort* sound = nullptr;      // null: the sound player beside the program
  std::ostream* trace = nullptr;   // the event lines; null: none (QUARN_TRACE opens a file)
  bool restartOnExit = true;       // the exit routine may start the program again
  // How the restart is started: null starts the program detached.
  std::function<void(const QString& program, const QStringList& arguments)> startProgram;
  bool instanceChecked = false;    // main has already read the stamp (it does so first)
  bool quitApplication = true;     // the exit routine ends the application's event loops
  ui::FirstFrame* firstFrame = nullptr;  // the window's first frame composed ahead (not owned), or none
};

class GameApp : public QObject,
                public DialogHost,
                public ResultDialogHost,
                public ProgramPort {
  Q_OBJECT
 public:
  explicit GameApp(const AppOptions& options);
  ~GameApp() override;

  // The start-up steps up to the shown window and the first overlay. Returns
  // -1 when the program runs on, otherwise the exit status: 0 when another
  // copy runs (nothing is shown), 1 when a picture is missing.
  int startUp();

  // The pictures' folder in the program's folder.
  static QString assetsFolder(const QString& appFolder);

  // ---- Parts, for tests and main -------------------------------------------------------
  ui::MainWindow& window() { return *window_; }
  ui::QtTime& clock() { return time_; }
  ui::WindowView& view() { return *view_; }
  const QString& profileFolder() const { return profileFolder_; }
  bool ended() const { return ended_; }
  Output& output() { return out_; }
  void printBoard() { printer_.printBoard(); }  // the board line after an input, a tick or an answer

  // ---- DialogHost / ResultDialogHost ------------------------------------------------------
  QWidget* mainWindow() override;
  GameController& game() override { return *game_; }
  DialogFlow& flow() override { return *flow_; }
  SettingsStore& settings() override { return recSettings_; }
  void open(const std::string& target) override { recDesktop_.open(target); }
  bool programEnded() override { return ended_; }
  void afterAnswer() override { printBoard(); }
  bool soundPlayerAvailable() override { return recSound_.playerAvailable(); }
  void warmUpSoundPlayer() override;
  QColor overlayColour() override;
  void setPointer(Pointer pointer) override;
  void clearSkipNextRender() override;
  void showStockColumns() override;
  void designPreview() override;
  void runRenderPass() override;
  void setComputerLabelColour(const QColor& colour) override;
  void showResultDialog(const QString& heading, int headingY) override;
  void showResultDialogThen(const QString& heading, int headingY, std::function<void()> closed) override;
  bool screenChanged() override;
  void prepareRestart() override;

  RandomSource& random() override { return *random_; }
  bool english() override { return game_->globals.english(); }
  void openUrl(const QUrl& url) override;
  void openManual() override;
  QString programFolder() override { return appFolder_; }

  // ---- ProgramPort ------------------------------------------------------------------------
  // LayoutFrozen, the profile written, the stamp cleared, the restart when
  // asked for, then the end: every event loop is left and nothing of the
  // game runs any more.
  void ExitProgram() override;

 private:
  void readProfileOnce();
  // The board line after an input, a tick or a held one delivered; while a
  // sequence of the game is under way it follows the sequence's end.
  void boardAfterEvent();
  void rewriteProfile();
  const BoardArray& board() const;

  AppOptions options_;
  QString appFolder_;
  SettingsStore& store_;
  std::ofstream traceFile_;
  Output out_;
  RecordingSettings recSettings_;
  ui::QtTime time_;
  SequenceTime sequenceTime_{time_, this};
  bool boardDue_ = false;
  std::unique_ptr<RandomSource> ownRandom_;
  RandomSource* random_;
  std::unique_ptr<ui::MainWindow> window_;
  std::unique_ptr<ui::WindowView> view_;
  std::unique_ptr<SoundPort> ownSound_;
  RecordingSound recSound_;
  QtDialogs windows_;
  std::unique_ptr<DialogFlow> flow_;
  SettingsScoreKeeping scoreKeeping_;
  ProfileScoreKeeping profileScore_;
  RecordingScore recScore_;
  QtDesktop desktop_;
  RecordingDesktop recDesktop_;
  AiStrategy strategy_;
  TracePrinter printer_;
  std::unique_ptr<GameController> game_;
  std::unique_ptr<ui::Input> input_;
  InstanceGuard guard_;
  QTimer timer7_;  // Timer7: refreshes the single-instance stamp every second
  QString profileFolder_;
  QDateTime profileTime_;  // the start's time, for the profile's read; null before startUp reaches it
  bool profileRead_ = false;
  bool restartRequested_ = false;
  bool ended_ = false;
};

}  // namespace quarn
