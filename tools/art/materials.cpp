#include "materials.h"

namespace quarn::art {
namespace {

Rgb wood(const Material& m, float s, float t) {
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  float a = (s * ca + t * sa) * m.scale;   // along the grain
  float b = (-s * sa + t * ca) * m.scale;  // across the grain
  uint32_t seed = m.seed;
  float plankShade = 0, seam = 0;
  if (m.plank > 0) {
    const float k = b / m.plank;
    const int index = static_cast<int>(std::floor(k));
    const float f = k - std::floor(k);
    seed += 7919u * static_cast<uint32_t>(index + 1000);
    plankShade = (lattice(index, 3, m.seed) - 0.5f) * 0.14f;
    a += lattice(index, 5, m.seed) * 900;  // planks are cut from different logs
    const float edge = std::min(f, 1 - f) * m.plank;  // distance to the seam in units
    seam = 1 - smooth(0.0f, 1.6f, edge);
  }
  const float warp = fbm(a * 0.0035f, b * 0.018f, seed, 4);
  const float slow = fbm(a * 0.0012f, b * 0.004f, seed + 3, 3);
  const float phase = b * 0.032f + warp * 6 + slow * 5;
  float ring = 0.5f + 0.5f * std::sin(phase * 6.2831853f);
  ring = ring * ring * ring;  // thin dark late-wood bands
  const float fibre = fbm(a * 0.012f, b * 0.55f, seed + 11, 3);
  const float pores = noise(a * 0.09f, b * 1.3f, seed + 17);
  Rgb c = mix(m.base, m.second, clamp01(slow * 1.4f - 0.2f) * m.contrast);
  c = mix(c, m.accent, ring * 0.45f * m.contrast);
  c = c * (1 + (fibre - 0.5f) * 0.22f * m.contrast - (pores > 0.86f ? 0.05f * m.contrast : 0));
  c = c * (1 + plankShade - seam * 0.45f);
  return c;
}

// A vein along the zero line of a signed noise field: a soft core whose
// width follows `width`, with a faint halo that fades into the stone.
float vein(float field, float width) {
  const float d = std::fabs(field);
  return 0.75f * (1 - smooth(0.0f, width, d)) + 0.25f * (1 - smooth(0.0f, width * 5, d));
}

Rgb marble(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  // The stone is stretched a little along the bedding direction.
  const float x = (s * ca + t * sa) * 0.0028f, y = (-s * sa + t * ca) * 0.0042f;
  // Twice-warped fractal noise: the folds of the stone.
  const float qx = fbm(x, y, m.seed, 4) - 0.5f, qy = fbm(x + 5.2f, y + 1.3f, m.seed + 1, 4) - 0.5f;
  const float rx = fbm(x + 2.5f * qx + 1.7f, y + 2.5f * qy + 9.2f, m.seed + 2, 4) - 0.5f;
  const float ry = fbm(x + 2.5f * qx + 8.3f, y + 2.5f * qy + 2.8f, m.seed + 3, 4) - 0.5f;
  const float wx = x + 2.2f * rx, wy = y + 2.2f * ry;
  const float cloud = fbm(wx * 1.3f, wy * 1.3f, m.seed + 4, 5);
  // Main veins: thick and thin along their length, strong in places and
  // gone in others.
  const float main = fbm(wx, wy, m.seed + 5, 6) - 0.5f;
  const float mainWidth = 0.006f + 0.02f * smooth(0.3f, 0.75f, fbm(wx * 0.8f + 3, wy * 0.8f, m.seed + 6, 3));
  const float mainFade = smooth(0.38f, 0.62f, fbm(wx * 0.6f + 11, wy * 0.6f, m.seed + 7, 3));
  // Branches: a finer field, only near the main veins and in lighter tone.
  const float branch = fbm(wx * 2.4f + 20, wy * 2.4f, m.seed + 8, 5) - 0.5f;
  const float branchFade = smooth(0.42f, 0.7f, fbm(wx * 1.1f + 40, wy * 1.1f, m.seed + 9, 3));
  // Hair-fine veins, barely there.
  const float hair = fbm(wx * 6 + 60, wy * 6, m.seed + 10, 3) - 0.5f;
  const float v = std::max({vein(main, mainWidth) * (0.35f + 0.65f * mainFade),
                            vein(branch, 0.008f) * 0.55f * branchFade * (0.4f + 0.6f * mainFade),
                            vein(hair, 0.006f) * 0.18f * smooth(0.5f, 0.7f, cloud)});
  Rgb c = mix(m.base, m.second, smooth(0.3f, 0.7f, cloud) * m.contrast);
  c = mix(c, m.accent, clamp01(v) * 0.72f * m.contrast);
  return c * (0.985f + 0.03f * noise(s * 0.35f, t * 0.35f, m.seed + 13));
}

Rgb slate(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  const float a = s * ca + t * sa, b = -s * sa + t * ca;
  const float layer = fbm(a * 0.0025f, b * 0.03f, m.seed, 5);
  const float cloud = fbm(s * 0.006f, t * 0.006f, m.seed + 4, 3);
  const float grit = fbm(s * 0.45f, t * 0.45f, m.seed + 8, 2);
  const float streak = smooth(0.62f, 0.8f, fbm(a * 0.001f, b * 0.06f, m.seed + 2, 3));
  Rgb c = mix(m.base, m.second, clamp01(layer * 1.5f - 0.25f) * m.contrast);
  c = mix(c, m.accent, streak * 0.35f * m.contrast);
  return c * (0.93f + 0.1f * cloud + (grit - 0.5f) * 0.09f * m.contrast);
}

Rgb granite(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  // Crystals a few units across, each one mineral: pink feldspar (base),
  // grey glassy quartz (second), dark mica (accent) and a few pale ones.
  // A fine warp frays the crystal outlines, so they meet in ragged
  // seams rather than the straight edges of paving stones.
  const float jitter = fbm(s * 0.05f, t * 0.05f, m.seed + 1, 2) - 0.5f;
  const float frayX = fbm(s * 0.45f, t * 0.45f, m.seed + 5, 2) - 0.5f;
  const float frayY = fbm(s * 0.45f + 31, t * 0.45f, m.seed + 6, 2) - 0.5f;
  float f1, f2;
  const uint32_t id =
      cellsWithId(s * 0.13f + jitter + 0.55f * frayX, t * 0.13f - jitter + 0.55f * frayY, m.seed, f1, f2);
  const float kind = static_cast<float>(id & 0xFFFF) / 65536.0f;
  const float tone = static_cast<float>((id >> 16) & 0xFF) / 255.0f;
  Rgb c;
  if (kind < 0.56f) {
    c = mix(m.base, lighten(m.base, 0.18f), tone);
  } else if (kind < 0.84f) {
    // Quartz: light shines into it, darker at its middle than at its rim.
    c = mix(m.second, lighten(m.second, 0.12f), smooth(0.1f, 0.5f, f1));
  } else if (kind < 0.95f) {
    c = mix(m.accent, m.accent * 1.25f, tone);
  } else {
    c = lighten(m.base, 0.3f);
  }
  // Each crystal face is tilted a little: lit on its upper-left side.
  const float tilt = static_cast<float>((id >> 24) & 0xFF) / 255.0f - 0.5f;
  c = c * (1 + 0.06f * tilt);
  // Mottling inside each crystal: inclusions and cleavage.
  const float mottle = fbm(s * 0.3f, t * 0.3f, m.seed + 7 + (id & 7u), 2);
  c = c * (0.95f + 0.1f * mottle);
  // Soft seams where the crystals meet, and a faint cloud over the slab.
  c = c * (1 - 0.1f * (1 - smooth(0.0f, 0.18f, f2 - f1)));
  const float cloud = fbm(s * 0.012f, t * 0.012f, m.seed + 3, 3);
  c = mix(m.base, c, m.contrast) * (0.94f + 0.12f * cloud);
  return c;
}

Rgb felt(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  const float mottle = fbm(s * 0.008f, t * 0.008f, m.seed, 4);
  const float nap = fbm(s * 0.8f, t * 0.8f, m.seed + 2, 2);
  const float fluff = noise(s * 2.2f, t * 2.2f, m.seed + 3);
  Rgb c = mix(m.base, m.second, clamp01(mottle * 1.6f - 0.3f) * m.contrast);
  return c * (1 + (nap - 0.5f) * 0.12f * m.contrast + (fluff - 0.5f) * 0.06f * m.contrast);
}

Rgb leather(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  float f1, f2;
  cells(s * 0.11f, t * 0.11f, m.seed, f1, f2);
  const float crease = 1 - smooth(0.0f, 0.22f, f2 - f1);
  const float mottle = fbm(s * 0.006f, t * 0.006f, m.seed + 3, 4);
  const float grain = noise(s * 0.7f, t * 0.7f, m.seed + 5);
  Rgb c = mix(m.base, m.second, clamp01(mottle * 1.7f - 0.35f) * m.contrast);
  c = mix(c, m.accent, crease * 0.55f * m.contrast);
  return c * (1 + (0.35f - f1) * 0.12f * m.contrast + (grain - 0.5f) * 0.05f);
}

Rgb steel(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  const float a = s * ca + t * sa, b = -s * sa + t * ca;
  const float brush = fbm(a * 0.004f, b * 0.9f, m.seed, 3);
  const float cloud = fbm(s * 0.004f, t * 0.004f, m.seed + 2, 3);
  Rgb c = mix(m.base, m.second, clamp01(cloud * 1.5f - 0.25f) * m.contrast);
  return c * (1 + (brush - 0.5f) * 0.2f * m.contrast);
}

}  // namespace

Rgb shade(const Material& m, float s, float t) {
  switch (m.surface) {
    case Surface::Wood: return wood(m, s, t);
    case Surface::Marble: return marble(m, s, t);
    case Surface::Slate: return slate(m, s, t);
    case Surface::Granite: return granite(m, s, t);
    case Surface::Felt: return felt(m, s, t);
    case Surface::Leather: return leather(m, s, t);
    case Surface::Steel: return steel(m, s, t);
  }
  return m.base;
}

}  // namespace quarn::art
