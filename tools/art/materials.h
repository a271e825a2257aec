// The surfaces the boards, tables and bars are made of.
#pragma once

#include "paint_kit.h"

namespace quarn::art {

enum class Surface { Wood, Marble, Slate, Granite, Felt, Leather, Steel };

struct Material {
  Surface surface = Surface::Wood;
  Rgb base, second, accent;  // main tone, second tone, grain/vein/speck tone
  float scale = 1;           // larger = finer pattern
  float angle = 0;           // grain or vein direction in radians
  float contrast = 1;        // 0 = flat base colour
  uint32_t seed = 1;
  float plank = 0;           // wood only: plank width in surface units (0 = one piece)
};

// The material's colour at surface coordinates (s, t), roughly pixels.
Rgb shade(const Material& m, float s, float t);

}  // namespace quarn::art
