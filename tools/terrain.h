// The land the module writer's synthetic quads are cut from: hilly country
// of ridges and valleys at every scale, its valleys descending and joining
// as running water leaves them.
#ifndef SDTS_TERRAIN_H
#define SDTS_TERRAIN_H

#include <vector>

namespace sdts {

// The elevations of a grid of 30 m cells, rows from north to south, each
// row west to east, in metres. With a lake, `lake` marks its cells, which
// lie flat at `lake_level`, below every other cell of the grid.
struct Terrain {
  int rows = 0;
  int cols = 0;
  std::vector<double> metres;  // rows * cols, row by row
  std::vector<char> lake;      // rows * cols: 1 for a cell of the lake
  double lake_level = 0;
};

// The same arguments give the same terrain, on every machine.
Terrain make_terrain(int rows, int cols, unsigned seed, bool lake);

}  // namespace sdts

#endif
