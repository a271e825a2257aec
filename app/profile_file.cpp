#include "app/profile_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quarn {

QString profileFilePath(const QString& profileFolder) {
  return QDir(profileFolder).filePath(QString::fromLatin1(kProfileFileName));
}

LocalDateTime localDateTime(const QDateTime& t) {
  const QDate d = t.date();
  const QTime tm = t.time();
  return LocalDateTime{d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second()};
}

void readProfile(const QString& profileFolder, SettingsStore& settings, const LocalDateTime& now,
                 RandomSource& rnd) {
  QDir().mkpath(profileFolder);  // a folder that cannot be made: the read goes on
  std::optional<std::string> text;
  QFile file(profileFilePath(profileFolder));
  if (file.exists()) {
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      text = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else {
      // There, but unreadable: not "missing or empty", so nothing changes.
      return;
    }
  }
  restoreProfile(text, settings, now, rnd);
}

bool writeProfile(const QString& profileFolder, SettingsStore& settings, bool english) {
  const std::string text = profileText(profileFromSettings(settings), english);
  QDir().mkpath(profileFolder);
  // The old file stays whole until the new one is complete and renamed over it.
  QSaveFile file(profileFilePath(profileFolder));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write (a full disk, a size limit) must not be committed: check the
  // count and the flush before the new file replaces the old one.
  const auto size = static_cast<qint64>(text.size());
  if (file.write(text.data(), size) != size || !file.flush() || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    file.commit();  // removes the unfinished new file; the old one stays
    return false;
  }
  return file.commit();
}

}  // namespace quarn
