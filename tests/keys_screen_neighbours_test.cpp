// The focus point's walk over the board: the table of each point's
// neighbour up, down, left and right on the screen, held against the board's
// lines and the points' places in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <set>

#include "game/geometry.h"
#include "game/screen_neighbours.h"

namespace quarn {
namespace {

constexpr ScreenDirection kAll[] = {ScreenDirection::Up, ScreenDirection::Down, ScreenDirection::Left,
                                    ScreenDirection::Right};

ScreenDirection opposite(ScreenDirection d) {
  switch (d) {
    case ScreenDirection::Up: return ScreenDirection::Down;
    case ScreenDirection::Down: return ScreenDirection::Up;
    case ScreenDirection::Left: return ScreenDirection::Right;
    case ScreenDirection::Right: break;
  }
  return ScreenDirection::Left;
}

const char* name(ScreenDirection d) {
  static const char* const names[] = {"up", "down", "left", "right"};
  return names[static_cast<int>(d)];
}

// Whether b lies in direction d from a on the window: mostly that way, by
// where their lines cross on the board picture.
bool liesTowards(int a, int b, ScreenDirection d) {
  const int dx = kTrailAnchors[b].x - kTrailAnchors[a].x;
  const int dy = kTrailAnchors[b].y - kTrailAnchors[a].y;
  switch (d) {
    case ScreenDirection::Up: return dy < 0 && -dy > std::abs(dx);
    case ScreenDirection::Down: return dy > 0 && dy > std::abs(dx);
    case ScreenDirection::Left: return dx < 0 && -dx > std::abs(dy);
    case ScreenDirection::Right: return dx > 0 && dx > std::abs(dy);
  }
  return false;
}

TEST(ScreenNeighbours, EveryStepGoesAlongALineTheWayTheArrowPoints) {
  for (int p = 0; p < kPoints; ++p) {
    std::set<int> reached;
    for (ScreenDirection d : kAll) {
      const int n = kScreenNeighbours[p][static_cast<int>(d)];
      if (n < 0) {
        EXPECT_EQ(screenNeighbour(p, d), p) << p << " " << name(d) << ": the focus stays";
        continue;
      }
      EXPECT_TRUE(areNeighbours(p, n)) << p << " " << name(d) << " -> " << n << " is no line";
      EXPECT_TRUE(liesTowards(p, n, d)) << p << " " << name(d) << " -> " << n << " lies elsewhere";
      EXPECT_EQ(screenNeighbour(n, opposite(d)), p) << p << " " << name(d) << " -> " << n << " and back";
      reached.insert(n);
    }
    // Every line out of p has its arrow: one neighbour per direction, none left out.
    std::set<int> lines;
    for (int n : kNeighbours[p])
      if (n >= 0) lines.insert(n);
    EXPECT_EQ(reached, lines) << "point " << p;
  }
}

TEST(ScreenNeighbours, EveryPointIsReachedFromTheFirstFocus) {
  // The outer ring's top middle: the back row, between the two back corners.
  EXPECT_EQ(kPointCells[kFirstFocusPoint].row, 1);
  EXPECT_GT(kPointCells[kFirstFocusPoint].x, kPointCells[1].x);
  EXPECT_LT(kPointCells[kFirstFocusPoint].x, kPointCells[2].x);

  std::vector<int> steps(kPoints, -1);
  std::queue<int> next;
  steps[kFirstFocusPoint] = 0;
  next.push(kFirstFocusPoint);
  while (!next.empty()) {
    const int p = next.front();
    next.pop();
    for (ScreenDirection d : kAll) {
      const int n = screenNeighbour(p, d);
      if (steps[n] < 0) {
        steps[n] = steps[p] + 1;
        next.push(n);
      }
    }
  }
  for (int p = 0; p < kPoints; ++p) EXPECT_GE(steps[p], 0) << "point " << p << " cannot be reached";
  // The farthest point, a front corner, is six arrows away.
  EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), 6);
}

}  // namespace
}  // namespace quarn
