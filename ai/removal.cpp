// Placeholder until the removal rules land: the final choice only.
#include "ai/strategy.h"
#include "rules/rules.h"

namespace quarn::ai {

int ChooseRemoval(const BoardArray& board, int /*level*/, RandomSource& /*rnd*/) {
  for (int p = 0; p < kPoints; ++p)
    if (mayRemove(board, p, kHuman)) return p;
  return kNoPoint;
}

}  // namespace quarn::ai
