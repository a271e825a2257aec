#include "app/startup.h"

#include <QtGlobal>

namespace quarn {

namespace {

constexpr int kEnvironmentEntries = 255;

// The rest of the first entry whose name, without regard to case, is name.
QString entryValue(const QStringList& environment, const QString& name, bool* found) {
  const QString prefix = name + QLatin1Char('=');
  const int n = static_cast<int>(std::min<qsizetype>(environment.size(), kEnvironmentEntries));
  for (int i = 0; i < n; ++i) {
    if (environment[i].startsWith(prefix, Qt::CaseInsensitive)) {
      *found = true;
      return environment[i].mid(prefix.size());
    }
  }
  *found = false;
  return {};
}

}  // namespace

QString withTrailingSeparator(const QString& folder, QChar separator) {
  if (folder.endsWith(separator)) return folder;
  return folder + separator;
}

QString homePathProfileFolder(const QStringList& environment, const QString& appFolder) {
  const QChar bs = QLatin1Char('\\');
  bool found = false;
  QString systemRoot = entryValue(environment, QStringLiteral("systemroot"), &found);
  if (!found) systemRoot = appFolder.left(2) + QStringLiteral("\\Windows\\");
  systemRoot = withTrailingSeparator(systemRoot, bs);
  QString home = entryValue(environment, QStringLiteral("homepath"), &found);
  // A home path without its drive lies on the system's drive; none at all
  // is the root of the current drive.
  if (home.startsWith(bs)) home = systemRoot.left(2) + home;
  return withTrailingSeparator(home, bs) + QStringLiteral("Quarn\\");
}

QString homeProfileFolder(const QStringList& environment) {
  bool found = false;
  const QString home = entryValue(environment, QStringLiteral("home"), &found);
  return withTrailingSeparator(home) + QStringLiteral("Quarn/");
}

QString profileFolderFromEnvironment(const QStringList& environment, const QString& appFolder) {
#ifdef Q_OS_WIN
  return homePathProfileFolder(environment, appFolder);
#else
  Q_UNUSED(appFolder);
  return homeProfileFolder(environment);
#endif
}

bool InstanceGuard::claim(const LocalDateTime& now) {
  const std::string stamp = minuteStamp(now);
  if (settings_.read("Temporary", "timestamp").value_or("") == stamp) return false;
  settings_.write("Temporary", "timestamp", stamp);
  return true;
}

void InstanceGuard::refresh(const LocalDateTime& now) { settings_.write("Temporary", "timestamp", minuteStamp(now)); }

void InstanceGuard::release() { settings_.write("Temporary", "timestamp", ""); }

void choosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"),
                                                                         Qt::CaseInsensitive) == 0 ||
                       qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  if (wayland) qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace quarn
