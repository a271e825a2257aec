// Profil.txt on disk: the round trip, a new identity, and writes that fail
// without harming the old file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "app/profile_file.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quarn {
namespace {

// Gives the same empty array for a file that can't be opened and for one with no bytes, so
// comparing with it can't tell a missing file from an empty one.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves this helper but not the calling test, which runs on. The destructor
// of f closes the file, so the bytes are on disk on return.
void putFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// saved_ is built before the constructor's body runs, so it holds the default locale from before
// the change, and the destructor puts that one back.
class LocaleGuard {
 public:
  explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
  ~LocaleGuard() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

const LocalDateTime kNow{2026, 12, 14, 9, 5, 7};

TEST(ProfileFileOnDisk, RoundTripUnderAGermanLocale) {
  LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  QTemporaryDir dir;
  const QString folder = dir.filePath("Quarn");  // made when missing
  MemorySettings out;
  out.write(settings::kIdentity, "412345678901");
  writeNumber(out, settings::kWonY, 1.5);
  writeNumber(out, settings::kWonC, 4);
  ASSERT_TRUE(writeProfile(folder, out, false));
  const QByteArray bytes = contents(profileFilePath(folder));
  EXPECT_TRUE(bytes.startsWith("Quarn, Version 5.02 -- Profildatei\r\n"));
  EXPECT_TRUE(bytes.endsWith("[End]\r\n"));
  // The search starts at [Data] because the heading line has a comma of its own.
  EXPECT_FALSE(bytes.mid(bytes.indexOf("[Data]")).contains(','));  // a decimal point whatever the locale

  MemorySettings in;
  ScriptedRandom rnd;
  readProfile(folder, in, kNow, rnd);
  EXPECT_EQ(readSetting(in, settings::kIdentity), "412345678901");
  EXPECT_EQ(readSetting(in, settings::kWonY), "1.5");
  EXPECT_EQ(readNumber(in, settings::kWonC), 4);
}

TEST(ProfileFileOnDisk, MissingOrEmptyFileGivesADigitIdentityWhateverTheShortDate) {
  LocaleGuard us(QLocale(QLocale::English, QLocale::UnitedStates));  // short date 12/14/26
  QTemporaryDir dir;
  const QString folder = dir.filePath("home/Quarn");
  // The first round finds no folder at all. Its readProfile makes the folder, which is what lets
  // putFile place the empty file there in the second round.
  for (bool empty : {false, true}) {
    if (empty) putFile(profileFilePath(folder), QByteArray());
    MemorySettings s;
    // A value left from earlier must not survive the read: WonY is expected to be 0 below, not 9.
    s.write(settings::kWonY, "9");
    ScriptedRandom rnd({0.0});
    readProfile(folder, s, localDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))), rnd);
    EXPECT_TRUE(QDir(folder).exists());
    // 32707 is the time of day in seconds, 9 * 3600 + 5 * 60 + 7; the 12 before it and the 14
    // after it match month and day.
    EXPECT_EQ(readSetting(s, settings::kIdentity), "6" "12" "32707" "14" "10");
    EXPECT_EQ(readNumber(s, settings::kWonY), 0);
  }
}

TEST(ProfileFileOnDisk, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
  QTemporaryDir dir;
  // A plain file stands where the parent folder would have to be, so making the folder fails even
  // for root.
  putFile(dir.filePath("plain_file"), "x");
  MemorySettings s;
  EXPECT_FALSE(writeProfile(dir.filePath("plain_file/Quarn"), s, true));
  EXPECT_EQ(contents(dir.filePath("plain_file")), "x");
}

#ifdef Q_OS_UNIX
// Runs a write in a child process, as an ordinary user even when the tests run
// as root, so that the folder's permissions hold; returns what writeProfile said.
bool writeInChild(const QString& folder, rlim_t fileSizeLimit) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (fileSizeLimit != RLIM_INFINITY) {
      // By default SIGXFSZ would kill the child at the limit. Ignored, it lets the write return an
      // error that writeProfile can report.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    } else if (geteuid() == 0 && setuid(65534) != 0) {
      // Any status but 0 reads as a successful write in the parent, so a child that can't give up
      // root fails the test instead of passing it.
      _exit(3);
    }
    MemorySettings s;
    s.write(settings::kIdentity, "5");
    s.write(settings::kWonY, "100");
    // Status 0 means that writeProfile returned false. _exit skips the destructors and exit
    // handlers copied by fork, so the child doesn't remove the parent's temporary folder.
    _exit(writeProfile(folder, s, true) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that crashes or is killed also gives true, so it can't pass for a cleanly refused
  // write.
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Starts each test with a valid profile on disk and its bytes in old. The values differ from those
// writeInChild uses, so a replaced file shows up in the comparison.
class OldProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.filePath("Quarn");
    MemorySettings s;
    s.write(settings::kIdentity, "123456");
    s.write(settings::kWonY, "12.5");
    ASSERT_TRUE(writeProfile(folder, s, true));
    old = contents(profileFilePath(folder));
  }
  void expectOldFileWhole() {
    EXPECT_EQ(contents(profileFilePath(folder)), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{kProfileFileName});  // no leftovers
  }
  QTemporaryDir dir;
  QString folder;
  QByteArray old;
};

TEST_F(OldProfile, AFolderWithoutWriteAccessLeavesTheOldFile) {
  // The rights for others matter when the tests run as root, since the child then runs as a
  // different user: it may enter and list the folder but not create a file in it.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  // QTemporaryDir makes its folder for the owner alone; another user needs the execute right on it
  // to reach the folder inside.
  QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
  EXPECT_FALSE(writeInChild(folder, RLIM_INFINITY));
  // Write access comes back before the check, so that the temporary folder can be removed even if
  // an expectation fails.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  expectOldFileWhole();
}

TEST_F(OldProfile, AWriteCutOffMidwayLeavesTheOldFileWhole) {
  EXPECT_FALSE(writeInChild(folder, 100));  // the disk takes only 100 bytes of the new file
  expectOldFileWhole();
}
#endif

}  // namespace
}  // namespace quarn
