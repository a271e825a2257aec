// Small shared tools of the art program: colours, seeded noise, helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QImage>

namespace quarn::art {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb rgb(float r, float g, float b) { return {r, g, b}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float f) { return {a.r * f, a.g * f, a.b * f}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
// Lightens toward white by t (0..1).
inline Rgb lighten(Rgb a, float t) { return mix(a, rgb(255, 255, 255), t); }
inline float luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float smooth(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Where device pixel i of a picture drawn at `scale` lies in picture pixels,
// counted so that a picture pixel's centre is a whole number: at scale 1 the
// pixel's own index, at 2 the centres of its two halves (i - 0.25, i + 0.25).
inline float atPictureScale(int i, int scale) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(scale) - 0.5f; }

inline int toByte(float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }
inline QRgb pack(Rgb c) { return qRgb(toByte(c.r), toByte(c.g), toByte(c.b)); }
inline Rgb unpack(QRgb p) {
  return {static_cast<float>(qRed(p)), static_cast<float>(qGreen(p)), static_cast<float>(qBlue(p))};
}

// Integer lattice hash, the same on every machine.
inline uint32_t hash2(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
inline float lattice(int x, int y, uint32_t seed) {
  return static_cast<float>(hash2(x, y, seed) & 0xFFFFFFu) / 16777216.0f;
}

// Value noise in 0..1 with quintic fade.
inline float noise(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  const float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
  const float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

// Several octaves of value noise, normalised to 0..1.
inline float fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * noise(x, y, seed + 101u * static_cast<uint32_t>(i));
    norm += amp;
    amp *= 0.5f;
    x = x * 2.03f + 17.1f;
    y = y * 2.03f - 9.7f;
  }
  return sum / norm;
}

// Turbulence: octaves of |noise| folded around the middle, 0..1.
inline float turbulence(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * std::fabs(2 * noise(x, y, seed + 131u * static_cast<uint32_t>(i)) - 1);
    norm += amp;
    amp *= 0.5f;
    x = x * 2.01f + 5.3f;
    y = y * 2.01f + 11.9f;
  }
  return sum / norm;
}

// Like cells(), and the hash of the nearest point's cell, which names the
// crystal or patch that a spot belongs to.
inline uint32_t cellsWithId(float x, float y, uint32_t seed, float& f1, float& f2) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  f1 = f2 = 9;
  uint32_t id = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const uint32_t h = hash2(ix + dx, iy + dy, seed);
      const float px = ix + dx + 0.1f + 0.8f * static_cast<float>(h & 0xFFFF) / 65536.0f;
      const float py = iy + dy + 0.1f + 0.8f * static_cast<float>(h >> 16) / 65536.0f;
      const float d = std::hypot(px - x, py - y);
      if (d < f1) {
        f2 = f1;
        f1 = d;
        id = hash2(ix + dx, iy + dy, seed + 77);
      } else if (d < f2) {
        f2 = d;
      }
    }
  return id;
}

// Distances to the nearest and second nearest of one jittered point per cell.
inline void cells(float x, float y, uint32_t seed, float& f1, float& f2) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  f1 = f2 = 9;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const uint32_t h = hash2(ix + dx, iy + dy, seed);
      const float px = ix + dx + static_cast<float>(h & 0xFFFF) / 65536.0f;
      const float py = iy + dy + static_cast<float>(h >> 16) / 65536.0f;
      const float d = std::hypot(px - x, py - y);
      if (d < f1) {
        f2 = f1;
        f1 = d;
      } else if (d < f2) {
        f2 = d;
      }
    }
}

}  // namespace quarn::art
