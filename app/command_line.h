// The game's command line. The desktop conventions --help and --version are
// answered before start-up touches anything (no window, no settings, no
// single-instance stamp, no profile); "--lang de" or "--lang en" chooses the
// edition and is taken out first; then "/protmode" (any case) or --protmode,
// as the only argument left, asks for plain mode.
#pragma once

#include <QStringList>
#include <QString>

namespace quarn {

struct CommandLine {
  enum class Action { Play, Help, Version };
  enum class Edition { System, German, English };
  Action action = Action::Play;
  bool plain = false;
  Edition edition = Edition::System;  // --lang; System: the desktop's language decides
  QStringList args;                   // as given: a restart passes them on unchanged
};

// args without the program name, as given (before Qt takes its options).
CommandLine parseCommandLine(const QStringList& args);

// The English edition unless --lang de, or the first of the desktop's
// interface languages (QLocale::system().uiLanguages()) is German and --lang
// en was not given.
bool englishEdition(const CommandLine& line, const QStringList& uiLanguages);
QString helpText();
QString versionText();

}  // namespace quarn
