// The program's entry: the command line, the platform, the application
// object, start-up and the event loop.
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <cstdio>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/profile_file.h"
#include "app/settings_store.h"
#include "app/startup.h"
#include "ui/first_frame.h"

namespace {

// The program's folder, read before the application object exists where Qt
// reads it (applicationDirPath).
QString programFolder() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const quarn::CommandLine commandLine = quarn::parseCommandLine(args);
  if (commandLine.action == quarn::CommandLine::Action::Help) {
    std::fputs(quarn::helpText().toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (commandLine.action == quarn::CommandLine::Action::Version) {
    std::fputs(quarn::versionText().toLocal8Bit().constData(), stdout);
    return 0;
  }

  // Qt's platform chooses the window system (Wayland or X11, or what
  // QT_QPA_PLATFORM names) and aborts inside the application object when it
  // can open none: that is found out here first, from a socket connection or
  // two, and said in one line.
  const quarn::PlatformEnvironment platform = quarn::platformEnvironment(argc, argv);
  const quarn::WindowSystem windowSystem = quarn::reachableWindowSystem(platform);
  if (windowSystem == quarn::WindowSystem::None) {
    std::fprintf(stderr, "%s\n", quarn::noWindowSystemMessage(platform).c_str());
    return 1;
  }

  // Then the single-instance stamp is read: a second copy ends at once,
  // silently, before it has touched the screen or the settings. The window
  // writes it once its first frame is shown (GameApp::startUp), so a start
  // that fails on the way there (the display goes away and the platform
  // aborts) leaves no stamp behind, and its sync to disk is not on the way to
  // the first frame.
  quarn::QtSettingsStore settings;
  quarn::InstanceGuard guard(settings);
  if (guard.taken(quarn::localDateTime(QDateTime::currentDateTime()))) return 0;

  std::thread warmUp = quarn::warmUp();
  // The window's pictures, first rendering pass and bars are composed while
  // Qt connects to the display.
  const QString appFolder = programFolder();
  // The scale comes from the desktop's Xft.dpi or the compositor's output
  // scale, asked for on the composing thread.
  quarn::ui::FirstFrame firstFrame(
      quarn::ui::likelyFirstFrame(settings, quarn::GameApp::assetsFolder(appFolder), commandLine.plain),
      [windowSystem] { return quarn::ui::likelyImageScale(quarn::desktopDpi(windowSystem)); });
  // Qt's accessibility bridge finds the session bus connected (or known to be missing).
  const quarn::SessionBusWarmUp sessionBus;
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // only the exit routine ends the program
  // fontconfig's set-up is done before the window's first label asks for a font.
  if (warmUp.joinable()) warmUp.join();
  const quarn::ApplicationWarmUp warmUpWithApplication;

  quarn::AppOptions options;
  options.appFolder = appFolder.isEmpty() ? QCoreApplication::applicationDirPath() : appFolder;
  options.plain = commandLine.plain;
  options.english = quarn::englishEdition(commandLine, QLocale::system().uiLanguages());
  options.arguments = commandLine.args;
  options.settings = &settings;
  options.environment = QProcessEnvironment::systemEnvironment().toStringList();
  options.instanceChecked = true;
  options.firstFrame = &firstFrame;
  quarn::GameApp game(options);
  const int status = game.startUp();
  if (status >= 0) return status;
  return QApplication::exec();
}
