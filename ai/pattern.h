// Board patterns of the computer's rule tables, written as data in the
// notation of the rule lists and matched with three mask operations.
//
//   pattern("C 7 12 21; H 3; E 9; C/H 5; H/E 6; C/E 8")
//
// C: the points hold computer pieces, H: player pieces, E: empty; a pair
// such as C/E allows either value. Points not named are not looked at.
// A malformed text stops the compilation of a constexpr table.
#pragma once

#include <bit>
#include <initializer_list>
#include <string_view>

#include "rules/board.h"

namespace quarn::ai {

struct Pattern {
  PointMask forbidEmpty = 0;
  PointMask forbidHuman = 0;
  PointMask forbidComputer = 0;

  constexpr bool matches(const Position& pos) const {
    return ((pos.empty & forbidEmpty) | (pos.human & forbidHuman) | (pos.computer & forbidComputer)) == 0;
  }
  // The points the pattern looks at.
  constexpr PointMask named() const { return forbidEmpty | forbidHuman | forbidComputer; }
  // The points that must hold exactly one value.
  constexpr PointMask mustBe(PointValue v) const {
    const PointMask empty = forbidHuman & forbidComputer & ~forbidEmpty;
    const PointMask human = forbidEmpty & forbidComputer & ~forbidHuman;
    const PointMask computer = forbidEmpty & forbidHuman & ~forbidComputer;
    return v == kEmpty ? empty : v == kHuman ? human : computer;
  }
};

// A pattern from point sets: computer pieces, player pieces, empty points,
// and points that may hold anything but a player's piece.
constexpr Pattern patternOf(PointMask computer, PointMask human, PointMask empty, PointMask notHuman = 0) {
  Pattern p;
  p.forbidEmpty = computer | human;
  p.forbidHuman = computer | empty | notHuman;
  p.forbidComputer = human | empty;
  return p;
}

constexpr PointMask maskOf(std::initializer_list<int> points) {
  PointMask m = 0;
  for (int p : points) m |= bit(p);
  return m;
}

constexpr int pointCount(PointMask m) { return std::popcount(m); }

// The lowest point of a mask, or kNoPoint for none.
constexpr int lowestPoint(PointMask m) { return m == 0 ? kNoPoint : std::countr_zero(m); }

namespace detail {
[[noreturn]] inline void badPattern() { throw "bad pattern"; }
}  // namespace detail

constexpr Pattern pattern(std::string_view text) {
  Pattern p;
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
  };
  while (true) {
    skipBlanks();
    if (i >= text.size()) break;
    // The code: one letter, or two letters joined by '/'.
    bool allowE = false, allowH = false, allowC = false;
    for (bool more = true; more;) {
      if (i >= text.size()) detail::badPattern();
      switch (text[i]) {
        case 'C': allowC = true; break;
        case 'H': allowH = true; break;
        case 'E': allowE = true; break;
        default: detail::badPattern();
      }
      ++i;
      more = i < text.size() && text[i] == '/';
      if (more) ++i;
    }
    bool anyPoint = false;
    while (true) {
      skipBlanks();
      if (i >= text.size() || text[i] == ';') break;
      if (text[i] < '0' || text[i] > '9') detail::badPattern();
      int point = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') point = point * 10 + (text[i++] - '0');
      if (point >= kPoints) detail::badPattern();
      if (!allowE) p.forbidEmpty |= bit(point);
      if (!allowH) p.forbidHuman |= bit(point);
      if (!allowC) p.forbidComputer |= bit(point);
      anyPoint = true;
    }
    if (!anyPoint) detail::badPattern();
    if (i < text.size()) ++i;  // the ';'
  }
  return p;
}

// A move of the computer: a slide (or jump) from -> to; kNoPoint when none.
struct Move {
  int from = kNoPoint;
  int to = kNoPoint;
  constexpr bool valid() const { return isPoint(from) && isPoint(to); }
  friend constexpr bool operator==(const Move&, const Move&) = default;
};

// The two common rule shapes: take a point, or slide a -> b.
struct PlaceRule {
  Pattern when;
  int at;
};
struct SlideRule {
  Pattern when;
  int from;
  int to;
};

}  // namespace quarn::ai
