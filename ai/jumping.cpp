// The computer's jumps with three pieces: complete an own mill, block the
// player's lines, open a complete mill into a fork, or jump towards a line
// of its own. One-ply rules in fixed scan orders, weakened at the lower
// levels by a few draws.
#include <span>

#include "ai/jumping_tables.h"
#include "ai/levels.h"
#include "ai/strategy.h"

namespace quarn::ai {
namespace {

using namespace jumping;

// The first line in the given order on which side has two pieces and the
// third point is empty; moves the lowest own piece that is allowed to go
// (off that line when completing, any when blocking) to the empty point.
Move fillLine(const Position& pos, std::span<const Mill> order, PointValue side, bool moverOffLine) {
  const PointMask pieces = pos.of(side);
  for (const Mill& m : order) {
    const PointMask line = millMask(m);
    if (pointCount(pieces & line) != 2 || pointCount(pos.empty & line) != 1) continue;
    const PointMask movers = moverOffLine ? pos.computer & ~line : pos.computer;
    const int from = lowestPoint(movers);
    if (from != kNoPoint) return {from, lowestPoint(pos.empty & line)};
  }
  return {};
}

Move completeOwnMill(const Position& pos) { return fillLine(pos, kMillTable, kComputer, true); }

Move blockLine(const Position& pos, std::span<const Mill> order) { return fillLine(pos, order, kHuman, false); }

// The positional jump: two passes over the mills that hold an own piece.
Move positionalJump(const Position& pos, const Level& level, RandomSource& rnd) {
  for (int pass = 1; pass <= 2; ++pass) {
    for (const Mill& m : kMillTable) {
      const PointMask line = millMask(m);
      const int own = pointCount(pos.computer & line);
      if (own == 0) continue;
      // The three pieces form this mill: the sliding strategy opens it.
      if (own == 3) return {};
      if (happens(level.overlooksLoneLine, rnd) && own == 1) continue;
      if (own == 2) {
        for (PointMask movers = pos.computer & ~line; movers != 0; movers &= movers - 1) {
          for (int target : m)
            if ((pos.empty & bit(target)) != 0) return {lowestPoint(movers), target};
        }
      } else if (pass == 2 && (pos.human & line) == 0) {
        const int from = lowestPoint(pos.computer & ~line);
        for (int target : m)
          if (from != kNoPoint && (pos.empty & bit(target)) != 0) return {from, target};
      }
    }
  }
  return {};
}

}  // namespace

Move IntelligentJump_Level1(const BoardArray& board) { return completeOwnMill(Position::of(board)); }

Move IntelligentJump(const BoardArray& board, int levelNumber, int ForcedJump, RandomSource& rnd) {
  const Level& level = levelOf(levelNumber);
  const Position pos = Position::of(board);
  const int h = pointCount(pos.human);

  // At the normal level the computer now and then skips straight to the
  // positional jump, unless it is forced to jump.
  const bool shortcut = ForcedJump != 1 && happens(level.jumpShortcut, rnd);
  if (!shortcut) {
    Move m = completeOwnMill(pos);
    if (m.valid()) return m;
    if (h == 3 && (m = blockLine(pos, kJumpBlockOrder)).valid()) return m;
    if ((m = blockLine(pos, kMillTable)).valid()) return m;
    if (h == 3) {
      int q = drawOf(rnd, 33);
      if (level.forkOpeningRedrawOf > 0) q = drawOf(rnd, level.forkOpeningRedrawOf);
      if (level.opensForksSurely || q > 4) {
        for (const SlideRule& r : kForkOpenings)
          if (r.when.matches(pos)) return {r.from, r.to};
      }
    }
  }
  return positionalJump(pos, level, rnd);
}

}  // namespace quarn::ai
