#include "pieces.h"

namespace quarn::art {
namespace {

// A short cylinder seen from above and in front: the top face, the side band
// below it and the lower rim, all centred horizontally.
struct Shape {
  int width, height;
  float cx, rx;          // horizontal centre and half width
  float topCy, topRy;    // top face ellipse
  float baseCy, baseRy;  // lower rim ellipse
};

constexpr Shape kBoardShape{45, 41, 22.5f, 22.5f, 12.5f, 11.8f, 28.5f, 11.5f};
constexpr Shape kStockShape{45, 45, 22.5f, 22.5f, 16.5f, 15.3f, 26.5f, 15.3f};

enum Part { Outside, Top, Side };

Part partAt(const Shape& s, float px, float py) {
  const float nx = (px - s.cx) / s.rx;
  if (std::fabs(nx) > 1) return Outside;
  const float ty = (py - s.topCy) / s.topRy;
  if (nx * nx + ty * ty <= 1) return Top;
  const float by = (py - s.baseCy) / s.baseRy;
  if ((py >= s.topCy && py <= s.baseCy) || nx * nx + by * by <= 1) return Side;
  return Outside;
}

struct Finish {
  Rgb base, vein;
  float gloss;
};

Finish finishOf(PieceLook look, bool white) {
  switch (look) {
    case PieceLook::Classic:
      return white ? Finish{rgb(232, 221, 198), rgb(214, 200, 172), 0.32f}
                   : Finish{rgb(50, 43, 38), rgb(66, 56, 48), 0.5f};
    case PieceLook::Stone:
      return white ? Finish{rgb(224, 222, 216), rgb(146, 148, 156), 0.2f}
                   : Finish{rgb(52, 54, 58), rgb(128, 130, 136), 0.22f};
    case PieceLook::Metal:
      return white ? Finish{rgb(206, 212, 221), rgb(240, 243, 248), 0.85f}
                   : Finish{rgb(44, 49, 60), rgb(96, 104, 118), 0.8f};
  }
  return {};
}

// The surface pattern of the material at pixel position (x, y) of an
// unsquashed view; r is the distance from the centre of the top face (0..1).
Rgb material(PieceLook look, const Finish& f, float x, float y, float r, uint32_t seed) {
  switch (look) {
    case PieceLook::Classic: {
      const float grain = fbm(x * 0.08f, y * 0.5f, seed, 3);
      return f.base * (1 + (grain - 0.5f) * 0.1f);
    }
    case PieceLook::Stone: {
      const float turb = turbulence(x * 0.05f, y * 0.05f, seed, 4);
      const float vein = std::pow(1 - std::fabs(std::sin((x * 0.06f + y * 0.035f + turb * 2.6f) * 3.14159f)), 10.0f);
      const float cloud = fbm(x * 0.09f, y * 0.09f, seed + 3, 3);
      return mix(f.base * (0.94f + 0.1f * cloud), f.vein, vein * 0.6f);
    }
    case PieceLook::Metal: {
      const float brush = noise(r * 70, 0.5f, seed) * 0.6f + noise(r * 160, 3.5f, seed + 1) * 0.4f;
      return f.base * (0.95f + 0.1f * brush);
    }
  }
  return f.base;
}

Rgb shadeSample(const Shape& s, PieceLook look, const Finish& f, Part part, float px, float py, uint32_t seed) {
  const float nx = std::clamp((px - s.cx) / s.rx, -1.0f, 1.0f);
  if (part == Top) {
    const float ny = (py - s.topCy) / s.topRy;
    const float r = std::min(1.0f, std::hypot(nx, ny));
    // Unit direction toward the light (upper left) of this spot on the rim.
    const float toLight = r > 0.01f ? (-0.62f * nx - 0.78f * ny) / r : 0;
    Rgb c = material(look, f, px, (py - s.topCy) * s.rx / s.topRy, r, seed);
    const float lx = nx + 0.38f, ly = ny + 0.45f;
    float light = 0.8f + 0.26f * clamp01(1 - std::hypot(lx, ly) / 1.6f);
    if (look == PieceLook::Classic) {
      light *= 1 - 0.1f * r * r * r * r;  // a slightly domed top
      const float g = std::exp(-std::pow((r - 0.64f) / 0.05f, 2.0f));
      light += g * (-0.07f - 0.2f * toLight);  // a turned groove
    }
    if (look == PieceLook::Metal) {
      const float g = std::exp(-std::pow(r / 0.16f, 2.0f));
      light += g * (-0.05f + 0.9f * (0.62f * nx + 0.78f * ny));  // a centre dimple, lit on its far wall
    }
    const float bevel = smooth(0.84f, 1.0f, r);
    light += bevel * 0.28f * toLight;
    c = c * light;
    const float sx = (nx + 0.34f) / (look == PieceLook::Metal ? 0.3f : 0.26f), sy = (ny + 0.42f) / 0.2f;
    const float spec = std::exp(-(sx * sx + sy * sy)) * f.gloss;
    if (look == PieceLook::Metal && luma(f.base) < 100) {
      // Dark steel catches the sky: a broader, cooler highlight.
      c = mix(c, rgb(178, 198, 226), 0.7f * spec);
    } else {
      c = lighten(c, 0.55f * spec);
    }
    if (look == PieceLook::Metal) {  // a softer second reflection on the near side
      const float tx = (nx - 0.3f) / 0.5f, ty = (ny - 0.5f) / 0.25f;
      c = lighten(c, 0.12f * std::exp(-(tx * tx + ty * ty)) * f.gloss);
    }
    return c;
  }
  // The side band: a cylinder lit from the left and a little from the front.
  const float facing = std::sqrt(std::max(0.0f, 1 - nx * nx));
  const float topEdge = s.topCy + s.topRy * facing, baseEdge = s.baseCy + s.baseRy * facing;
  const float down = clamp01((py - topEdge) / std::max(1.0f, baseEdge - topEdge));
  Rgb c = material(look, f, px * 1.0f + 100, py * 2.0f, 0.5f + 0.5f * nx, seed + 7);
  float light = 0.42f + 0.42f * clamp01(-0.55f * nx + 0.55f * facing + 0.2f);
  light *= 1 - 0.22f * down;
  c = c * light;
  const float spec = std::exp(-std::pow((nx + 0.52f) / 0.13f, 2.0f)) * f.gloss;
  c = lighten(c, 0.45f * spec * (1 - 0.5f * down));
  if (py - topEdge < 1.1f) c = lighten(c, 0.2f + 0.12f * clamp01(-nx));  // the lit edge of the top face
  return c;
}

uint32_t seedOf(const PieceSet& set, bool white) {
  return 1000u + static_cast<uint32_t>(set.name) * 7u + (white ? 3u : 0u);
}

}  // namespace

const std::vector<PieceSet>& pieceSets() {
  static const std::vector<PieceSet> sets = {
      {'A', true, PieceLook::Classic, kBoardPieceKey}, {'B', true, PieceLook::Stone, kBoardPieceKey},
      {'C', true, PieceLook::Metal, kBoardPieceKey},
      // Stock and drag sets: the key is also the flat background of the
      // stock columns when the per-pixel work is switched off.
      {'P', false, PieceLook::Classic, qRgb(146, 112, 78)}, {'Q', false, PieceLook::Classic, qRgb(74, 54, 40)},
      {'R', false, PieceLook::Stone, qRgb(86, 90, 98)},     {'S', false, PieceLook::Metal, qRgb(58, 66, 78)},
      {'T', false, PieceLook::Stone, qRgb(60, 78, 70)},     {'U', false, PieceLook::Classic, qRgb(98, 72, 52)},
      {'V', false, PieceLook::Metal, qRgb(70, 76, 86)},
  };
  return sets;
}

QImage drawPiece(const PieceSet& set, bool white, int scale) {
  const Shape& s = set.onBoard ? kBoardShape : kStockShape;
  const Finish f = finishOf(set.look, white);
  const uint32_t seed = seedOf(set, white);
  // Shapes and shading are in picture pixels; device pixel x covers
  // x / scale to (x + 1) / scale of them.
  const float sc = static_cast<float>(scale);
  QImage img(s.width * scale, s.height * scale, QImage::Format_RGB32);
  auto inside = [&](float px, float py) { return partAt(s, px, py) != Outside; };
  const QRgb shadowKey = set.onBoard ? kBoardShadowKey : set.key;
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    const float cy = (y + 0.5f) / sc;
    for (int x = 0; x < img.width(); ++x) {
      const float cx = (x + 0.5f) / sc;
      const Part centre = partAt(s, cx, cy);
      if (centre == Outside) {
        // The key colours; the board picture's lower part uses the shadow key.
        row[x] = (set.onBoard && cy >= 20) ? kBoardShadowKey : set.key;
        continue;
      }
      // Samples on a grid of 4 x 4 per picture pixel (2 x 2 per device
      // pixel at scale 2: the same points). The outline is one picture pixel
      // wide: the spots whose neighbour one picture pixel away lies outside.
      // Its inner side is blended by how much of the pixel it covers, so that
      // the 2x outline averages to the 1x one; the outer side, against the
      // key colours, stays hard.
      const int n = 4 / scale;
      const Rgb lit = white ? lighten(f.base, 0.65f) : lighten(f.base, 0.5f);
      const Rgb shaded = white ? f.base * 0.45f : f.base * 0.28f;
      // The outline must stand clearly off the key colours around it.
      auto distance = [](Rgb a, QRgb b) {
        const Rgb k = unpack(b);
        return std::fabs(a.r - k.r) + std::fabs(a.g - k.g) + std::fabs(a.b - k.b);
      };
      auto offTheKeys = [&](Rgb c) {
        for (int i = 0; i < 12 && std::min(distance(c, set.key), distance(c, shadowKey)) < 48; ++i)
          c = white ? lighten(c, 0.15f) : c * 0.8f;
        return c;
      };
      Rgb sum;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          const float px = (x + (sx + 0.5f) / n) / sc, py = (y + (sy + 0.5f) / n) / sc;
          Part part = partAt(s, px, py);
          if (part == Outside) part = centre;
          Rgb c = shadeSample(s, set.look, f, part, px, py, seed);
          if (!inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1)) {
            // The outline: the upper arc catches the light as a bright rim,
            // the lower one lies in the piece's own shade. One of the two
            // stands off any surface, light or dark, that the piece stands on.
            const float down = smooth(0.15f, 0.85f, (py - s.topCy) / (s.baseCy - s.topCy));
            c = offTheKeys(mix(mix(c, lit, 0.85f), shaded, down));
          }
          sum = sum + c;
        }
      Rgb c = sum * (1.0f / static_cast<float>(n * n));
      // Beside a key-coloured pixel, the blend must stay off the keys too.
      const float d = 1 / sc;
      if (!inside(cx - d, cy) || !inside(cx + d, cy) || !inside(cx, cy - d) || !inside(cx, cy + d)) c = offTheKeys(c);
      QRgb p = pack(c);
      while (p == set.key || p == shadowKey) p = qRgb(qRed(p), qGreen(p), (qBlue(p) + 1) & 0xFF);
      row[x] = p;
    }
  }
  return img;
}

}  // namespace quarn::art
