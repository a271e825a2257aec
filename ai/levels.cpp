/*
 * Finds a level's row by its number; an unknown number gets the row named by the setting's
 * default.
 */
#include "ai/levels.h"

#include "base/settings.h"

namespace quarn::ai {

namespace {

// Expects digits only: "12" gives 1, then 1 * 10 + 2 = 12.
constexpr int numberOf(std::string_view text) {
  int n = 0;
  for (char c : text) n = n * 10 + (c - '0');
  return n;
}

constexpr const Level& defaultRow() {
  for (const Level& level : kLevels)
    if (level.number == numberOf(settings::kLevel.defaultValue)) return level;
  // Evaluated for a constexpr reference, so reaching this throw stops the build.
  throw "the Level setting's default names no level";
}

}  // namespace

const Level& defaultLevel() {
  static constexpr const Level& row = defaultRow();
  return row;
}

const Level& levelOf(int number) {
  for (const Level& level : kLevels)
    if (level.number == number) return level;
  return defaultLevel();
}

}  // namespace quarn::ai
