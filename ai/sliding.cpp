// The computer's sliding play in the moving phase: IntelligentMove with its
// twelve stages, IntelligentMove3, IntelligentMovesContinued with
// IntelligentMove2 and the emergency jump, and CheckIsBlocked.
//
// Every stage walks its rule list from ai/sliding_tables.h in order. A rule
// whose slide the move executor would refuse (occupied target, no neighbour)
// is passed over as if it had not matched; the first slide it would accept
// is the computer's move and ends the call. Nothing here changes Board.
#include <bit>
#include <cstddef>

#include "ai/computer_memory.h"
#include "ai/levels.h"
#include "ai/sliding_stages.h"
#include "ai/sliding_tables.h"
#include "ai/strategy.h"

namespace quarn::ai {
namespace {

using namespace sliding;

// What ExecuteComputerMove accepts: an empty target next to the piece, or,
// for the emergency jump, any empty target.
bool accepted(const Position& pos, int from, int to, bool jump = false) {
  return isPoint(from) && isPoint(to) && (pos.empty & bit(to)) != 0 && (jump || areNeighbours(from, to));
}

void setExcluded(Exclusions& s, int p1, int p2, int p3) {
  s.p1_nein = p1;
  s.p2_nein = p2;
  s.p3_nein = p3;
}

PointMask pinsOf(const ComputerMemory& s) {
  PointMask pins = 0;
  for (std::size_t i = 0; i < kHoldFlagPoints.size(); ++i)
    if (s.HoldFlags[i] == 1) pins |= bit(kHoldFlagPoints[i]);
  return pins;
}

// One run through the stages after Stage 6: the position, the pins and the
// player's threat as this call sees them, and the points it excludes.
struct Turn {
  Exclusions& excluded;
  Position pos;
  PointMask pins;
  int HumanThreat;
};

constexpr const MoveRule& ruleOf(const MoveRule& r) { return r; }
constexpr const MoveRule& ruleOf(const MillSlide& r) { return r.rule; }

// Tries a rule list in order. Record rules write the excluded points and let
// the evaluation go on; the first acceptable slide is returned.
template <typename Rules>
Move firstSlide(const Rules& rules, Turn& t) {
  for (const auto& entry : rules) {
    const MoveRule& r = ruleOf(entry);
    if (!r.when.matches(t.pos)) continue;
    if ((r.guards & kThreat) != 0 && t.HumanThreat != 1) continue;
    if ((r.guards & kNoThreat) != 0 && t.HumanThreat != 0) continue;
    if (r.pinned() && (t.pins & bit(r.from)) != 0) continue;
    if (r.records()) {
      setExcluded(t.excluded, r.excluded[0], r.excluded[1], r.excluded[2]);
      continue;
    }
    if (accepted(t.pos, r.from, r.to)) return {r.from, r.to};
  }
  return {};
}

// The stages before the pins exist walk their lists with no guards at all.
template <typename Rules>
Move firstUnguardedSlide(const Rules& rules, const Position& pos) {
  for (const auto& entry : rules) {
    const MoveRule& r = ruleOf(entry);
    if (r.when.matches(pos) && accepted(pos, r.from, r.to)) return {r.from, r.to};
  }
  return {};
}

bool anyThreat(const Position& pos) {
  for (const ThreatCombo& t : kThreatCombos)
    if (t.when.matches(pos)) return true;
  return false;
}

PointMask holderPoints(const Position& pos) {
  PointMask held = 0;
  for (const HolderCombo& h : kHoldFlagCombos)
    if (h.when.matches(pos)) held |= bit(h.point);
  return held;
}

bool completeMill(const Position& pos, const Mill& m) { return (pos.computer & millMask(m)) == millMask(m); }

// Stage 10: for the first complete mill of the list that has a point the
// player cannot step into, the slide of the last such point to its first free
// neighbour off the mill.
Move safeOpening(const Position& pos) {
  for (const SafeOpening& o : kSafeOpenings) {
    if (!completeMill(pos, o.mill)) continue;
    Move remembered;
    for (const OpeningPoint& p : o.points) {
      PointMask off = 0;
      for (int n : p.off)
        if (isPoint(n)) off |= bit(n);
      if ((pos.human & off) != 0) continue;  // the player would step into the opened point
      for (int n : p.off) {
        if (isPoint(n) && (pos.empty & bit(n)) != 0) {
          remembered = {p.point, n};
          break;
        }
      }
    }
    if (remembered.valid() && accepted(pos, remembered.from, remembered.to)) return remembered;
  }
  return {};
}

Move intelligentMove2(Turn& t) {
  for (const Mill& m : kMillTable) {
    if (!completeMill(t.pos, m)) continue;
    if (t.HumanThreat == 0) {
      const int from = m[0];
      for (int to = 0; to < kPoints; ++to)
        if (to != from && accepted(t.pos, from, to)) return {from, to};
    } else {
      setExcluded(t.excluded, m[0], m[1], m[2]);
    }
  }
  return {};
}

Blockers checkIsBlocked(const Position& pos, const Level& level) {
  Blockers s;
  for (const HolderCombo& h : kBlockerSearch) {
    if (!h.when.matches(pos)) continue;
    if (s.BlockerPoint1 == kNoPoint) s.BlockerPoint1 = h.point;
    else s.BlockerPoint2 = h.point;
  }
  if (!level.guardsSecondHolder) s.BlockerPoint2 = kNoPoint;
  return s;
}

Move intelligentMovesContinued(Turn& t, const Level& level) {
  if (Move m = firstSlide(kTableA, t); m.valid()) return m;
  if (level.slidesOutOfMills)
    if (Move m = intelligentMove2(t); m.valid()) return m;

  const int computer = std::popcount(t.pos.computer);
  const int human = std::popcount(t.pos.human);
  if (computer == kJumpingPieces && human >= kJumpingPieces) {
    // Emergency jump: the lowest piece that holds no player's mill shut
    // jumps to the lowest empty point.
    const Blockers blockers = checkIsBlocked(t.pos, level);
    for (int from = 0; from < kPoints; ++from) {
      if (from == blockers.BlockerPoint1 || from == blockers.BlockerPoint2) continue;
      if ((t.pos.computer & bit(from)) == 0) continue;
      for (int to = 0; to < kPoints; ++to)
        if (accepted(t.pos, from, to, /*jump=*/true)) return {from, to};
      break;
    }
    return {};
  }

  if (Move m = firstSlide(kTableB, t); m.valid()) return m;
  if (level.slidesOutOfMills)
    if (Move m = firstSlide(kTableC, t); m.valid()) return m;
  return {};
}

}  // namespace

PointMask HolderPoints(const BoardArray& board) { return holderPoints(Position::of(board)); }

Move IntelligentMove3(const BoardArray& board) { return firstUnguardedSlide(kRunningMills, Position::of(board)); }

Blockers CheckIsBlocked(const BoardArray& board, int level) {
  return checkIsBlocked(Position::of(board), levelOf(level));
}

SlideChoice IntelligentMove2(const ComputerMemory& s, const BoardArray& board, int HumanThreat) {
  SlideChoice choice;
  Turn t{choice.excluded, Position::of(board), pinsOf(s), HumanThreat};
  choice.move = intelligentMove2(t);
  return choice;
}

SlideChoice IntelligentMovesContinued(const ComputerMemory& s, const BoardArray& board, int level, int HumanThreat,
                                      const Exclusions& excluded) {
  SlideChoice choice{{}, excluded};
  Turn t{choice.excluded, Position::of(board), pinsOf(s), HumanThreat};
  choice.move = intelligentMovesContinued(t, levelOf(level));
  return choice;
}

SlideChoice IntelligentMove(ComputerMemory& s, const BoardArray& board, int levelNumber, RandomSource& rnd) {
  const Level& level = levelOf(levelNumber);
  const Position pos = Position::of(board);
  SlideChoice choice;  // no points excluded yet
  Exclusions& excluded = choice.excluded;
  const auto played = [&choice](const Move& m) {
    choice.move = m;
    return choice;
  };

  // Stage 1: close an own mill.
  if (Move m = firstUnguardedSlide(kCloseOwnMill, pos); m.valid()) return played(m);

  // Stage 2: the player's threat; the excluded points start afresh.
  int HumanThreat = anyThreat(pos) ? 1 : 0;
  setExcluded(excluded, kNoPoint, kNoPoint, kNoPoint);

  // Stage 3: the lapses of the lower levels. The player's threat is
  // overlooked now and then, and when the last draw is 1 the computer also
  // forgets to run its mills and to block.
  bool drew = false;
  int d = 0;
  const auto lapseDraw = [&](const Chance& overlook) {
    d = drawOf(rnd, overlook.of);
    drew = true;
    if (d < overlook.below) HumanThreat = 0;
  };
  if (level.overlooksThreat.of > 0) lapseDraw(level.overlooksThreat);
  if (drew && d == level.threatRedrawOn) lapseDraw(level.overlooksThreatAgain);
  const bool lapse = drew && d == 1;

  if (!lapse) {
    // Stage 4: running mills.
    if (Move m = firstUnguardedSlide(kRunningMills, pos); m.valid()) return played(m);
    // Stage 5: block the player's threats, whatever Stage 3 decided about them.
    if (Move m = firstUnguardedSlide(kBlockingSlides, pos); m.valid()) return played(m);
  }

  // Stage 6: the hold flags.
  const PointMask held = holderPoints(pos);
  for (std::size_t i = 0; i < kHoldFlagPoints.size(); ++i)
    s.HoldFlags[i] = (held & bit(kHoldFlagPoints[i])) != 0 ? 1 : 0;

  Turn t{excluded, pos, held, HumanThreat};

  // Stage 7: prepared mills.
  if (Move m = firstSlide(kPreparedMills, t); m.valid()) return played(m);

  // Stage 8: patterns of the difficult level.
  if (level.playsDifficultPatterns)
    if (Move m = firstSlide(kDifficultPatterns, t); m.valid()) return played(m);

  // Stage 9: the excluded holder; the easy level sometimes overlooks it.
  const int d9 = drawOf(rnd, 11);
  if (d9 >= level.overlooksExcludedHolderBelow) {
    for (const HolderCombo& h : kExcludedHolders)
      if (h.when.matches(pos)) setExcluded(excluded, h.point, kNoPoint, kNoPoint);
  }

  // Stage 10: open a complete mill where the player cannot step in.
  if (HumanThreat == 0)
    if (Move m = safeOpening(pos); m.valid()) return played(m);

  // Stage 11: opening and re-closing mills.
  if (Move m = firstSlide(kMillCycleRules, t); m.valid()) return played(m);

  // Stage 12: with C 0 1 5 and 6 empty nothing is excluded.
  static constexpr Pattern kClearExclusions = pattern("C 0 1 5; E 6");
  if (kClearExclusions.matches(pos)) setExcluded(excluded, kNoPoint, kNoPoint, kNoPoint);

  return played(intelligentMovesContinued(t, level));
}

}  // namespace quarn::ai
