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

Rgb marble(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  // Clouds of the two tones, a few long wandering veins that fade in and
  // out with a soft halo, and a sparse net of hair-fine veins.
  const float cloud = fbm(s * 0.003f, t * 0.003f, m.seed + 9, 5);
  const float warp = fbm(s * 0.002f, t * 0.002f, m.seed, 5), detail = fbm(s * 0.007f + 30, t * 0.007f, m.seed + 1, 4);
  const float phase = (s * ca + t * sa) * 0.0028f + warp * 6.0f + detail * 1.4f;
  const float ridge = 1 - std::fabs(std::sin(phase * 3.14159265f));
  const float fade = smooth(0.32f, 0.68f, fbm(s * 0.004f + 70, t * 0.004f, m.seed + 2, 3));
  const float vein = (std::pow(ridge, 26.0f) * 0.85f + std::pow(ridge, 6.0f) * 0.14f) * fade;
  const float turb2 = turbulence(s * 0.009f + 40, t * 0.009f, m.seed + 5, 4);
  const float fineRidge = 1 - std::fabs(std::sin((s * sa - t * ca) * 0.006f + turb2 * 3.5f));
  const float fine = std::pow(fineRidge, 40.0f) * smooth(0.5f, 0.75f, cloud + 0.2f * turb2);
  Rgb c = mix(m.base, m.second, clamp01(cloud * 2.0f - 0.55f) * m.contrast);
  c = mix(c, m.accent, clamp01(vein + fine * 0.15f) * m.contrast);
  return c * (0.98f + 0.04f * noise(s * 0.4f, t * 0.4f, m.seed + 13));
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
  const float cloud = fbm(s * 0.02f, t * 0.02f, m.seed, 3);
  Rgb c = mix(m.base, m.second, clamp01(cloud * 1.8f - 0.4f) * m.contrast);
  const float dark = noise(s * 0.32f, t * 0.32f, m.seed + 3) * 0.7f + noise(s * 0.9f, t * 0.9f, m.seed + 4) * 0.3f;
  const float light = noise(s * 0.38f + 50, t * 0.38f, m.seed + 5) * 0.7f + noise(s * 1.1f, t * 1.1f, m.seed + 6) * 0.3f;
  c = mix(c, m.accent, smooth(0.66f, 0.76f, dark) * 0.65f * m.contrast);
  c = mix(c, lighten(m.base, 0.45f), smooth(0.72f, 0.82f, light) * 0.5f * m.contrast);
  return c * (0.96f + 0.08f * noise(s * 2.1f, t * 2.1f, m.seed + 7));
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
