/*
 * Builds the two texts that depend on numbers, the remaining-moves suffix with its own singular
 * and the clock.
 */
#include "game/texts.h"

namespace quarn {

std::string movesLeftSuffix(int n, bool english) {
  if (n <= 0) return {};
  if (n == 1) return english ? " (Still 1 remaining move)" : " (Noch 1 verbleibender Zug)";
  const std::string count = " " + std::to_string(n);
  return english ? " (Still" + count + " remaining moves)" : " (Noch" + count + " verbleibende Züge)";
}

std::string clockText(int minutes, int seconds) {
  std::string s = std::to_string(minutes) + ":";
  // 3 and 7 give 3:07. Minutes do not roll over into hours, so 75 stays 75.
  if (seconds < 10) s += '0';
  return s + std::to_string(seconds);
}

}  // namespace quarn
