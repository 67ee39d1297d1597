// An SRTM tile: one degree of latitude and longitude, named by its
// south-west corner (N39W106.hgt, S13E034.hgt), 1201 x 1201 (3 arc-seconds)
// or 3601 x 3601 (1 arc-second) 16-bit elevations in metres, most
// significant byte first, rows from the north, -32768 void. Read as a .hgt
// file or from a zip archive (N39W106.hgt.zip, N39W106.SRTMGL1.hgt.zip)
// whose .hgt member is unpacked in memory.
#ifndef KALVERON_SRTM_H
#define KALVERON_SRTM_H

#include <cstdint>
#include <string>

#include "extensions/scene.h"

namespace srtm {

// The elevation of a void cell.
constexpr std::int16_t kVoid = -32768;

// Whether a name is a tile's: it ends in .hgt or .hgt.zip, in either
// letter case, or in .zip after the corner (N39W106.zip).
bool is_tile_name(const std::string& path);

// Whether a name is a zip archive's: it ends in .zip, in either letter case.
bool is_zip_name(const std::string& path);

// The south-west corner a tile's name gives, in whole degrees, north and
// east positive.
struct Corner {
  int latitude = 0, longitude = 0;
};

// From the name's first seven characters (N39W106); false when they are
// not a corner on the Earth.
bool corner_of(const std::string& path, Corner& corner);

struct Tile {
  Corner corner;
  int size = 0;         // rows, and columns: 1201 or 3601
  int arc_seconds = 0;  // from one cell to the next: 3 or 1
  std::string cells;    // size * size elevations, two bytes each, as the file holds them

  // The elevation of a cell, rows from the north.
  std::int16_t at(int row, int col) const;
};

// Reads the tile at `path`; false with the reason, naming the file, in `why`.
bool read_tile(const std::string& path, Tile& tile, std::string& why);

// What its scene takes from it: the cells' sizes in metres at its middle
// latitude (on the WGS84 ellipsoid: north-south the meridian's arc, east-west
// the parallel's), and its south-west cell's latitude and longitude.
scene::Setting scene_setting(const Tile& tile);

// The same for a grid of tiles of `arc_seconds` whose south-west corner is
// `south_west`, at its middle latitude `middle` (degrees).
scene::Setting scene_setting(int arc_seconds, Corner south_west, double middle);

}  // namespace srtm

#endif
