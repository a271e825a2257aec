// Placeholder until the placing strategy lands: the fallback scan only.
#include "ai/strategy.h"

namespace quarn::ai {

Placement ChoosePlacement(GameState& s, int /*level*/, bool /*trapMemorySet*/, RandomSource& rnd) {
  drawOf(rnd, 11);  // r11
  int start = s.RandomStartPoint == 23 ? 0 : s.RandomStartPoint;
  for (int i = 0; i < kPoints; ++i) {
    int p = (start + i) % kPoints;
    if (s.Board[p] == kEmpty) return {p, PlacementKind::WithoutPrompt};
  }
  return {};
}

void TrapRecording(GameState& s, SettingsStore&) { (void)s; }

}  // namespace quarn::ai
