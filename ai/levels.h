// The computer's levels as data: one row per level, with its names in both
// editions, what a game at it counts for, and every lapse and guard in
// which the strategies differ between levels. A strategy reads its row and
// never compares the level number; a new level is a new row.
#pragma once

#include <array>
#include <string_view>

#include "base/random.h"

namespace quarn::ai {

// A chance drawn from the random source: a draw of `of` that comes out
// below `below`. With `of` 0 nothing is drawn, and `below` 1 means always,
// 0 never. Whether a draw is made at all is part of the rule: it moves the
// random source on.
struct Chance {
  int of = 0;
  int below = 0;
};
inline bool happens(const Chance& c, RandomSource& rnd) { return c.of > 0 ? drawOf(rnd, c.of) < c.below : c.below > 0; }

struct Level {
  int number;  // the value of the "Level" setting
  std::string_view english, german;
  double scoreWeight;  // what a won, lost or drawn game adds to the counts

  // ---- Placing ---------------------------------------------------------------
  bool learnsTraps;          // watches for the player's corner forks and pre-empts the lesson learnt
  int forkPointsBelow;       // takes the player's fork points when the turn's draw of 11 is below this
  bool answersOpenings;      // the opposite corner, the second reply and the late forks
  bool easyOpeningPlans;     // the opening plan is drawn from the easy table
  bool followsMiddleMill;    // builds the inner-ring fork from a middle-ring mill plan
  bool playsCorners;         // the corner play and the outer-ring fork, with their draw of 15

  // ---- Removal -----------------------------------------------------------------
  Chance dropsRemovalChoice;  // the chosen piece is given up for the first free one

  // ---- Jumping ----------------------------------------------------------------
  bool jumpsOnlyIntoMills;    // jumps by its own table, which only completes a mill
  Chance jumpShortcut;        // skips to the positional jump (not when forced)
  int forkOpeningRedrawOf;    // after the draw of 33, the fork-opening draw is made again of this (0: not)
  bool opensForksSurely;      // opens a fork whatever the draw
  Chance overlooksLoneLine;   // passes over a line with one own piece in the positional jump

  // ---- Sliding ----------------------------------------------------------------
  Chance overlooksThreat;     // the first lapse draw: the player's threat is overlooked
  int threatRedrawOn;         // that draw's value that brings a second one (-1: none)
  Chance overlooksThreatAgain;  // the second lapse draw
  bool guardsSecondHolder;    // keeps both pieces that hold a player's mill shut in the emergency jump
  bool slidesOutOfMills;      // IntelligentMove2 and table C after table A and B
  bool playsDifficultPatterns;
  int overlooksExcludedHolderBelow;  // the excluded holder is overlooked when the draw of 11 is below this
};

inline constexpr Chance kNever{0, 0};
inline constexpr Chance kAlways{0, 1};

inline constexpr std::array<Level, 3> kLevels{{
    {.number = 1,
     .english = "Easy",
     .german = "Leicht",
     .scoreWeight = 1.0,
     .learnsTraps = false,
     .forkPointsBelow = 0,
     .answersOpenings = false,
     .easyOpeningPlans = true,
     .followsMiddleMill = false,
     .playsCorners = false,
     .dropsRemovalChoice = kAlways,
     .jumpsOnlyIntoMills = true,
     .jumpShortcut = kNever,
     .forkOpeningRedrawOf = 8,
     .opensForksSurely = false,
     .overlooksLoneLine = {11, 4},
     .overlooksThreat = {11, 4},
     .threatRedrawOn = 2,
     .overlooksThreatAgain = {33, 2},
     .guardsSecondHolder = false,
     .slidesOutOfMills = false,
     .playsDifficultPatterns = false,
     .overlooksExcludedHolderBelow = 4},
    {.number = 2,
     .english = "Normal",
     .german = "Normal",
     .scoreWeight = 1.5,
     .learnsTraps = false,
     .forkPointsBelow = 8,
     .answersOpenings = true,
     .easyOpeningPlans = false,
     .followsMiddleMill = true,
     .playsCorners = false,
     .dropsRemovalChoice = {10, 9},
     .jumpsOnlyIntoMills = false,
     .jumpShortcut = {33, 2},
     .forkOpeningRedrawOf = 0,
     .opensForksSurely = false,
     .overlooksLoneLine = kNever,
     .overlooksThreat = {33, 2},
     .threatRedrawOn = -1,
     .overlooksThreatAgain = kNever,
     .guardsSecondHolder = true,
     .slidesOutOfMills = true,
     .playsDifficultPatterns = false,
     .overlooksExcludedHolderBelow = 0},
    {.number = 3,
     .english = "Difficult",
     .german = "Schwierig",
     .scoreWeight = 2.0,
     .learnsTraps = true,
     .forkPointsBelow = 11,
     .answersOpenings = true,
     .easyOpeningPlans = false,
     .followsMiddleMill = true,
     .playsCorners = true,
     .dropsRemovalChoice = kNever,
     .jumpsOnlyIntoMills = false,
     .jumpShortcut = kNever,
     .forkOpeningRedrawOf = 0,
     .opensForksSurely = true,
     .overlooksLoneLine = kNever,
     .overlooksThreat = kNever,
     .threatRedrawOn = -1,
     .overlooksThreatAgain = kNever,
     .guardsSecondHolder = true,
     .slidesOutOfMills = true,
     .playsDifficultPatterns = true,
     .overlooksExcludedHolderBelow = 0},
}};

// The level of the "Level" setting's default, Normal.
const Level& defaultLevel();
// The level a stored "Level" value plays at. Only the table's numbers are
// ever stored; anything else (a hand-edited file) plays at the default,
// which is also what the start dialog shows for it and what its games count for.
const Level& levelOf(int number);
// A level's place in the table, and so in the start dialog's list.
inline int indexOf(const Level& level) { return static_cast<int>(&level - kLevels.data()); }

}  // namespace quarn::ai
