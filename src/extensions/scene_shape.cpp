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
  corners.reserve(4 * static_cast<std::size_t>(std::max(rows, 0)));  // four a row at most
  long valid = 0, at_lowest = 0;
  std::uint16_t lowest = 65535, highest = 0;
  // The highest cell of each of 8 x 8 blocks of the grid.
  constexpr int kBlocks = 8;
  std::vector<Shape::Point> block_peaks(kBlocks * kBlocks, Shape::Point{0, -1, 0});
  std::vector<int> peak_heights(kBlocks * kBlocks, -1);  // theirs, compared as whole numbers
  // The columns of each block: from block_start[b] to block_start[b + 1].
  std::vector<int> block_start(kBlocks + 1, cols);
  for (int j = cols - 1; j >= 0; --j)
    block_start[static_cast<std::size_t>(j * kBlocks / cols)] = j;
  for (int b = kBlocks - 1; b >= 0; --b)  // a block of no column starts where the next does
    block_start[static_cast<std::size_t>(b)] = std::min(
        block_start[static_cast<std::size_t>(b)], block_start[static_cast<std::size_t>(b) + 1]);
  // A row's cells as their heights, -1 for a void one: each of the row's
  // figures is then a plain loop over it.
  std::vector<int> level(static_cast<std::size_t>(std::max(cols, 0)));
  for (int i = 0; i < rows; ++i) {
    const surface::Heights::Row row(heights, i);
    row.levels(level.data(), cols);
    int row_valid = 0;
    int row_lowest = 65536, row_highest = -1;
    for (const int cell : level) {
      row_valid += cell >= 0;
      row_lowest = std::min(row_lowest, cell < 0 ? 65536 : cell);
      row_highest = std::max(row_highest, cell);
    }
    if (row_valid < cols)
      shape.whole = false;
    if (row_valid == 0)
      continue;
    int row_at_lowest = 0;
    for (const int cell : level)
      row_at_lowest += cell == row_lowest;
    if (row_lowest < lowest) {
      lowest = static_cast<std::uint16_t>(row_lowest);
      at_lowest = row_at_lowest;
    } else if (row_lowest == lowest) {
      at_lowest += row_at_lowest;
    }
    highest = std::max<std::uint16_t>(highest, static_cast<std::uint16_t>(row_highest));
    valid += row_valid;
    int first = 0, last = cols - 1;
    while (level[static_cast<std::size_t>(first)] < 0)
      ++first;
    while (level[static_cast<std::size_t>(last)] < 0)
      --last;
    // Each block's highest cell so far: the first of the row's highest in
    // it, where that is higher than the block's rows before.
    const std::size_t row_of_blocks = static_cast<std::size_t>(i * kBlocks / rows * kBlocks);
    for (std::size_t b = 0; b < static_cast<std::size_t>(kBlocks); ++b) {
      const auto from = level.begin() + block_start[b], to = level.begin() + block_start[b + 1];
      if (from == to)
        continue;
      int block_highest = -1;  // a plain loop, a vector at a time; the cell found only when higher
      for (auto cell = from; cell != to; ++cell)
        block_highest = std::max(block_highest, *cell);
      if (block_highest <= peak_heights[row_of_blocks + b])
        continue;
      peak_heights[row_of_blocks + b] = block_highest;
      block_peaks[row_of_blocks + b] = {
          static_cast<double>(std::find(from, to, block_highest) - level.begin()),
          static_cast<double>(block_highest), static_cast<double>(i)};
    }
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
