// The table of the computer's levels, checked as data: the stored numbers,
// the default, the names the start dialog lists, and draws that can come out.
#include <gtest/gtest.h>

#include "ai/levels.h"
#include "base/settings.h"
#include "game/start_choices.h"

namespace quarn::ai {
namespace {

TEST(Levels, NumbersNamesAndWeightsRiseWithTheLevel) {
  for (std::size_t i = 0; i < kLevels.size(); ++i) {
    const Level& level = kLevels[i];
    EXPECT_EQ(level.number, static_cast<int>(i) + 1) << "the stored values are 1, 2, 3, ...";
    EXPECT_FALSE(level.english.empty());
    EXPECT_FALSE(level.german.empty());
    EXPECT_EQ(start_texts::kLevels[i].english, level.english);
    EXPECT_EQ(start_texts::kLevels[i].german, level.german);
    if (i > 0) {
      EXPECT_GT(level.scoreWeight, kLevels[i - 1].scoreWeight) << level.english;
    }
  }
}

TEST(Levels, EveryStoredValueFindsItsRowAndAnythingElseTheDefault) {
  EXPECT_EQ(std::to_string(defaultLevel().number), settings::kLevel.defaultValue);
  for (const Level& level : kLevels) {
    EXPECT_EQ(&levelOf(level.number), &level);
    EXPECT_EQ(&kLevels[indexOf(level)], &level);
  }
  for (int other : {0, -1, static_cast<int>(kLevels.size()) + 1, 99})
    EXPECT_EQ(&levelOf(other), &defaultLevel()) << other;
}

TEST(Levels, EveryChanceCanComeOutBothWaysOrIsFixed) {
  for (const Level& level : kLevels) {
    for (const Chance& c : {level.dropsRemovalChoice, level.jumpShortcut, level.overlooksLoneLine,
                            level.overlooksThreat, level.overlooksThreatAgain}) {
      if (c.of == 0) {
        EXPECT_TRUE(c.below == 0 || c.below == 1) << level.english;
      } else {
        EXPECT_GT(c.below, 0) << level.english;
        EXPECT_LT(c.below, c.of) << level.english;
      }
    }
    // A second lapse draw follows only a first one, on a value it can give.
    if (level.threatRedrawOn >= 0) {
      EXPECT_GT(level.overlooksThreat.of, level.threatRedrawOn) << level.english;
      EXPECT_GT(level.overlooksThreatAgain.of, 0) << level.english;
    }
    EXPECT_GE(level.forkPointsBelow, 0);
    EXPECT_LE(level.forkPointsBelow, 11);
    EXPECT_GE(level.overlooksExcludedHolderBelow, 0);
    EXPECT_LE(level.overlooksExcludedHolderBelow, 11);
  }
}

}  // namespace
}  // namespace quarn::ai
