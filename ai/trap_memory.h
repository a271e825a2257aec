// The computer's one lesson: whether the player has ever beaten it with a
// corner fork in the placing phase. A corner fork is a ring corner with the
// two middle points next to it: with the far corners of both ring mills
// empty it threatens two mills at once, and only one can be blocked.
//
// The placing turn at the difficult level watches for such a fork, the mill
// check records the lesson when the player closes the second mill right
// after the block, and from then on the computer takes the corner as soon as
// the player holds its two middle points.
#pragma once

#include <array>
#include <string>

#include "ai/rule_match.h"

namespace quarn::ai {

struct ComputerMemory;  // ai/computer_memory.h

// A ring corner, its two middle points and the far corners of the two ring
// mills through it; middle[i] and far[i] lie on the same mill.
struct TrapCorner {
  int corner;
  std::array<int, 2> middle;
  std::array<int, 2> far;
};

// The twelve corners in the order every test of the trap memory uses.
inline constexpr std::array<TrapCorner, 12> kTrapCorners{{
    {0, {6, 5}, {1, 3}},
    {1, {6, 4}, {0, 2}},
    {3, {7, 5}, {2, 0}},
    {2, {7, 4}, {3, 1}},
    {11, {8, 15}, {10, 13}},
    {10, {8, 14}, {11, 12}},
    {13, {9, 15}, {12, 11}},
    {12, {9, 14}, {13, 10}},
    {20, {19, 17}, {18, 23}},
    {18, {19, 16}, {20, 21}},
    {23, {22, 17}, {21, 20}},
    {21, {22, 16}, {23, 18}},
}};

// The fork laid: the player holds the corner and both middle points, both
// far corners are empty.
inline constexpr std::array<Pattern, 12> kForkLaid = [] {
  std::array<Pattern, 12> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const TrapCorner& t = kTrapCorners[i];
    out[i] = rows::patternOf(0, bit(t.corner) | bit(t.middle[0]) | bit(t.middle[1]), bit(t.far[0]) | bit(t.far[1]));
  }
  return out;
}();

// The fork closed: the player holds the corner, both middle points and one
// far corner, and the computer holds the other far corner (it blocked that
// mill). Two rows per corner, far corner 1 then far corner 2.
inline constexpr std::array<Pattern, 24> kForkClosed = [] {
  std::array<Pattern, 24> out{};
  for (std::size_t i = 0; i < kTrapCorners.size(); ++i) {
    const TrapCorner& t = kTrapCorners[i];
    const PointMask fork = bit(t.corner) | bit(t.middle[0]) | bit(t.middle[1]);
    out[2 * i] = rows::patternOf(bit(t.far[1]), fork | bit(t.far[0]), 0);
    out[2 * i + 1] = rows::patternOf(bit(t.far[0]), fork | bit(t.far[1]), 0);
  }
  return out;
}();

// The pre-emption: the player holds both middle points while the corner and
// both far corners are empty; the computer takes the corner.
inline constexpr std::array<PlaceRule, 12> kTrapPreemption = [] {
  std::array<PlaceRule, 12> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const TrapCorner& t = kTrapCorners[i];
    out[i] = {rows::patternOf(0, bit(t.middle[0]) | bit(t.middle[1]), bit(t.corner) | bit(t.far[0]) | bit(t.far[1])),
               t.corner};
  }
  return out;
}();

// The settings key of the lesson (section settings::kTrapMemory.section):
// "IntMove4", or "IntMove4_g" in guest games (guestAdd "_g").
std::string trapMemoryKey(const std::string& guestAdd);

// The watch of the placing turn: sets TrapWatch to 2 when the player has
// just laid a corner fork, unless a watch is still running.
void WatchForTrap(ComputerMemory& s, const Position& pos);

}  // namespace quarn::ai
