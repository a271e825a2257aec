// The trap memory: the corner table against the ring mills, and the lesson
// learned through the watch of the placing turn and the recording at the
// start of the mill check, then used in the next game.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ai/strategy.h"
#include "ai/trap_memory.h"
#include "base/settings.h"
#include "rules/rules.h"
#include "tests/ai_choice_helpers.h"
#include "tests/state_access.h"

namespace quarn::ai {
namespace {

using namespace quarn::testing;

TEST(TrapCorners, EveryRingCornerWithItsMiddlePointsAndFarCorners) {
  std::set<int> corners;
  for (const TrapCorner& t : kTrapCorners) {
    EXPECT_TRUE(isRingCorner(t.corner)) << t.corner;
    corners.insert(t.corner);
    std::set<int> mills;
    for (int i = 0; i < 2; ++i) {
      // middle[i] and far[i] with the corner form one ring mill, the corner
      // and far[i] at its ends.
      int found = -1;
      for (int m = 0; m < kMills; ++m)
        if (millMask(kMillTable[m]) == (bit(t.corner) | bit(t.middle[i]) | bit(t.far[i]))) found = m;
      ASSERT_GE(found, 0) << t.corner;
      EXPECT_TRUE(isRingMill(found)) << t.corner;
      EXPECT_EQ(kMillTable[found][1], t.middle[i]) << t.corner;
      mills.insert(found);
    }
    EXPECT_EQ(mills.size(), 2u) << t.corner;
  }
  EXPECT_EQ(corners.size(), 12u);
}

// The board, the computer's memory and the guest's suffix of one game.
struct Scene {
  BoardState s;
  ComputerMind mind;
  std::string GuestAdd;
  ComputerMemory& memory() { return StateTestAccess::of(mind); }
};

// The mill check's duties that the trap memory does not need are no-ops.
class MillCheck : public RulesPort {
 public:
  MillCheck(Scene& g, SettingsStore& settings) : g_(g), settings_(settings) {}
  void trapRecording() override {
    if (!g_.mind.countDownTrapWatch()) return;
    for (int n = TrapRecording(g_.memory(), g_.s.Board); n > 0; --n)
      settings_.write(settings::kTrapMemory.section, trapMemoryKey(g_.GuestAdd), "1");
  }
  void humanMustRemove() override {}
  void computerRemoves() override {}
  bool moveLimitOn() override { return false; }
  void stopClock() override {}
  void stopPromptTimer() override {}
  void showFinished() override {}
  void playerWins() override {}
  void computerWins() override {}
  void draw() override {}

 private:
  Scene& g_;
  SettingsStore& settings_;
};

struct Game : Scene {
  MemorySettings settings;
  MillCheck check{*this, settings};
  ScriptedRandom rnd;

  // The computer's placing turn: choose, place, run the mill check.
  int computerPlaces(int level, int r13 = 0) {
    rnd = ScriptedRandom({drawing(0, 11), drawing(r13, 13)});  // r13 only when a plan is chosen
    const bool memory = readInt(settings, settings::kTrapMemory.section, trapMemoryKey(GuestAdd)) == 1;
    const int p = ChoosePlacement(this->memory(), s.Board, level, memory, rnd).point;
    s.Board[p] = kComputer;
    CheckWin(s, check);
    return p;
  }
  void playerPlaces(int p) {
    s.Board[p] = kHuman;
    CheckWin(s, check);
  }
  std::string stored(const char* key) { return readSetting(settings, "Settings", key); }
};

// The player holds 6 and 5 and places on 0: a fork at corner 0 with 1 and 3
// empty. The computer blocks 1-6-0 at 1.
void layTheFork(Game& g) {
  g.s.Board = boardOf({6, 5}, {18, 23});
  g.playerPlaces(0);
}

TEST(TrapMemory, ClosingTheForkRightAfterTheBlockIsRecorded) {
  struct Case {
    const char* guestAdd;
    const char* written;
    const char* untouched;
  };
  for (const Case& c : {Case{"", "IntMove4", "IntMove4_g"}, Case{"_g", "IntMove4_g", "IntMove4"}}) {
    Game g;
    g.GuestAdd = c.guestAdd;
    layTheFork(g);
    EXPECT_EQ(g.computerPlaces(3), 1);
    EXPECT_EQ(g.mind.memory().TrapWatch, 1);  // the watch saw the fork; the placement's check counted down
    EXPECT_EQ(g.stored(c.written), "0");
    g.playerPlaces(3);  // closes 0-5-3 while the computer holds 1
    EXPECT_EQ(g.mind.memory().TrapWatch, 0);
    EXPECT_EQ(g.stored(c.written), "1") << c.written;
    EXPECT_FALSE(g.settings.read("Settings", c.untouched).has_value()) << c.untouched;
  }
}

TEST(TrapMemory, AWatchThatLapsesRecordsNothing) {
  Game g;
  layTheFork(g);
  EXPECT_EQ(g.computerPlaces(3), 1);
  g.playerPlaces(22);  // elsewhere
  EXPECT_EQ(g.mind.memory().TrapWatch, 0);
  g.s.Board[3] = kHuman;  // closing later is no lesson
  CheckWin(g.s, g.check);
  EXPECT_TRUE(g.settings.values().empty());
}

TEST(TrapMemory, OnlyTheDifficultLevelWatches) {
  for (int level : {1, 2}) {
    Game g;
    layTheFork(g);
    EXPECT_EQ(g.computerPlaces(level), 1) << "level " << level;
    EXPECT_EQ(g.mind.memory().TrapWatch, 0) << "level " << level;
    g.playerPlaces(3);
    EXPECT_TRUE(g.settings.values().empty()) << "level " << level;
  }
}

TEST(TrapMemory, ARunningWatchIsNotRestarted) {
  Game g;
  g.s.Board = boardOf({6, 5, 0}, {18, 23});
  g.memory().TrapWatch = 1;
  g.rnd.push(drawing(0, 11));
  ChoosePlacement(g.memory(), g.s.Board, 3, false, g.rnd);
  EXPECT_EQ(g.mind.memory().TrapWatch, 1);
}

TEST(TrapMemory, TheLessonIsUsedInTheNextGameOfTheSameKind) {
  Game g;
  layTheFork(g);
  g.computerPlaces(3);
  g.playerPlaces(3);
  ASSERT_EQ(g.stored("IntMove4"), "1");

  // A new game: as soon as the player holds 6 and 5 with 0, 1 and 3 empty,
  // the computer takes the corner.
  BoardState next;
  next.Board = boardOf({6, 5}, {18});
  g.s = next;
  g.memory() = ComputerMemory{};
  EXPECT_EQ(g.computerPlaces(3), 0);
  // A guest game does not share a normal game's lesson.
  g.s = next;
  g.memory() = ComputerMemory{};
  g.GuestAdd = "_g";
  EXPECT_EQ(g.computerPlaces(3, 0), 13);  // plan 1
}

}  // namespace
}  // namespace quarn::ai
