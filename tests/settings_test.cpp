// Defaults on an empty store, bad stored values, numbers with a half.
#include <gtest/gtest.h>

#include "game/game_reset.h"
#include "base/settings.h"
#include "tests/state_access.h"

namespace quarn {
namespace {

// Checks how settings are read and written through an in-memory store, and what a new game clears.
// A key that is missing or unreadable yields its default, so an empty store is enough to show the
// defaults. The reset tests fill a GameState with leftovers, call Form_Load, and separate the
// fields it clears from those that last until ResetVars and ResetGiveUpCnt run.
TEST(Settings, EmptyStoreReadsTheDefaults) {
  MemorySettings store;
  struct Case {
    const char* section;
    const char* key;
    double value;
  };
  const Case cases[] = {{"Settings", "Level", 2},      {"Settings", "Design", 3},    {"Settings", "Color", 0},
                        {"Settings", "Color_auto", 1}, {"Settings", "Sound", 1},     {"Settings", "Limit", 0},
                        {"Settings", "wonY", 0},       {"Settings", "wonC", 0},      {"Settings", "quick_exit", 0},
                        {"Settings", "IntMove4", 0},   {"Settings", "IntMove4_g", 0}, {"Boot", "id", 0}};
  for (const Case& c : cases) EXPECT_EQ(readNumber(store, c.section, c.key), c.value) << c.key;
  EXPECT_EQ(readSetting(store, "Temporary", "timestamp"), "");
}

TEST(Settings, TextThatIsNotANumberReadsAsTheDefault) {
  MemorySettings store;
  // The whole text has to be one number. A reader that stopped at the first bad character would
  // return 1 for "1.2.3" instead of the default 2. Surrounding blanks are allowed, as " 3 " shows
  // below.
  for (const char* bad : {"", "abc", "2x", "1.2.3", "--1", " "}) {
    store.write(settings::kLevel, bad);
    EXPECT_EQ(readInt(store, settings::kLevel), 2) << '"' << bad << '"';
  }
  store.write(settings::kLevel, " 3 ");
  EXPECT_EQ(readInt(store, settings::kLevel), 3);
}

// Writing uses a point and drops an empty fraction, so 4 is stored as "4". Reading takes a comma
// as well, which keeps a stored "3,5" usable.
TEST(Settings, HalvesSurviveAnyDecimalSeparator) {
  MemorySettings store;
  writeNumber(store, settings::kWonY, 1.5);
  EXPECT_EQ(readSetting(store, settings::kWonY), "1.5");
  EXPECT_EQ(readNumber(store, settings::kWonY), 1.5);
  store.write(settings::kWonY, "3,5");  // written by an older version under a German locale
  EXPECT_EQ(readNumber(store, settings::kWonY), 3.5);
  writeNumber(store, settings::kWonC, 4);
  EXPECT_EQ(readSetting(store, settings::kWonC), "4");
  store.remove(settings::kWonC);
  store.remove(settings::kWonC);  // deleting a missing key does nothing
  EXPECT_EQ(readNumber(store, settings::kWonC), 0);
}

TEST(GameReset, ResetsTheGameButKeepsTrapWatchAndGiveUpCnt) {
  GameState s;
  posOf(s).Board.fill(kHuman);
  posOf(s).HumanPlaced = posOf(s).ComputerPlaced = 9;
  s.SelectedPoint = 4;
  posOf(s).MoveCount = 40;
  s.GameOver = 1;
  memoryOf(s).OpeningPlan = 5;
  memoryOf(s).TrapWatch = 2;
  posOf(s).GiveUpCnt = 7;
  s.ClockMinutes = 3;
  ScriptedRandom rnd({0.99});
  Form_Load(s, rnd, 7);
  EXPECT_EQ(posOf(s).Board, BoardArray{});
  // One sum covers six fields. They started at 9, 9, 40, 1, 5 and 3, so a single one left
  // uncleared makes the sum positive.
  EXPECT_EQ(posOf(s).HumanPlaced + posOf(s).ComputerPlaced + posOf(s).MoveCount + s.GameOver + memoryOf(s).OpeningPlan + s.ClockMinutes, 0);
  EXPECT_EQ(s.SelectedPoint, kNoPoint);
  EXPECT_EQ(s.SoundStamp, kNone);
  // The scripted draw 0.99 fits scaling to 24 points and cutting off the fraction: 23.76 becomes
  // 23, the last point.
  EXPECT_EQ(memoryOf(s).RandomStartPoint, 23);
  EXPECT_EQ(memoryOf(s).TrapWatch, 2);
  EXPECT_EQ(posOf(s).GiveUpCnt, 7);
  ResetVars(s);
  ResetGiveUpCnt(s);
  EXPECT_EQ(memoryOf(s).TrapWatch, 0);
  EXPECT_EQ(posOf(s).GiveUpCnt, 0);
  SetGuestAdd(s, 1);
  EXPECT_EQ(s.GuestAdd, "_g");
  SetGuestAdd(s, 0);
  EXPECT_EQ(s.GuestAdd, "");
}

TEST(GameReset, ReseedsFromTheSecondsDigit) {
  DefaultRandom a, b;
  GameState s1, s2;
  Form_Load(s1, a, 4);
  Form_Load(s2, b, 4);
  EXPECT_EQ(memoryOf(s1).RandomStartPoint, memoryOf(s2).RandomStartPoint);
  // The generators must also agree after loading, so equal digits give the same further draws and
  // not just the same start point.
  EXPECT_EQ(a.next(), b.next());
}

}  // namespace
}  // namespace quarn
