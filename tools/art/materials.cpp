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

// A vein across a banded field: 1 on the vein's middle, fading over
// `width` (in units of the band's period) with a faint halo beyond.
float vein(float band, float width) {
  const float d = std::fabs(band - std::floor(band + 0.5f));  // distance to the nearest band line
  return 0.8f * std::exp(-(d * d) / (width * width)) + 0.2f * std::exp(-(d * d) / (16 * width * width));
}

Rgb marble(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  const float a = s * ca + t * sa, b = -s * sa + t * ca;  // along and across the bedding
  // Long veins: bands across the bedding, bent by slow folds so that they
  // meander over the whole slab, fading in and out along their length.
  const float fold = fbm(a * 0.003f, b * 0.0045f, m.seed, 4) - 0.5f;
  const float main = b * 0.0045f + fold * 2.6f;
  const float mainStrength = smooth(0.35f, 0.65f, fbm(a * 0.004f + 11, b * 0.004f, m.seed + 7, 3));
  const float mainVein = vein(main, 0.05f + 0.07f * fbm(a * 0.008f, b * 0.008f, m.seed + 6, 2)) * (0.3f + 0.7f * mainStrength);
  // Branches: a second set of bands at an angle, only near strong parts of
  // the main veins, so that they split off them and die away.
  const float twist = fbm(a * 0.006f + 40, b * 0.006f, m.seed + 8, 4) - 0.5f;
  const float branch = (a * 0.45f + b * 0.9f) * 0.004f + twist * 2.0f;
  const float near = smooth(0.2f, 0.6f, vein(main, 0.25f));
  const float branchVein =
      vein(branch, 0.04f) * 0.6f * near * smooth(0.45f, 0.65f, fbm(a * 0.008f + 70, b * 0.008f, m.seed + 9, 3));
  // A few sharp secondary veins, hair-thin and darker.
  const float crack = (a * -0.7f + b) * 0.003f + (fbm(a * 0.005f + 90, b * 0.005f, m.seed + 10, 3) - 0.5f) * 1.2f;
  const float sharp = vein(crack, 0.01f) * 0.7f * smooth(0.58f, 0.72f, fbm(a * 0.005f + 20, b * 0.005f, m.seed + 11, 3));
  // The ground: soft clouds of the second tone.
  const float cloud = fbm(a * 0.006f, b * 0.008f, m.seed + 4, 5);
  Rgb c = mix(m.base, m.second, smooth(0.3f, 0.75f, cloud) * m.contrast);
  c = mix(c, m.accent, clamp01(std::max(mainVein, branchVein)) * 0.75f * m.contrast);
  c = mix(c, m.accent * 0.8f, clamp01(sharp) * 0.8f * m.contrast);
  return c * (0.99f + 0.02f * noise(s * 0.4f, t * 0.4f, m.seed + 13));
}

Rgb slate(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  const float ca = std::cos(m.angle), sa = std::sin(m.angle);
  const float a = s * ca + t * sa, b = -s * sa + t * ca;
  // Cleft slate: the face split along its layers shows broad, shallow
  // terraces of slightly different tone with soft steps between them, a
  // fine layered grain running across them at the cleavage's angle, and a
  // matte grit. Nothing runs along the rows of the screen.
  const float relief = fbm(s * 0.0045f, t * 0.0045f, m.seed, 4) * 5;
  const float step = relief - std::floor(relief);
  const float terrace = (std::floor(relief) + smooth(0.8f, 1.0f, step)) / 5;  // flat, then a soft step
  const float edge = std::exp(-std::pow((step - 0.9f) / 0.08f, 2.0f));       // the lit lip of each step
  const float layers = fbm(a * 0.004f, b * 0.16f, m.seed + 2, 3);
  const float grit = noise(s * 0.9f, t * 0.9f, m.seed + 8);
  const float cloud = fbm(s * 0.002f, t * 0.002f, m.seed + 4, 3);
  Rgb c = mix(m.base, m.second, clamp01(terrace * 1.2f - 0.1f) * m.contrast);
  c = mix(c, m.accent, edge * 0.12f * m.contrast);
  return c * (0.95f + 0.06f * cloud + (layers - 0.5f) * 0.07f * m.contrast + (grit - 0.5f) * 0.05f * m.contrast);
}

Rgb granite(const Material& m, float s, float t) {
  s *= m.scale;
  t *= m.scale;
  // Dense interlocking crystals a couple of units across, each one mineral:
  // pink feldspar (base), grey glassy quartz (second), sparse black mica
  // (accent) and a few pale grains. Two sizes of crystal, the larger
  // feldspars among finer grains, meet along sharp edges; the slab's
  // overall contrast stays low.
  float f1, f2;
  const uint32_t big = cellsWithId(s * 0.3f, t * 0.3f, m.seed, f1, f2);
  const bool inBig = (big & 0xFF) < 70 && f1 < 0.42f;  // a scatter of larger feldspars
  uint32_t id = big;
  float g1 = f1, g2 = f2;
  if (!inBig) id = cellsWithId(s * 0.62f + 7.3f, t * 0.62f - 2.1f, m.seed + 9, g1, g2);
  const float kind = static_cast<float>((id >> 8) & 0xFFFF) / 65536.0f;
  const float tone = static_cast<float>((id >> 24) & 0xFF) / 255.0f;
  Rgb c;
  if (inBig || kind < 0.5f) {
    c = mix(m.base, lighten(m.base, 0.12f), tone);
  } else if (kind < 0.82f) {
    // Quartz: light shines into it, a little darker at its middle.
    c = mix(m.second * 0.95f, lighten(m.second, 0.08f), smooth(0.05f, 0.4f, g1));
  } else if (kind < 0.93f) {
    c = mix(m.accent, m.accent * 1.2f, tone);
  } else {
    c = lighten(m.base, 0.22f);
  }
  // A fine seam where two grains meet, and a faint cloud over the slab.
  c = c * (1 - 0.06f * (1 - smooth(0.0f, 0.08f, g2 - g1)));
  const float cloud = fbm(s * 0.01f, t * 0.01f, m.seed + 3, 3);
  c = mix(m.base, c, m.contrast) * (0.97f + 0.06f * cloud);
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
