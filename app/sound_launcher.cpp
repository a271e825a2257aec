#include "app/sound_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace quarn {

QtSound::QtSound(const QString& appFolder)
    : playerPath_(soundPlayerPath(appFolder)), available_(soundPlayerAvailable(appFolder)) {}

QString QtSound::soundPlayerPath(const QString& appFolder) {
  const QString folder = appFolder.isEmpty() ? QStringLiteral(".") : appFolder;
  return QDir(folder).filePath(QString::fromLatin1(kSoundPlayerName));
}

bool QtSound::soundPlayerAvailable(const QString& appFolder) {
  const QFileInfo info(soundPlayerPath(appFolder));
  return info.isFile() && info.isExecutable();
}

bool QtSound::playerAvailable() { return available_; }

void QtSound::played(SoundKind /*kind*/, int number) {
  if (number == 0) return;
  startPlayer();
}

void QtSound::warmUp() { startPlayer(); }

bool QtSound::startPlayer() {
  if (!available_) return false;
  // Started detached with no arguments: the player reads its number from the
  // settings store and ends by itself. A failed start is silent; the game goes on.
  return QProcess::startDetached(playerPath_, QStringList{});
}

}  // namespace quarn
