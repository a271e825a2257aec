// Placeholder until the sliding strategy lands: no rule plays.
#include "ai/strategy.h"

namespace quarn::ai {

Move IntelligentMove(GameState& s, int, RandomSource&) {
  s.p1_nein = s.p2_nein = s.p3_nein = kNoPoint;
  s.HoldFlags.fill(0);
  return {};
}

}  // namespace quarn::ai
