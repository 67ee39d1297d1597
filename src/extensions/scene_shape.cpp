// The outline of the valid cells (a convex hull of their squares), the
// highest cells of blocks of the grid and the lake.
#include "extensions/scene_shape.h"

#include <algorithm>

namespace {

using scene_shape::Shape;

// Twice the signed area of the triangle a, b, c: > 0 where c lies left of
// the line from a to b.
double turn(const Shape::Point& a, const Shape::Point& b, const Shape::Point& c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

// The convex hull of the points, counter-clockwise (Andrew's monotone chain).
std::vector<Shape::Point> convex_hull(std::vector<Shape::Point> points) {
  std::sort(points.begin(), points.end(), [](const Shape::Point& a, const Shape::Point& b) {
    return a.x < b.x || (a.x == b.x && a.z < b.z);
  });
  if (points.size() < 3)
    return points;
  std::vector<Shape::Point> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
      --k;
    hull[k++] = points[i];
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
      --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

}  // namespace

Shape scene_shape::shape_of(const surface::Heights& heights, bool lowest_clamped) {
  Shape shape;
  const int rows = heights.row_count, cols = heights.cols;
  std::vector<Shape::Point> corners;
  long valid = 0, at_lowest = 0;
  std::uint16_t lowest = 65535, highest = 0;
  // The highest cell of each of 8 x 8 blocks of the grid.
  constexpr int kBlocks = 8;
  std::vector<Shape::Point> block_peaks(kBlocks * kBlocks, Shape::Point{0, -1, 0});
  std::vector<int> block_of_column(static_cast<std::size_t>(std::max(cols, 0)));
  for (int j = 0; j < cols; ++j)
    block_of_column[static_cast<std::size_t>(j)] = j * kBlocks / cols;
  for (int i = 0; i < rows; ++i) {
    int first = -1, last = -1;
    const surface::Heights::Row row(heights, i);
    Shape::Point* const row_peaks =
        &block_peaks[static_cast<std::size_t>(i * kBlocks / rows * kBlocks)];
    for (int j = 0; j < cols; ++j) {
      if (!row.valid(j)) {
        shape.whole = false;
        continue;
      }
      if (first < 0)
        first = j;
      last = j;
      ++valid;
      const std::uint16_t height = row.height(j);
      if (height < lowest) {
        lowest = height;
        at_lowest = 0;
      }
      at_lowest += height == lowest;
      highest = std::max(highest, height);
      Shape::Point& peak = row_peaks[block_of_column[static_cast<std::size_t>(j)]];
      if (height > peak.y)
        peak = {static_cast<double>(j), static_cast<double>(height), static_cast<double>(i)};
    }
    if (first < 0)
      continue;
    // The outer corners of the row's first and last squares, within the
    // grid, where the height field ends.
    const double south = std::max(i - 0.5, 0.0), north = std::min(i + 0.5, rows - 1.0);
    const double west = std::max(first - 0.5, 0.0), east = std::min(last + 0.5, cols - 1.0);
    const double west_height = heights.height(i, first), east_height = heights.height(i, last);
    corners.insert(corners.end(), {{west, west_height, south},
                                   {west, west_height, north},
                                   {east, east_height, south},
                                   {east, east_height, north}});
  }
  shape.outline = convex_hull(corners);
  // Along the outline, where its edge may stand higher than its corners: the
  // ends of every few rows, and of every few columns.
  constexpr int kEdgeSteps = 24;
  for (std::size_t k = 0; k < corners.size();
       k += 4 * std::max<std::size_t>(1, corners.size() / 4 / kEdgeSteps))
    shape.edges.insert(shape.edges.end(), {corners[k], corners[k + 2]});
  const int column_step = std::max(1, cols / kEdgeSteps);
  for (int j = 0; j < cols; j += column_step) {
    int first = -1, last = -1;
    for (int i = 0; i < rows; ++i) {
      if (heights.valid(i, j)) {
        if (first < 0)
          first = i;
        last = i;
      }
    }
    if (first >= 0)
      shape.edges.insert(shape.edges.end(),
                         {{static_cast<double>(j), static_cast<double>(heights.height(first, j)),
                           std::max(first - 0.5, 0.0)},
                          {static_cast<double>(j), static_cast<double>(heights.height(last, j)),
                           std::min(last + 0.5, rows - 1.0)}});
  }
  // The highest of each 2 x 2 of those blocks the peaks, the others more of
  // the ground to frame.
  for (int bi = 0; bi < kBlocks; bi += 2) {
    for (int bj = 0; bj < kBlocks; bj += 2) {
      const Shape::Point* highest_of = nullptr;
      for (int di = 0; di < 2; ++di) {
        for (int dj = 0; dj < 2; ++dj) {
          const Shape::Point& peak =
              block_peaks[static_cast<std::size_t>((bi + di) * kBlocks + bj + dj)];
          if (peak.y < 0)
            continue;
          if (!highest_of || peak.y > highest_of->y) {
            if (highest_of)
              shape.edges.push_back(*highest_of);
            highest_of = &peak;
          } else {
            shape.edges.push_back(peak);
          }
        }
      }
      if (highest_of)
        shape.peaks.push_back(*highest_of);
    }
  }
  // A lake: a flat stretch of the lowest ground, some cells of it at least.
  shape.water = !lowest_clamped && highest > lowest && at_lowest >= std::max(4L, valid / 5000);
  shape.water_height = lowest;
  shape.flat = !(highest > lowest);
  return shape;
}
