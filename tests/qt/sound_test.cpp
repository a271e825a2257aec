// The sounds in the program's folder, the sound player Quarn_Ext and the
// game's sound port QtSound.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/settings_store.h"
#include "app/sound_launcher.h"

namespace quarn {
namespace {

const QString kProgramDir = QStringLiteral(QUARN_PROGRAM_DIR);

// ---- The sound files ---------------------------------------------------------------------

struct Wav {
  int rate = 0;
  std::vector<double> samples;  // mono, full scale = 1
  double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

std::uint32_t le(const QByteArray& b, qsizetype at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// Reads a 16-bit mono PCM WAV file; nothing for anything else.
std::optional<Wav> readWav(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray b = f.readAll();
  if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return std::nullopt;
  Wav wav;
  bool pcm16mono = false;
  for (qsizetype at = 12; at + 8 <= b.size();) {
    const QByteArray id = b.mid(at, 4);
    const qsizetype size = le(b, at + 4, 4);
    if (id == "fmt ") {
      pcm16mono = le(b, at + 8, 2) == 1 && le(b, at + 10, 2) == 1 && le(b, at + 22, 2) == 16;
      wav.rate = static_cast<int>(le(b, at + 12, 4));
    } else if (id == "data") {
      if (!pcm16mono || wav.rate <= 0 || at + 8 + size > b.size()) return std::nullopt;
      for (qsizetype i = 0; i + 1 < size; i += 2)
        wav.samples.push_back(static_cast<std::int16_t>(le(b, at + 8 + i, 2)) / 32768.0);
      return wav;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// The loudest 50 ms (RMS) in dB below full scale.
double loudnessDb(const Wav& w) {
  const std::size_t window = w.rate / 20;
  double best = 0;
  for (std::size_t start = 0; start < w.samples.size(); start += window / 10) {
    double sum = 0;
    for (std::size_t i = start; i < std::min(w.samples.size(), start + window); ++i) sum += w.samples[i] * w.samples[i];
    best = std::max(best, std::sqrt(sum / window));
  }
  return 20 * std::log10(best);
}

// Correlation of two sounds over their common length (1 for the same sound).
double similarity(const Wav& a, const Wav& b) {
  const std::size_t n = std::min(a.samples.size(), b.samples.size());
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += a.samples[i] * b.samples[i];
    aa += a.samples[i] * a.samples[i];
    bb += b.samples[i] * b.samples[i];
  }
  return aa > 0 && bb > 0 ? std::abs(ab) / std::sqrt(aa * bb) : 1.0;
}

class SoundFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sounds_.clear();
    for (int n = 1; n <= 16; ++n) sounds_.push_back(readWav(kProgramDir + QStringLiteral("/sounds/%1.wav").arg(n)));
  }
  static std::vector<std::optional<Wav>> sounds_;
};
std::vector<std::optional<Wav>> SoundFiles::sounds_;

TEST_F(SoundFiles, EverySoundIsAShortCleanWavOfEvenLoudness) {
  std::vector<double> loudness;
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE(n);
    const std::optional<Wav>& w = sounds_[n - 1];
    ASSERT_TRUE(w.has_value()) << "sounds/" << n << ".wav missing or not 16-bit mono PCM";
    EXPECT_GE(w->seconds(), 0.05);
    EXPECT_LE(w->seconds(), 2.5);
    double peak = 0;
    for (double x : w->samples) peak = std::max(peak, std::abs(x));
    EXPECT_LT(peak, 0.95) << "too close to full scale";
    // It starts and ends quietly: no click at either end.
    EXPECT_LT(std::abs(w->samples.front()), 0.01);
    EXPECT_LT(std::abs(w->samples.back()), 0.01);
    loudness.push_back(loudnessDb(*w));
    EXPECT_GT(loudness.back(), -22.0);
    EXPECT_LT(loudness.back(), -10.0);
  }
  const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
  EXPECT_LT(*loudest - *quietest, 3.0) << "the sounds differ in loudness";
}

TEST_F(SoundFiles, NoTwoSoundsAreAlike) {
  for (int a = 0; a < 16; ++a)
    for (int b = a + 1; b < 16; ++b) {
      if (!sounds_[a] || !sounds_[b]) GTEST_FAIL() << "a sound file is missing";
      EXPECT_LT(similarity(*sounds_[a], *sounds_[b]), 0.9) << "sounds " << a + 1 << " and " << b + 1;
    }
}

// ---- The sound player ---------------------------------------------------------------------

// Runs Quarn_Ext with its own settings store (XDG_CONFIG_HOME) holding the
// given "Temporary" "Sound" value (none: the key is missing), with no sound
// device or with whatever device this machine has; returns how long it ran in
// ms, or -1 if it did not end cleanly.
enum class Device { None, ThisMachine };
qint64 runPlayer(const std::optional<std::string>& sound, Device device = Device::None) {
  QTemporaryDir config;
  if (sound) QtSettingsStore(config.filePath(QStringLiteral("Quarn/Quarn gen5.ini"))).write(settings::kSoundNumber, *sound);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (device == Device::None)
    env.insert(QStringLiteral("PULSE_SERVER"), config.filePath(QStringLiteral("no-such-sound-server")));
  QProcess player;
  player.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  player.start(kProgramDir + QStringLiteral("/Quarn_Ext"), {});
  if (!player.waitForStarted(5000) || !player.waitForFinished(10000)) {
    player.kill();
    player.waitForFinished(1000);
    return -1;
  }
  const qint64 ms = clock.elapsed();
  return player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0 ? ms : -1;
}

TEST(SoundPlayer, WithNothingToPlayEndsAtOnce) {
  // The warm-up deletes the key; numbers outside 1..16 are nothing to play either.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>{}, std::optional<std::string>{"0"}, std::optional<std::string>{"17"},
        std::optional<std::string>{"x"}}) {
    SCOPED_TRACE(value.value_or("(missing)"));
    const qint64 ms = runPlayer(value);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 1500);
  }
}

