#include "app/command_line.h"

namespace quarn {

CommandLine parseCommandLine(const QStringList& args) {
  CommandLine c;
  c.args = args;
  for (const QString& a : args) {
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      c.action = CommandLine::Action::Help;
      return c;
    }
    if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
      c.action = CommandLine::Action::Version;
      return c;
    }
  }
  // "--lang X" goes first, whatever X is; only "de" and "en" choose.
  QStringList rest;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--lang") && i + 1 < args.size()) {
      const QString value = args[++i];
      if (value == QLatin1String("de")) c.edition = CommandLine::Edition::German;
      if (value == QLatin1String("en")) c.edition = CommandLine::Edition::English;
      continue;
    }
    rest << args[i];
  }
  // Plain mode is the one argument "/protmode", compared without regard to
  // case; --protmode is the same for Linux habits.
  if (rest.size() == 1 && (rest[0].compare(QLatin1String("/protmode"), Qt::CaseInsensitive) == 0 ||
                           rest[0] == QLatin1String("--protmode"))) {
    c.plain = true;
  }
  // Anything else (Qt's own options among them) starts the game normally.
  return c;
}

bool englishEdition(const CommandLine& line, const QStringList& uiLanguages) {
  if (line.edition != CommandLine::Edition::System) return line.edition == CommandLine::Edition::English;
  if (uiLanguages.isEmpty()) return true;
  // "de", "de-DE", "de_AT", ...
  const QString first = uiLanguages.first();
  const bool german = first.startsWith(QLatin1String("de"), Qt::CaseInsensitive) &&
                      (first.size() == 2 || first[2] == QLatin1Char('-') || first[2] == QLatin1Char('_'));
  return !german;
}

QString helpText() {
  return QStringLiteral(
      "Usage: quarn [--lang de|en] [--protmode]\n"
      "Nine Men's Morris against the computer.\n"
      "\n"
      "  --lang de|en           the German or the English edition (default: the\n"
      "                         desktop's language)\n"
      "  --protmode, /protmode  plain mode: flat stock columns, no move trail\n"
      "  --help                 show this help and exit\n"
      "  --version              show the version and exit\n"
      "\n"
      "F1 in the game opens the manual.\n");
}

QString versionText() { return QStringLiteral("Quarn 5.02\n"); }

}  // namespace quarn
