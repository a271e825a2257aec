// The profile folder from the environment entries, and the single-instance
// guard's minute stamp.
#include <gtest/gtest.h>

#include "app/startup.h"

namespace quarn {
namespace {

struct ScanCase {
  std::vector<std::string> environment;
  std::string appFolder;
  std::string profileFolder;
};

TEST(StartupScan, HomePathScan) {
  const ScanCase cases[] = {
      // A home path without drive takes the system root's drive; names match
      // without regard to case.
      {{"PATH=C:\\bin", "HomePath=\\Users\\player", "SystemRoot=D:\\Windows"}, "C:\\Games\\Quarn\\",
       "D:\\Users\\player\\Quarn\\"},
      {{"HOMEPATH=\\Users\\player\\", "SYSTEMROOT=E:\\Win"}, "C:\\Games\\", "E:\\Users\\player\\Quarn\\"},
      // A home path with its drive is used unchanged, with the backslash added.
      {{"HomePath=F:\\Home\\anna", "SystemRoot=D:\\Windows"}, "C:\\Games\\", "F:\\Home\\anna\\Quarn\\"},
      // No system root entry: the program's drive.
      {{"HomePath=\\Users\\player"}, "G:\\Games\\Quarn\\", "G:\\Users\\player\\Quarn\\"},
      // No home path: Quarn at the root of the current drive.
      {{"SystemRoot=D:\\Windows"}, "C:\\Games\\", "\\Quarn\\"},
      // The first entry of a name wins; a longer name is another entry.
      {{"HomePathX=\\wrong", "HomePath=\\first", "HomePath=\\second", "SystemRoot=D:\\W"}, "C:\\", "D:\\first\\Quarn\\"},
  };
  for (const ScanCase& c : cases)
    EXPECT_EQ(homePathProfileFolder(c.environment, c.appFolder), c.profileFolder) << c.environment[0];
}

TEST(StartupScan, XftDpiOfTheDesktopResources) {
  const struct {
    const char* resources;
    double dpi;
  } cases[] = {
      {"Xft.dpi:\t192\n", 192},
      {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 120", 120},  // the last line without its end
      {"Xft.dpi:\t96.5\n", 96},  // Qt takes the whole number
      {"Xft.antialias:\t1\n", 0},
      {"Xft.dpi:\tmany\n", 0},
      {"Xft.dpix:\t192\n*Xft.dpi:\t192\n", 0},  // only the entry itself, at a line's start
      {"Xft.dpi:\t99999999999\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(xftDpiOf(c.resources), c.dpi) << c.resources;
}

TEST(StartupScan, OnlyTheFirst255EntriesAreRead) {
  std::vector<std::string> environment(255, "X=1");
  environment.push_back("HomePath=\\late");
  EXPECT_EQ(homePathProfileFolder(environment, "C:\\"), "\\Quarn\\");
}

TEST(StartupScan, HomeEntryOnThisPlatform) {
  EXPECT_EQ(homeProfileFolder({"USER=anna", "HOME=/home/anna"}), "/home/anna/Quarn/");
  EXPECT_EQ(homeProfileFolder({"HOME=/home/anna/"}), "/home/anna/Quarn/");
  EXPECT_EQ(homeProfileFolder({"HOMEPATH=\\Users\\anna"}), "/Quarn/");
}

TEST(InstanceGuard, RefusesASecondCopyWithinTheMinuteUntilReleased) {
  MemorySettings store;
  InstanceGuard first(store);
  const LocalDateTime t{2024, 3, 7, 9, 5, 10};
  ASSERT_TRUE(first.claim(t));
  EXPECT_EQ(store.read(settings::kTimestamp), "07.03.202409:05");

  InstanceGuard second(store);
  LocalDateTime sameMinute = t;
  sameMinute.second = 59;
  EXPECT_FALSE(second.claim(sameMinute));
  EXPECT_EQ(store.read(settings::kTimestamp), "07.03.202409:05");

  // The next minute, or after the first copy has ended, a start is allowed.
  LocalDateTime nextMinute = t;
  nextMinute.minute = 6;
  nextMinute.second = 0;
  EXPECT_TRUE(InstanceGuard(store).claim(nextMinute));
  first.release();
  EXPECT_EQ(store.read(settings::kTimestamp), "");
  EXPECT_TRUE(second.claim(sameMinute));
}

}  // namespace
}  // namespace quarn