TEST(SoundPlayer, WithASoundEndsWithinFiveSecondsWithOrWithoutADevice) {
  // 14 is the longest sound; the player allows for a sound server that
  // starts it up to two seconds late.
  for (const Device device : {Device::None, Device::ThisMachine})
    for (const char* value : {"1", "14"}) {
      SCOPED_TRACE(std::string(value) + (device == Device::None ? " without a device" : " on this machine"));
      const qint64 ms = runPlayer(std::string(value), device);
      EXPECT_GE(ms, 0);
      EXPECT_LT(ms, 5000);
    }
}

TEST(SoundPlayer, LoadsNoLibraryBeforeItHasReadTheStore) {
  // The game may write the next sound's number while this player starts, so
  // the player reads the store before any audio or Qt library is mapped: it
  // links none of them and loads them itself afterwards.
  QProcess readelf;
  readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), kProgramDir + QStringLiteral("/Quarn_Ext")});
  ASSERT_TRUE(readelf.waitForFinished(10000));
  const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
  ASSERT_TRUE(dynamic.contains(QStringLiteral("(NEEDED)")));
  EXPECT_FALSE(dynamic.contains(QStringLiteral("libQt6"))) << dynamic.toStdString();
  EXPECT_FALSE(dynamic.contains(QStringLiteral("libpulse"))) << dynamic.toStdString();
}

// ---- The game's sound port ----------------------------------------------------------------

// A stand-in sound player that notes each start in a file beside itself.
void writeFakePlayer(const QString& folder, bool executable) {
  QFile f(QtSound::soundPlayerPath(folder));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\necho started >> \"$(dirname \"$0\")/starts\"\n");
  f.close();
  QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
  if (executable) p |= QFile::ExeOwner;
  f.setPermissions(p);
}

// How many times the stand-in has been started: waits until `expected` starts
// are seen (a short while when none are expected).
int startsSeen(const QString& folder, int expected) {
  const auto count = [&] {
    QFile f(QDir(folder).filePath(QStringLiteral("starts")));
    return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
  };
  QElapsedTimer clock;
  clock.start();
  const int patienceMs = expected == 0 ? 300 : 3000;
  while (count() < expected || (expected == 0 && clock.elapsed() < patienceMs)) {
    if (clock.elapsed() > patienceMs) break;
    QThread::msleep(20);
  }
  return count();
}

TEST(QtSound, ThePlayerIsAvailableOnlyAsAnExecutableFile) {
  QTemporaryDir missing;
  EXPECT_FALSE(QtSound::soundPlayerAvailable(missing.path()));

  QTemporaryDir plain;
  writeFakePlayer(plain.path(), false);
  EXPECT_FALSE(QtSound::soundPlayerAvailable(plain.path()));

  QTemporaryDir folderNamedLikeIt;
  ASSERT_TRUE(QDir(folderNamedLikeIt.path()).mkdir(QString::fromLatin1(kSoundPlayerName)));
  EXPECT_FALSE(QtSound::soundPlayerAvailable(folderNamedLikeIt.path()));

  QTemporaryDir ready;
  writeFakePlayer(ready.path(), true);
  EXPECT_TRUE(QtSound::soundPlayerAvailable(ready.path()));
  EXPECT_TRUE(soundPlayerAvailable(ready.path() + QLatin1Char('/')));

  // Decided once: a player that appears later is not used.
  QtSound early(missing.path());
  writeFakePlayer(missing.path(), true);
  EXPECT_FALSE(early.playerAvailable());
  early.played(SoundKind::Placed, 3);
  EXPECT_EQ(startsSeen(missing.path(), 0), 0);
}

TEST(QtSound, StartsThePlayerOnlyForAWrittenNumberAndForTheWarmUp) {
  QTemporaryDir dir;
  writeFakePlayer(dir.path(), true);
  QtSound sound(dir.path());
  ASSERT_TRUE(sound.playerAvailable());

  sound.played(SoundKind::Moved, 0);  // dropped or switched off: nothing written, nothing started
  EXPECT_EQ(startsSeen(dir.path(), 0), 0);
  sound.played(SoundKind::Moved, 7);
  EXPECT_EQ(startsSeen(dir.path(), 1), 1);
  sound.warmUp();
  EXPECT_EQ(startsSeen(dir.path(), 2), 2);
}

}  // namespace
}  // namespace quarn
