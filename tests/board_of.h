// A board from the points of the player and of the computer, for tests.
#pragma once

#include <initializer_list>

#include "rules/board.h"

namespace quarn::testing {

inline BoardArray boardOf(std::initializer_list<int> human, std::initializer_list<int> computer) {
  BoardArray b{};
  for (int p : human) b[p] = kHuman;
  for (int p : computer) b[p] = kComputer;
  return b;
}

}  // namespace quarn::testing
