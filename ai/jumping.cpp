// Placeholder until the jumping strategy lands.
#include "ai/strategy.h"

namespace quarn::ai {

Move IntelligentJump_Level1(const BoardArray&) { return {}; }
Move IntelligentJump(const BoardArray&, int, int, RandomSource&) { return {}; }

}  // namespace quarn::ai
