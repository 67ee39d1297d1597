// The quads of a mosaic and where they lie: each transfer, tile or DEM
// placed by its own spatial reference, and the offsets of all in the grid
// of the whole (mosaic_placement.cpp); mosaic.cpp reads them into it.
#ifndef KALVERON_MOSAIC_QUAD_H
#define KALVERON_MOSAIC_QUAD_H

#include <memory>
#include <string>
#include <vector>

#include "converter/KALVERON.h"
#include "extensions/inputs/srtm.h"
#include "extensions/inputs/usgs_dem.h"
#include "extensions/transfer.h"

namespace mosaic_quad {

// The most rows or columns an image holds.
constexpr int kLargestSide = 32767;

// An SDTS quad's converter, its cel0 module open until its rows are read,
// and the names it reads (which it keeps).
struct Reading {
  kalveron::named_files names;
  kalveron converter{for_scripts};
};

// One quad of the mosaic: its modules, where it lies, its size and its
// offset in the grid of the whole, and what its cells are read from.
struct Quad {
  std::string transfer;
  transfer::Modules modules;
  transfer::Place place;
  bool placed = false;  // `place` has been read
  std::string unit;
  int rows = 0, cols = 0;
  long row = 0, col = 0;
  bool ten_metre = false;              // its cel0 module's values are single-precision
  std::unique_ptr<srtm::Tile> tile;    // an SRTM tile's elevations, read whole; null for a quad
  std::unique_ptr<usgs_dem::Dem> dem;  // a USGS DEM's, read whole; null for a transfer
  std::unique_ptr<Reading> reading;    // an SDTS quad's while it is read; null else
};

// A DEM whose ground coordinates are arc-seconds of longitude and latitude.
inline bool is_geographic(const Quad& quad) {
  return quad.dem && quad.dem->system == 0 && quad.dem->ground_unit == 3;
}

// A unit of elevations as one spelling: "METERS" (also for none given) or
// "FEET"; other units as they stand.
std::string unit_of(const std::string& unit);

// A quad found: where it lies (when the mosaic has more than one, or for a
// lone quad's world file), and for a tile or a DEM the unit of its
// elevations (an SDTS quad's is read with its size, mosaic.h); false
// (reported) when it cannot be placed.
bool place_quad(Quad& quad, bool placed, bool world_alone);

// The quads' offsets in the grid of the whole and its size, from where each
// lies; false (reported) when they cannot share one grid: other zones,
// datums, cell sizes, units or kinds, not whole cells apart, or a whole
// beyond what an image holds.
bool place_quads(std::vector<Quad>& quads, long& rows, long& cols);

}  // namespace mosaic_quad

#endif
