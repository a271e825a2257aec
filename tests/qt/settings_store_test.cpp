// The QSettings store: round trip through the INI file, locale independence.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>

#include "app/settings_store.h"

namespace quarn {
namespace {

TEST(QtSettingsStore, WritesReadBackInANewStoreAndDeletesKeys) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Quarn gen5.ini");
  {
    QtSettingsStore store(file);
    store.write(settings::kLevel, "3");
    store.write(settings::kFirstRequest, "14.12.2026 12:00:00");
    EXPECT_EQ(store.read(settings::kDesign), std::nullopt);
  }
  QtSettingsStore again(file);
  EXPECT_EQ(readInt(again, settings::kLevel), 3);
  EXPECT_EQ(again.read(settings::kFirstRequest), "14.12.2026 12:00:00");
  again.remove(settings::kLevel);
  EXPECT_EQ(readInt(again, settings::kLevel), 2);
}

// A batch's writes are read back at once but reach the file together at its
// end, with a nested batch ending inside it.
TEST(QtSettingsStore, ABatchReachesTheFileAtItsEnd) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Quarn gen5.ini");
  const auto onDisk = [&file] {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  QtSettingsStore store(file);
  {
    const SettingsBatch outer(store);
    store.write(settings::kLevel, "3");
    {
      const SettingsBatch inner(store);
      store.write(settings::kDesign, "7");
    }
    EXPECT_EQ(readInt(store, settings::kLevel), 3);
    EXPECT_FALSE(onDisk().contains("Level=3"));
    EXPECT_FALSE(onDisk().contains("Design=7"));
  }
  EXPECT_TRUE(onDisk().contains("Level=3"));
  EXPECT_TRUE(onDisk().contains("Design=7"));
  store.write(settings::kLevel, "1");  // after the batch: at once again
  EXPECT_TRUE(onDisk().contains("Level=1"));
}

TEST(QtSettingsStore, AHalfWrittenUnderAGermanLocaleReadsBackAsAHalf) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Quarn gen5.ini");
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const char* oldC = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the test holds either way
  {
    QtSettingsStore store(file);
    writeNumber(store, settings::kWonY, 1.5);
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  std::setlocale(LC_NUMERIC, "C");
  QtSettingsStore store(file);
  EXPECT_EQ(readNumber(store, settings::kWonY), 1.5);
  // A hand-edited decimal comma, unquoted, still reads.
  store.write(settings::kWonC, "2,5");
  EXPECT_EQ(readNumber(store, settings::kWonC), 2.5);
  QLocale::setDefault(saved);
  (void)oldC;
}

}  // namespace
}  // namespace quarn
