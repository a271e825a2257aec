// The computer's decisions as the game controller asks for them: the
// interface lives with the strategies in ai/ (ai::Strategy), since only the
// computer's own code may hand them its memory.
#pragma once

#include "ai/strategy.h"

namespace quarn {

using ComputerStrategy = ai::Strategy;
using AiStrategy = ai::RuleStrategy;

}  // namespace quarn
