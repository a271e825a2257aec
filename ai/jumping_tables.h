// The rule tables of the computer's jumps, when it is down to three pieces.
#pragma once

#include <array>

#include "ai/pattern.h"
#include "ai/rule_match.h"

namespace quarn::ai::jumping {

using namespace rows;

// The order in which the computer blocks the player's lines while both
// sides jump; each line written a-b-c as in the mill table.
inline constexpr std::array<Mill, 16> kJumpBlockOrder{{
    {11, 15, 13}, {10, 14, 12}, {10, 8, 11}, {12, 9, 13},
    {1, 6, 0}, {1, 4, 2}, {2, 7, 3}, {0, 5, 3},
    {18, 16, 21}, {18, 19, 20}, {21, 22, 23}, {20, 17, 23},
    {6, 8, 19}, {22, 9, 7}, {4, 14, 16}, {17, 15, 5},
}};

// Opening a complete own mill into a fork: one end of the mill jumps onto
// the other line through the mill's middle point, so that the computer
// threatens the mill it opened and that line at once.
inline constexpr std::array<SlideRule, 16> kForkOpenings{{
    {pattern("C 1 4 2; E 14 16"), 2, 14},
    {pattern("C 1 6 0; E 8 19"), 1, 8},
    {pattern("C 0 5 3; E 15 17"), 0, 15},
    {pattern("C 2 7 3; E 9 22"), 2, 9},
    {pattern("C 10 14 12; E 4 16"), 12, 4},
    {pattern("C 12 9 13; E 22 7"), 12, 7},
    {pattern("C 11 15 13; E 17 5"), 13, 5},
    {pattern("C 10 8 11; E 6 19"), 10, 6},
    {pattern("C 18 16 21; E 14 4"), 18, 14},
    {pattern("C 21 22 23; E 9 7"), 21, 9},
    {pattern("C 20 17 23; E 15 5"), 23, 15},
    {pattern("C 18 19 20; E 8 6"), 20, 8},
    {pattern("C 4 14 16; E 10 12"), 4, 12},
    {pattern("C 22 9 7; E 12 13"), 7, 13},
    {pattern("C 17 15 5; E 11 13"), 5, 13},
    {pattern("C 6 8 19; E 10 11"), 6, 11},
}};

}  // namespace quarn::ai::jumping
