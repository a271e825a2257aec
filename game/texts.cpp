#include "game/texts.h"

#include <array>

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
  // 3 and 7 give 3:07. Minutes do not roll over into hours, so 75 stays 75.
  if (seconds < 10) s += '0';
  return s + std::to_string(seconds);
}

namespace {

// The rings from the outside in (points 0-7, 8-15, 16-23) and the eight
// places on a ring as the board shows them.
constexpr std::array<TextPair, 3> kRings{{
    {"outer ring", "äußerer Ring"}, {"middle ring", "mittlerer Ring"}, {"inner ring", "innerer Ring"}}};
enum Place { TopLeft, TopMiddle, TopRight, LeftMiddle, RightMiddle, BottomLeft, BottomMiddle, BottomRight };
constexpr std::array<TextPair, 8> kPlaces{{{"top left", "oben links"},
                                           {"top middle", "oben Mitte"},
                                           {"top right", "oben rechts"},
                                           {"left middle", "links Mitte"},
                                           {"right middle", "rechts Mitte"},
                                           {"bottom left", "unten links"},
                                           {"bottom middle", "unten Mitte"},
                                           {"bottom right", "unten rechts"}}};
constexpr std::array<Place, 24> kPointPlaces{
    BottomLeft, TopLeft,    TopRight,  BottomRight, TopMiddle,  BottomMiddle, LeftMiddle, RightMiddle,
    LeftMiddle, RightMiddle, TopLeft,  BottomLeft,  TopRight,   BottomRight,  TopMiddle,  BottomMiddle,
    TopMiddle,  BottomMiddle, TopLeft, LeftMiddle,  BottomLeft, TopRight,     RightMiddle, BottomRight};

}  // namespace

std::string pointPlace(int p, bool english) {
  if (p < 0 || p >= static_cast<int>(kPointPlaces.size())) return {};
  return std::string(kRings[p / 8].in(english)) + ", " + std::string(kPlaces[kPointPlaces[p]].in(english));
}

std::string pointName(int p, int content, bool english) {
  const TextPair& what = content == 1 ? texts::kYourPiece : content == 2 ? texts::kComputerPiece : texts::kEmptyPoint;
  return pointPlace(p, english) + ": " + std::string(what.in(english));
}

}  // namespace quarn
