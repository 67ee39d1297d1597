// The shape of a quad's valid cells as the scene frames and draws them:
// its outline, its high ground and its lake (scene.cpp writes them into the
// scene as TerrainFrame and TerrainWater).
#ifndef KALVERON_SCENE_SHAPE_H
#define KALVERON_SCENE_SHAPE_H

#include <cstdint>
#include <vector>

#include "extensions/surface.h"

namespace scene_shape {

// What the scene frames and draws of the grid's valid cells: whether any
// cell is void, the corners of the convex hull of their squares (in cells:
// x a column, z a row from the south; y the height of the cell a corner
// belongs to), the highest cell of each of 4 x 4 blocks of the grid (and,
// among the edges, more of the outline and of the high ground), and the
// height of the lowest ground when it is a lake: many cells flat at the
// lowest height, which a range given did not make so.
struct Shape {
  struct Point {
    double x, y, z;
  };
  bool whole = true;
  std::vector<Point> outline;
  std::vector<Point> edges;  // more of the edge, and more high ground
  std::vector<Point> peaks;
  bool water = false;
  std::uint16_t water_height = 0;
  bool flat = true;  // every valid cell at one height, or none valid
};

// The shape of the valid cells of `heights`; `lowest_clamped`: the lowest
// ground is where a range given clamped it, and no lake.
Shape shape_of(const surface::Heights& heights, bool lowest_clamped);

}  // namespace scene_shape

#endif
