#include "game/texts.h"

namespace quarn {

// GCC 12 at -O3 inlines the concatenations below and then warns that a
// memcpy inside std::string may overlap itself, for a length no string here
// can have: a known false positive of -Wrestrict, silenced for this function.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string movesLeftSuffix(int n, bool english) {
  if (n <= 0) return {};
  if (n == 1) return english ? " (Still 1 remaining move)" : " (Noch 1 verbleibender Zug)";
  const std::string count = " " + std::to_string(n);
  return english ? " (Still" + count + " remaining moves)" : " (Noch" + count + " verbleibende Züge)";
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

std::string clockText(int minutes, int seconds) {
  std::string s = std::to_string(minutes) + ":";
  if (seconds < 10) s += '0';
  return s + std::to_string(seconds);
}

}  // namespace quarn
