// Quarn_Ext, the game's sound player. Started with no arguments, it reads the
// number of the sound to play from "Temporary" "Sound" of the game's settings
// store and plays sounds/<number>.wav from its own folder. Without a number
// from 1 to 16 it plays nothing (the game starts it that way once to warm it
// up). It never shows a window and is gone within three seconds whatever
// happens, also when there is no sound device.

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "app/settings_store.h"

namespace {

// The player gives up at this moment, and is ended outright a little later if
// the audio system does not let it go.
constexpr int kDeadlineMs = 2400;
constexpr auto kHardStop = std::chrono::milliseconds(2600);

// The sound number in the store, or nothing when the key is missing or does
// not hold a whole number from 1 to 16.
std::optional<int> pendingSound() {
  quarn::QtSettingsStore store;
  const std::optional<std::string> text = store.read("Temporary", "Sound");
  if (!text) return std::nullopt;
  bool ok = false;
  const int number = QString::fromStdString(*text).trimmed().toInt(&ok);
  if (!ok || number < 1 || number > 16) return std::nullopt;
  return number;
}

std::uint32_t le32(const char* p) {
  return static_cast<std::uint8_t>(p[0]) | static_cast<std::uint8_t>(p[1]) << 8 |
         static_cast<std::uint8_t>(p[2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[3])) << 24;
}

// The playing time of a PCM WAV file in milliseconds, or nothing when the file
// cannot be read as one.
std::optional<int> wavLengthMs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = file.read(4096);
  if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return std::nullopt;
  std::uint32_t byteRate = 0;
  for (qsizetype at = 12; at + 8 <= head.size();) {
    const QByteArray id = head.mid(at, 4);
    const std::uint32_t size = le32(head.constData() + at + 4);
    if (id == "fmt " && at + 20 <= head.size()) byteRate = le32(head.constData() + at + 16);
    if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      return static_cast<int>(static_cast<std::uint64_t>(size) * 1000 / byteRate);
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever the audio system does, the process ends in time.
  std::thread([] {
    std::this_thread::sleep_for(kHardStop);
    std::_Exit(0);
  }).detach();

  QCoreApplication app(argc, argv);

  const std::optional<int> number = pendingSound();
  if (!number) return 0;  // nothing to play: the warm-up
  const QString path = QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("sounds/%1.wav").arg(*number));
  const std::optional<int> length = wavLengthMs(path);
  if (!length) return 0;
  if (QMediaDevices::defaultAudioOutput().isNull()) return 0;  // no sound device

  QSoundEffect effect;
  bool started = false;
  QObject::connect(&effect, &QSoundEffect::statusChanged, &app, [&] {
    if (effect.status() == QSoundEffect::Ready && !started) {
      started = true;
      effect.play();
      // The sound's own length plus a little for the device to drain.
      QTimer::singleShot(*length + 150, &app, &QCoreApplication::quit);
    } else if (effect.status() == QSoundEffect::Error) {
      QCoreApplication::quit();
    }
  });
  QObject::connect(&effect, &QSoundEffect::playingChanged, &app, [&] {
    if (started && !effect.isPlaying()) QTimer::singleShot(50, &app, &QCoreApplication::quit);
  });
  QTimer::singleShot(kDeadlineMs, &app, &QCoreApplication::quit);
  effect.setSource(QUrl::fromLocalFile(path));
  return app.exec();
}
