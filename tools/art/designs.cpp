#include "designs.h"

#include <QPainter>
#include <QPainterPath>

#include "game/geometry.h"

namespace quarn::art {

Point2 anchor(int point) {
  return {static_cast<double>(kTrailAnchors[point].x), static_cast<double>(kTrailAnchors[point].y)};
}

const int kLines[32][2] = {
    {1, 4},   {4, 2},   {2, 7},   {7, 3},   {3, 5},   {5, 0},   {0, 6},   {6, 1},    // outer square
    {10, 14}, {14, 12}, {12, 9},  {9, 13},  {13, 15}, {15, 11}, {11, 8},  {8, 10},   // middle square
    {18, 16}, {16, 21}, {21, 22}, {22, 23}, {23, 17}, {17, 20}, {20, 19}, {19, 18},  // inner square
    {4, 14},  {14, 16}, {5, 15},  {15, 17}, {6, 8},   {8, 19},  {7, 9},   {9, 22},   // cross lines
};

namespace {

// Board plane (u, v in 0..1 across the outer square, v growing toward the
// viewer) to background pixels, fixed by the four corners of the outer square.
class Perspective {
 public:
  Perspective() {
    const double src[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int corner[4] = {1, 2, 3, 0};
    double a[8][9] = {};
    for (int i = 0; i < 4; ++i) {
      const double u = src[i][0], v = src[i][1];
      const double x = anchor(corner[i]).x + kBoardBoxX + 0.5;
      const double y = anchor(corner[i]).y + kBoardBoxY + 0.5;
      double* r0 = a[2 * i];
      double* r1 = a[2 * i + 1];
      const double row0[9] = {u, v, 1, 0, 0, 0, -u * x, -v * x, x};
      const double row1[9] = {0, 0, 0, u, v, 1, -u * y, -v * y, y};
      std::copy(row0, row0 + 9, r0);
      std::copy(row1, row1 + 9, r1);
    }
    for (int c = 0; c < 8; ++c) {  // Gaussian elimination with partial pivoting
      int pivot = c;
      for (int r = c + 1; r < 8; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
      std::swap(a[c], a[pivot]);
      for (int r = 0; r < 8; ++r) {
        if (r == c) continue;
        const double f = a[r][c] / a[c][c];
        for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
      }
    }
    for (int i = 0; i < 8; ++i) h_[i] = a[i][8] / a[i][i];
    h_[8] = 1;
    const double* m = h_;
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    inv_[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    inv_[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    inv_[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    inv_[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    inv_[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    inv_[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    inv_[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    inv_[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    inv_[8] = (m[0] * m[4] - m[1] * m[3]) / det;
  }
  Point2 toImage(double u, double v) const {
    const double w = h_[6] * u + h_[7] * v + h_[8];
    return {(h_[0] * u + h_[1] * v + h_[2]) / w, (h_[3] * u + h_[4] * v + h_[5]) / w};
  }
  void toPlane(double x, double y, float& u, float& v) const {
    const double w = inv_[6] * x + inv_[7] * y + inv_[8];
    u = static_cast<float>((inv_[0] * x + inv_[1] * y + inv_[2]) / w);
    v = static_cast<float>((inv_[3] * x + inv_[4] * y + inv_[5]) / w);
  }

 private:
  double h_[9] = {};
  double inv_[9] = {};
};

// The slab's margins around the outer square, in board units, and its
// front edge in pixels.
constexpr double kMarginSide = 0.09, kMarginFar = 0.115, kMarginNear = 0.072;
constexpr double kFrontEdge = 13;

// Distance (pixels) of p from the line a->b, positive to the right of the
// direction a->b on the screen (y down).
struct Edge {
  double ax, ay, nx, ny;  // a point of the line and its unit normal to the right
  Edge(Point2 a, Point2 b) : ax(a.x), ay(a.y) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    nx = (b.y - a.y) / len;
    ny = -(b.x - a.x) / len;
  }
  double distance(double px, double py) const { return (px - ax) * nx + (py - ay) * ny; }
};

void boxBlur(std::vector<float>& img, int w, int h, int radius) {
  std::vector<float> line(std::max(w, h));
  const float norm = 1.0f / (2 * radius + 1);
  for (int y = 0; y < h; ++y) {
    float* row = &img[static_cast<size_t>(y) * w];
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) sum += row[std::clamp(k, 0, w - 1)];
    for (int x = 0; x < w; ++x) {
      line[x] = sum * norm;
      sum += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
    }
    std::copy(line.begin(), line.begin() + w, row);
  }
  for (int x = 0; x < w; ++x) {
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) sum += img[static_cast<size_t>(std::clamp(k, 0, h - 1)) * w + x];
    for (int y = 0; y < h; ++y) {
      line[y] = sum * norm;
      sum += img[static_cast<size_t>(std::min(y + radius + 1, h - 1)) * w + x] -
             img[static_cast<size_t>(std::max(y - radius, 0)) * w + x];
    }
    for (int y = 0; y < h; ++y) img[static_cast<size_t>(y) * w + x] = line[y];
  }
}

// Line width at a board-box row: thicker toward the viewer.
double lineWidth(double boardY) { return 1.8 + 1.1 * std::clamp((boardY - 49) / 351.0, 0.0, 1.0); }

// One coverage mask of the painted shapes (alpha channel only is used), at
// `scale` device pixels per picture pixel.
QImage emptyMask(int scale) {
  QImage m(kBackgroundWidth * scale, kBackgroundHeight * scale, QImage::Format_ARGB32_Premultiplied);
  m.fill(Qt::transparent);
  return m;
}

// A line between two anchors as a quad, wider at its nearer end.
void addSegment(QPainterPath& path, Point2 a, Point2 b) {
  const double ha = lineWidth(a.y) * 0.5, hb = lineWidth(b.y) * 0.5;
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  const double nx = -dy / len, ny = dx / len;
  const double ox = kBoardBoxX + 0.5, oy = kBoardBoxY + 0.5;
  QPolygonF quad;
  quad << QPointF(a.x + ox + nx * ha, a.y + oy + ny * ha) << QPointF(b.x + ox + nx * hb, b.y + oy + ny * hb)
       << QPointF(b.x + ox - nx * hb, b.y + oy - ny * hb) << QPointF(a.x + ox - nx * ha, a.y + oy - ny * ha);
  path.addPolygon(quad);
  path.closeSubpath();
}

struct Masks {
  explicit Masks(int scale)
      : shadow(emptyMask(scale)), main(emptyMask(scale)), rim(emptyMask(scale)), bevel(emptyMask(scale)) {}
  QImage shadow;  // the shade on the lower-right side of the lines
  QImage main;    // the grooves or the inlay itself
  QImage rim;     // lit rims of the point dips
  QImage bevel;   // the lit chamfer on the lines' upper-left side
};

// The lit chamfer runs along the upper-left side of every line, this far up
// and left of its centre and this wide: where a move's trail falls, so that
// brightening it shows on any board.
constexpr double kBevelShift = 2.5, kBevelWidth = 6.0;

// The shapes are given in picture pixels; the painters draw them at the
// masks' density, so a 2x mask covers the same shapes with four times the pixels.
Masks drawLineMasks(const Perspective& p, int scale) {
  Masks m(scale);
  QPainterPath lines;
  lines.setFillRule(Qt::WindingFill);
  QPainterPath centres;  // the lines' centre lines, for the chamfer
  for (const auto& l : kLines) {
    addSegment(lines, anchor(l[0]), anchor(l[1]));
    centres.moveTo(anchor(l[0]).x + kBoardBoxX + 0.5, anchor(l[0]).y + kBoardBoxY + 0.5);
    centres.lineTo(anchor(l[1]).x + kBoardBoxX + 0.5, anchor(l[1]).y + kBoardBoxY + 0.5);
  }
  for (int i = 0; i < 24; ++i) {  // round joins at every point
    const Point2 a = anchor(i);
    const double r = lineWidth(a.y) * 0.5;
    lines.addEllipse(QPointF(a.x + kBoardBoxX + 0.5, a.y + kBoardBoxY + 0.5), r, r);
  }
  // A fine frame just inside the slab's rim.
  const double fu = kMarginSide * 0.5, fv0 = kMarginFar * 0.5, fv1 = kMarginNear * 0.55;
  const Point2 c[4] = {p.toImage(-fu, -fv0), p.toImage(1 + fu, -fv0), p.toImage(1 + fu, 1 + fv1),
                       p.toImage(-fu, 1 + fv1)};
  QPolygonF outline;
  for (const Point2& q : c) outline << QPointF(q.x, q.y);
  outline << outline.front();

  QPainter bevel(&m.bevel);
  bevel.scale(scale, scale);
  bevel.setRenderHint(QPainter::Antialiasing);
  bevel.translate(-kBevelShift, -kBevelShift);
  bevel.strokePath(centres, QPen(Qt::black, kBevelWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

  QPainter main(&m.main);
  main.scale(scale, scale);
  main.setRenderHint(QPainter::Antialiasing);
  main.fillPath(lines, Qt::black);
  main.setPen(QPen(Qt::black, 1.1));
  main.drawPolyline(outline);

  QPainter shadow(&m.shadow);
  shadow.scale(scale, scale);
  shadow.setRenderHint(QPainter::Antialiasing);
  shadow.translate(1, 1);
  shadow.fillPath(lines, Qt::black);
  shadow.setPen(QPen(Qt::black, 1.1));
  shadow.drawPolyline(outline);

  QPainter rim(&m.rim);
  rim.scale(scale, scale);
  rim.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 24; ++i) {
    const Point2 a = anchor(i);
    const double depth = std::clamp((a.y - 49) / 351.0, 0.0, 1.0);
    const double rx = 4.4 + 1.6 * depth, ry = rx * (0.55 + 0.1 * depth);
    const QPointF centre(a.x + kBoardBoxX + 0.5, a.y + kBoardBoxY + 0.5);
    main.setPen(Qt::NoPen);  // the dip
    main.setBrush(Qt::black);
    main.drawEllipse(centre, rx, ry);
    shadow.setPen(Qt::NoPen);
    shadow.setBrush(Qt::black);
    shadow.drawEllipse(centre, rx, ry);
    rim.setPen(QPen(Qt::black, 1.2));
    rim.drawArc(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), -150 * 16, 140 * 16);
  }
  return m;
}

// The chamfer's tone: on a dark board the surface lit to at least a middle
// tone, so that it reads as lit; on a pale one a touch deeper than the
// surface, as the shaded wall of the groove, short of the white that a
// brightening could not lift any further. It keeps the surface's hue, or
// leans toward the inlay's colour where the lines are inlaid.
Rgb chamferTone(Rgb c, const Design& d) {
  const Rgb tint = d.lines == LineStyle::Inlaid ? mix(c, d.inlay, 0.6f) : c * 1.45f;
  c = mix(c, tint, 0.5f);
  const float l = luma(c), target = std::clamp(l + 16, 150.0f, 185.0f);
  if (target < l) return c * (target / l);
  return lighten(c, std::clamp((target - l) / std::max(1.0f, 255 - l), 0.0f, 0.85f));
}

// The stock trays: each side column holds a seamless lined recess, shaded
// as if lit from the upper left: the left and top walls cast a soft shadow
// onto the floor, the right wall catches the light. The lining is the
// table's own material in one piece, its grain running along the tray.
constexpr double kTrayWidth = 55;
constexpr double kRightTrayLeft = kBackgroundWidth - 56;

bool inTray(double px) { return px < kTrayWidth + 3 || px >= kRightTrayLeft - 3; }

Rgb trayAt(const Design& d, double px, double py, float light) {
  Material lining{Surface::Felt, d.tray, d.tray * 0.9f, d.tray * 0.75f, 1.6f, 0, 0.7f, d.table.seed + 5, 0};
  const bool left = px < kBackgroundWidth / 2;
  const double wallLeft = left ? 0 : kRightTrayLeft, wallRight = wallLeft + kTrayWidth;
  const float fromLeft = static_cast<float>(px - wallLeft), fromRight = static_cast<float>(wallRight - px);
  const float fromTop = static_cast<float>(py);
  if (fromRight < 0 || fromLeft < 0) {
    // The tray's rim on the table: a narrow lit lip of the table's own material.
    Material rim = d.table;
    rim.plank = 0;
    const Rgb c = shade(rim, static_cast<float>(px) + (left ? 0 : 3000), static_cast<float>(py)) * (light * 0.94f);
    const float out = std::max(-fromRight, -fromLeft);
    return lighten(c, 0.16f * (1 - smooth(0.0f, 3.0f, out)));
  }
  // The felt keeps its colour under the lamp's fall-off: a lining is seen
  // for its colour, and the walls' shade gives it its depth.
  Rgb c = shade(lining, static_cast<float>(px) + (left ? 0 : 3000), static_cast<float>(py)) * (0.8f + 0.25f * light);
  float f = 1 - 0.3f * (1 - smooth(0.0f, 8.0f, fromLeft));
  f *= 1 - 0.24f * (1 - smooth(0.0f, 12.0f, fromTop));
  c = c * f;
  return lighten(c, 0.14f * (1 - smooth(0.0f, 2.5f, fromRight)));
}

float alphaAt(const QImage& mask, int x, int y) {
  return static_cast<float>(qAlpha(reinterpret_cast<const QRgb*>(mask.constScanLine(y))[x])) / 255.0f;
}

}  // namespace

const std::vector<Design>& designs() {
  static const std::vector<Design> all = [] {
    std::vector<Design> d;
    auto wood = [](Rgb a, Rgb b, Rgb c, float scale, float angle, float contrast, uint32_t seed, float plank = 0) {
      return Material{Surface::Wood, a, b, c, scale, angle, contrast, seed, plank};
    };
    auto mat = [](Surface s, Rgb a, Rgb b, Rgb c, float scale, float angle, float contrast, uint32_t seed) {
      return Material{s, a, b, c, scale, angle, contrast, seed, 0};
    };
    // 0: light maple on a light oak plank table (dark texts read on both).
    d.push_back({0, wood(rgb(226, 192, 142), rgb(214, 176, 124), rgb(192, 148, 98), 1.0f, 0.03f, 0.9f, 11),
                 wood(rgb(190, 160, 120), rgb(178, 148, 108), rgb(150, 120, 84), 0.9f, 0.0f, 0.6f, 12, 150),
                 LineStyle::Engraved, {}, true,
                 wood(rgb(228, 202, 160), rgb(218, 190, 146), rgb(202, 170, 124), 1.3f, 0.0f, 0.5f, 13), rgb(46, 92, 62)});
    // 1: mahogany on dark leather.
    d.push_back({1, wood(rgb(132, 60, 38), rgb(114, 50, 32), rgb(84, 34, 21), 1.1f, -0.02f, 1.0f, 21),
                 mat(Surface::Leather, rgb(60, 40, 31), rgb(50, 33, 26), rgb(32, 21, 17), 1.0f, 0, 0.8f, 22),
                 LineStyle::Engraved, {}, true,
                 mat(Surface::Leather, rgb(52, 35, 28), rgb(44, 29, 23), rgb(30, 19, 15), 1.0f, 0, 0.6f, 23), rgb(118, 34, 40)});
    // 3: walnut on green baize.
    d.push_back({3, wood(rgb(128, 90, 58), rgb(110, 76, 48), rgb(80, 52, 32), 1.0f, 0.02f, 1.0f, 31),
                 mat(Surface::Felt, rgb(36, 78, 52), rgb(29, 66, 44), rgb(20, 48, 30), 1.0f, 0, 0.8f, 32),
                 LineStyle::Engraved, {}, true,
                 mat(Surface::Felt, rgb(31, 64, 43), rgb(26, 55, 37), rgb(18, 40, 26), 1.0f, 0, 0.6f, 33), rgb(40, 104, 64)});
    // 4: grey veined marble on a finely speckled dark granite.
    d.push_back({4, mat(Surface::Marble, rgb(176, 178, 181), rgb(160, 162, 166), rgb(96, 99, 106), 1.0f, 0.6f, 1.0f, 41),
                 mat(Surface::Granite, rgb(58, 58, 62), rgb(50, 50, 54), rgb(34, 34, 37), 1.0f, 0, 0.3f, 42),
                 LineStyle::Engraved, {}, true,
                 mat(Surface::Granite, rgb(54, 54, 58), rgb(48, 48, 52), rgb(34, 34, 37), 1.0f, 0, 0.3f, 43), rgb(116, 36, 52)});
    // 5: slate with light inlaid lines on graphite steel.
    d.push_back({5, mat(Surface::Slate, rgb(92, 100, 110), rgb(80, 88, 98), rgb(116, 124, 134), 1.0f, 0.7f, 1.0f, 51),
                 mat(Surface::Steel, rgb(42, 44, 48), rgb(35, 37, 41), rgb(30, 32, 36), 1.0f, 0, 0.7f, 52),
                 LineStyle::Inlaid, rgb(170, 178, 186), false,
                 mat(Surface::Steel, rgb(46, 49, 54), rgb(39, 41, 46), rgb(30, 32, 36), 1.0f, 0, 0.6f, 53), rgb(118, 76, 34)});
    // 6: green marble with gold lines on black stone.
    d.push_back({6, mat(Surface::Marble, rgb(50, 104, 80), rgb(28, 66, 50), rgb(132, 174, 152), 1.2f, -0.7f, 0.65f, 61),
                 mat(Surface::Slate, rgb(36, 40, 40), rgb(29, 32, 32), rgb(50, 54, 54), 1.0f, 0.1f, 0.7f, 62),
                 LineStyle::Inlaid, rgb(208, 176, 104), true,
                 mat(Surface::Slate, rgb(34, 38, 38), rgb(28, 31, 31), rgb(46, 50, 50), 1.0f, 0, 0.6f, 63), rgb(34, 96, 70)});
    // 7: oak on navy baize.
    d.push_back({7, wood(rgb(186, 138, 86), rgb(170, 122, 74), rgb(138, 96, 54), 1.0f, 0.0f, 1.0f, 71),
                 mat(Surface::Felt, rgb(36, 46, 74), rgb(29, 37, 60), rgb(20, 26, 44), 1.0f, 0, 0.8f, 72),
                 LineStyle::Engraved, {}, true,
                 mat(Surface::Felt, rgb(33, 42, 66), rgb(28, 35, 56), rgb(20, 26, 44), 1.0f, 0, 0.6f, 73), rgb(52, 72, 136)});
    // 8: dark walnut with brass inlay on burgundy leather.
    d.push_back({8, wood(rgb(90, 61, 42), rgb(76, 51, 35), rgb(52, 34, 22), 1.0f, 0.01f, 1.0f, 81),
                 mat(Surface::Leather, rgb(88, 31, 35), rgb(72, 24, 28), rgb(44, 13, 17), 1.0f, 0, 0.8f, 82),
                 LineStyle::Inlaid, rgb(204, 168, 98), true,
                 mat(Surface::Leather, rgb(72, 27, 31), rgb(62, 22, 26), rgb(40, 12, 16), 1.0f, 0, 0.6f, 83), rgb(126, 34, 46)});
    // 9: pale birch on dark linen (the computer's-turn label is white here).
    d.push_back({9, wood(rgb(238, 222, 192), rgb(229, 211, 179), rgb(206, 184, 148), 1.2f, 0.01f, 0.8f, 91),
                 mat(Surface::Felt, rgb(118, 108, 92), rgb(106, 97, 82), rgb(84, 76, 64), 1.4f, 0, 1.0f, 92),
                 LineStyle::Engraved, {}, true,
                 wood(rgb(236, 222, 196), rgb(228, 212, 182), rgb(208, 188, 154), 1.3f, 0.0f, 0.5f, 93), rgb(124, 34, 40)});
    // 10: rose granite on a dark oak table.
    d.push_back({10, mat(Surface::Granite, rgb(162, 138, 130), rgb(142, 132, 130), rgb(108, 94, 92), 0.62f, 0, 0.8f, 101),
                 wood(rgb(68, 50, 37), rgb(58, 42, 31), rgb(40, 28, 20), 0.9f, 0.0f, 0.6f, 102, 130),
                 LineStyle::Engraved, {}, true,
                 wood(rgb(62, 46, 34), rgb(54, 40, 29), rgb(38, 27, 20), 1.2f, 0.0f, 0.5f, 103), rgb(44, 90, 60)});
    return d;
  }();
  return all;
}

QImage drawBackground(const Design& d, int scale) {
  // Every quantity below is in picture pixels; a device pixel x samples the
  // picture at its centre (x + 0.5) / scale.
  const int w = kBackgroundWidth * scale, h = kBackgroundHeight * scale;
  const double s = scale;
  const Perspective p;
  const Point2 farLeft = p.toImage(-kMarginSide, -kMarginFar), farRight = p.toImage(1 + kMarginSide, -kMarginFar);
  const Point2 nearRight = p.toImage(1 + kMarginSide, 1 + kMarginNear);
  const Point2 nearLeft = p.toImage(-kMarginSide, 1 + kMarginNear);
  const double frontTop = nearLeft.y - 1, frontBottom = nearLeft.y + kFrontEdge;

  const Edge leftEdge(farLeft, nearLeft), rightEdge(farRight, nearRight);
  // Coverage of the slab's top and of its front edge, with edges one device
  // pixel soft.
  auto topCoverage = [&](double px, double py, double& dl, double& dr, double& df, double& dn) {
    df = farLeft.y - py;
    dn = py - nearLeft.y;
    dl = -leftEdge.distance(px, py);
    dr = rightEdge.distance(px, py);
    const double sd = std::max({df, dn, dl, dr});
    return clamp01(static_cast<float>(0.5 - sd * s));
  };
  auto frontCoverage = [&](double px, double py) {
    const double cx = std::min(px - nearLeft.x, nearRight.x - px) * s + 0.5;
    const double cy = std::min(py - frontTop, frontBottom - py) * s + 0.5;
    return clamp01(static_cast<float>(cx)) * clamp01(static_cast<float>(cy));
  };

  // The slab's soft shadow on the table and a tight contact shadow.
  std::vector<float> soft(static_cast<size_t>(w) * h), contact(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dl, dr, df, dn;
      const double px = (x + 0.5) / s, py = (y + 0.5) / s;
      soft[static_cast<size_t>(y) * w + x] =
          std::max(topCoverage(px - 7, py - 11, dl, dr, df, dn), frontCoverage(px - 7, py - 11));
      contact[static_cast<size_t>(y) * w + x] =
          std::max(topCoverage(px - 1, py - 2.5, dl, dr, df, dn), frontCoverage(px - 1, py - 2.5));
    }
  for (int i = 0; i < 3; ++i) boxBlur(soft, w, h, 7 * scale);
  boxBlur(contact, w, h, 2 * scale);

  const Masks masks = drawLineMasks(p, scale);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double px = (x + 0.5) / s, py = (y + 0.5) / s;
      float u, v;
      p.toPlane(px, py, u, v);
      double dl, dr, df, dn;
      const float covTop = topCoverage(px, py, dl, dr, df, dn);
      const float covFront = frontCoverage(px, py);
      Rgb c;
      if (covTop < 1 && covFront < 1) {
        // The table: darker toward the edges, a pool of lamp light on the board.
        const float ex = static_cast<float>((px - 470) / 600), ey = static_cast<float>((py - 280) / 430);
        float light = (0.58f + 0.44f * std::exp(-(ex * ex + ey * ey) * 1.3f));
        light *= 1.04f - 0.08f * static_cast<float>((px + py) / (kBackgroundWidth + kBackgroundHeight));
        const size_t i = static_cast<size_t>(y) * w + x;
        light *= (1 - 0.55f * soft[i]) * (1 - 0.35f * contact[i]);
        c = inTray(px) ? trayAt(d, px, py, light) : shade(d.table, u * 500, v * 500) * light;
      }
      if (covFront > 0) {
        const float depth = static_cast<float>((py - nearLeft.y) / kFrontEdge);
        Rgb f = shade(d.board, u * 500, static_cast<float>(500 * (1 + kMarginNear) + (py - nearLeft.y) * 1.5));
        f = f * (0.66f - 0.14f * depth);
        if (py - nearLeft.y < 1.5) f = lighten(f, 0.18f);        // the lit arris
        if (frontBottom - py < 1.2) f = f * 0.7f;                // the bottom edge
        const float side = static_cast<float>((px - nearLeft.x) / (nearRight.x - nearLeft.x));
        f = f * (1.05f - 0.12f * side);
        c = mix(c, f, covFront);
      }
      if (covTop > 0) {
        // Four samples a pixel: the fine grain of the stones stays crisp
        // without flickering.
        Rgb t;
        for (const double o : {-0.25 / s, 0.25 / s})
          for (const double q : {-0.25 / s, 0.25 / s}) {
            float su, sv;
            p.toPlane(px + o, py + q, su, sv);
            t = t + shade(d.board, su * 500, sv * 500) * 0.25f;
          }
        t = t * (1.06f - 0.1f * (u + v) * 0.5f);
        if (d.varnish) {
          const float gu = u - 0.24f, gv = v - 0.16f;
          t = lighten(t, 0.11f * std::exp(-(gu * gu / 0.06f + gv * gv / 0.035f)));
        }
        const float bevel = 3.0f;
        auto near = [&](double dist, float width) { return clamp01(1 - static_cast<float>(-dist) / width); };
        t = t * (1 + 0.16f * near(dl, bevel));
        t = t * (1 + 0.10f * near(df, bevel));
        t = t * (1 - 0.20f * near(dr, bevel));
        t = lighten(t, 0.16f * near(dn, 2.0f));
        c = mix(c, t, covTop);
      }
      if (covTop > 0.5f) {
        const float aShadow = alphaAt(masks.shadow, x, y), aMain = alphaAt(masks.main, x, y);
        const float aRim = alphaAt(masks.rim, x, y), aBevel = alphaAt(masks.bevel, x, y);
        // The lines stand as low raised mouldings: lit on their upper-left
        // side, shaded on their lower-right, a groove or an inlay on top.
        c = mix(c, chamferTone(c, d), aBevel * (1 - aMain));
        c = mix(c, c * 0.72f, aShadow * (1 - aMain) * (1 - aBevel));
        if (d.lines == LineStyle::Engraved) {
          c = mix(c, c * 0.42f, aMain * 0.92f);
          c = mix(c, lighten(c, 0.45f), aRim * 0.8f);
        } else {
          Rgb inlay = d.inlay * (1.03f - 0.06f * static_cast<float>(py / kBackgroundHeight));
          c = mix(c, inlay, aMain);
          c = mix(c, lighten(c, 0.5f), aRim * 0.7f);
        }
      }
      row[x] = pack(c);
    }
  }
  return img;
}

QImage drawBar(const Design& d, int scale) {
  QImage img(kBarWidth * scale, kBarHeight * scale, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    const float by = atPictureScale(y, scale);
    const float fy = (by - 24) / 24.0f;
    const float profile = 0.92f + 0.1f * std::exp(-fy * fy * 1.5f);
    for (int x = 0; x < img.width(); ++x) {
      const float bx = atPictureScale(x, scale);
      const float fx = (bx - 475) / 475.0f;
      const float light = profile * (1.0f - 0.06f * fx * fx);
      row[x] = pack(shade(d.bar, bx, by + 2000) * light);
    }
  }
  return img;
}

}  // namespace quarn::art
