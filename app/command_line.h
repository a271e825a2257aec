// The game's command line. The desktop conventions --help and --version are
// answered before start-up touches anything (no window, no settings, no
// single-instance stamp, no profile); "/protmode" (any case) or --protmode
// asks for plain mode.
#pragma once

#include <QStringList>
#include <QString>

namespace quarn {

struct CommandLine {
  enum class Action { Play, Help, Version };
  Action action = Action::Play;
  bool plain = false;
};

// args without the program name, as given (before Qt takes its options).
CommandLine parseCommandLine(const QStringList& args);
QString helpText();
QString versionText();

}  // namespace quarn
