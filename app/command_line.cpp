#include "app/command_line.h"

namespace quarn {

CommandLine parseCommandLine(const QStringList& args) {
  CommandLine c;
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
  // Plain mode is the one argument "/protmode", compared without regard to
  // case; --protmode is the same for Linux habits.
  if (args.size() == 1 && (args[0].compare(QLatin1String("/protmode"), Qt::CaseInsensitive) == 0 ||
                           args[0] == QLatin1String("--protmode"))) {
    c.plain = true;
  }
  // Anything else (Qt's own options among them) starts the game normally.
  return c;
}

QString helpText() {
  return QStringLiteral(
      "Usage: quarn [--protmode]\n"
      "Nine Men's Morris against the computer.\n"
      "\n"
      "  --protmode, /protmode  plain mode: flat stock columns, no move trail\n"
      "  --help                 show this help and exit\n"
      "  --version              show the version and exit\n"
      "\n"
      "F1 in the game opens the manual.\n");
}

QString versionText() { return QStringLiteral("Quarn 5.02\n"); }

}  // namespace quarn
