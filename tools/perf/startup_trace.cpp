// Where the game's start-up time goes: runs the program's own start-up steps
// (as app/main.cpp does) with a timestamp after each, then follows the event
// loop to the main window's first paint and the start dialog's appearance,
// and ends. Times are milliseconds since the process was started by exec
// (from /proc/self/stat, 10 ms steps) and since main.
//
//   quarn-startup-trace [--parts] [--no-first-frame] PROGRAM_FOLDER
//
// --no-first-frame leaves out the thread that composes the window's first
// frame ahead (ui/first_frame.h), so the window composes its own.
//
// --parts first times the main window's pieces alone while they are still
// cold (the design's pictures, the icon, the first font, an empty
// MainWindow), then the start-up as usual.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/game_app.h"
#include "app/profile_file.h"
#include "app/settings_store.h"
#include "app/startup.h"
#include "game/game_state.h"
#include "ui/first_frame.h"
#include "ui/main_window.h"
#include "ui/render.h"

namespace {

// Milliseconds from the process start (exec) to main.
double msBeforeMain() {
  std::ifstream in("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) {
    rest >> field;
    if (i == 22) break;
  }
  const double startTicks = std::stod(field);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (now.tv_sec + now.tv_nsec / 1e9) * 1000.0 - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
}

QElapsedTimer g_clock;
double g_beforeMain = 0;
double g_last = 0;

void mark(const char* what) {
  const double t = g_clock.nsecsElapsed() / 1e6;
  std::printf("%8.1f ms from exec  %8.1f ms from main  %+8.1f ms  %s\n", g_beforeMain + t, t, t - g_last, what);
  std::fflush(stdout);
  g_last = t;
}

// Marks the first paint of the main window and the first showing of a
// 222 x 292 window, then ends the program.
class Watcher : public QObject {
 public:
  explicit Watcher(QWidget* main) : main_(main) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const bool inMain = o->isWidgetType() && static_cast<QWidget*>(o)->window() == main_;
    if (e->type() == QEvent::Paint && inMain && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, [] { mark("main window: first paint done"); });
    } else if (e->type() == QEvent::Expose && !exposed_ && static_cast<QObject*>(main_->windowHandle()) == o) {
      exposed_ = true;
      mark("main window: exposed");
    } else if (e->type() == QEvent::Show && o->isWidgetType() && !dialog_) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow() && w->width() == 222 && w->height() == 292) {
        dialog_ = true;
        mark("start dialog: shown");
        QTimer::singleShot(0, [] { mark("start dialog: first events done"); });
        QTimer::singleShot(50, [] { std::_Exit(0); });
      }
    }
    return false;
  }

 private:
  QWidget* main_;
  bool painted_ = false, exposed_ = false, dialog_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  g_clock.start();
  g_beforeMain = msBeforeMain();
  bool parts = false, ahead = true;
  QString folder;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--parts")
      parts = true;
    else if (a == "--no-first-frame")
      ahead = false;
    else
      folder = QString::fromLocal8Bit(argv[i]);
  }
  if (folder.isEmpty()) {
    std::fprintf(stderr, "usage: quarn-startup-trace [--parts] [--no-first-frame] PROGRAM_FOLDER\n");
    return 2;
  }
  mark("main");

  quarn::QtSettingsStore settings;
  mark("settings store");
  quarn::InstanceGuard guard(settings);
  if (guard.taken(quarn::localDateTime(QDateTime::currentDateTime()))) {
    std::fprintf(stderr, "another copy runs\n");
    return 1;
  }
  mark("single-instance stamp read");
  std::thread warmUp = quarn::warmUp();  // as the game does
  std::optional<quarn::ui::FirstFrame> firstFrame;
  if (ahead) {
    firstFrame.emplace(quarn::ui::likelyFirstFrame(settings, quarn::GameApp::assetsFolder(folder), false),
                       [system = quarn::reachableWindowSystem(quarn::platformEnvironment(argc, argv))] {
                         return quarn::ui::likelyImageScale(quarn::desktopDpi(system));  // as the game does
                       });
    mark("first frame's thread started");
  }
  const quarn::SessionBusWarmUp sessionBus;  // as the game does
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  mark("QApplication");
  warmUp.join();
  mark("warm-up thread joined (fonts, picture readers)");
  const quarn::ApplicationWarmUp warmUpWithApplication;  // as the game does

  if (parts) {
    const QString assets = folder + QStringLiteral("/assets");
    quarn::ui::DesignPictures pictures;
    quarn::ui::loadDesignPictures(assets, 4, false, pictures, nullptr);
    mark("  part: one design's pictures decoded");
    QIcon icon;
    const QDir dir(assets + QStringLiteral("/icon"));
    for (const QString& name : dir.entryList({QStringLiteral("quarn_*.png")}, QDir::Files, QDir::Name))
      if (!name.contains(QLatin1Char('@'))) icon.addFile(dir.filePath(name));
    const QPixmap small = icon.pixmap(20, 20);
    mark("  part: icon files and the 20-pixel icon");
    {
      QFont f;
      f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
      f.setPixelSize(13);
      QFontMetrics(f).horizontalAdvance(QStringLiteral("Quarn"));
      mark("  part: first font matched and measured");
    }
    {
      quarn::MemorySettings memory;
      quarn::ui::MainWindow window(memory, assets, false);
      mark("  part: a main window built (warm pictures and fonts)");
      quarn::GameState empty;
      window.RenderPass(empty);
      mark("  part: its rendering pass");
      window.renderGUI();
      mark("  part: its bars (renderGUI)");
      QCoreApplication::processEvents();
      mark("  part: events processed before showing");
    }
    {
      quarn::ui::WindowImages images;
      mark("  part: the window's persistent images allocated");
    }
  }

  quarn::AppOptions options;
  options.appFolder = folder;
  options.settings = &settings;
  options.environment = QProcessEnvironment::systemEnvironment().toStringList();
  options.instanceChecked = true;  // the stamp is written after the first frame, as in the game
  options.firstFrame = firstFrame ? &*firstFrame : nullptr;
  quarn::GameApp game(options);
  mark("GameApp constructed (main window, view, controller)");
  Watcher watcher(&game.window());
  app.installEventFilter(&watcher);
  const int status = game.startUp();
  mark("startUp returned (rendering pass, bars, window shown)");
  if (status >= 0) return status;
  QTimer::singleShot(0, [] { mark("event loop running"); });
  QTimer::singleShot(10000, [] { std::_Exit(1); });
  return QApplication::exec();
}
