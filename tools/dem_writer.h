// Writes USGS DEMs in their native form as the converter reads them: a
// 1024-byte A record, then one B record a profile (a column, south to
// north) in 1024-byte blocks, 146 six-character values in the first, 170 in
// each later one, numbers in Fortran's forms (0.300000000000000D+02), with
// or without a line end after each block. Used by the tests.
#ifndef KALVERON_DEM_WRITER_H
#define KALVERON_DEM_WRITER_H

#include <string>
#include <vector>

#include "sdts_writer.h"

namespace dem {

constexpr int kVoid = -32767;

struct Profile {
  double x = 0, y = 0;      // ground coordinates of its first (southern) cell
  std::vector<int> values;  // south to north; kVoid is void
};

struct File {
  int system = 1;  // 0 geographic, 1 UTM
  int zone = 13;
  int ground_unit = 2;     // 2 metres, 3 arc-seconds
  int elevation_unit = 2;  // 1 feet, 2 metres
  int datum = 4;           // 1 NAD27, 4 NAD83
  double dx = 30, dy = 30, dz = 1;
  double datum_elevation = 0;  // each profile's local datum elevation
  std::vector<Profile> profiles;
};

// The profiles of a grid's columns (rows from the north): each column from
// its southernmost to its northernmost valid cell (sdts::kVoid), void
// between, its grid's north-west cell at (west, north); columns without a
// valid cell left out.
File from_grid(const sdts::Grid& grid, double west, double north, double dx, double dy);

// The bytes of the DEM.
std::string file(const File& dem, bool line_ends);

}  // namespace dem

#endif
