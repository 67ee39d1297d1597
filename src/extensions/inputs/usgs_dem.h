// A USGS native DEM (.dem, .dem.gz) read from its bytes in memory into the
// grid the rest of the program holds: rows from the north, each row west to
// east. The file is text in 1024-byte blocks, each block with or without a
// line end after it: the A record (the quad's planimetric system, units,
// resolution and count of profiles), then one B record a profile, a column
// of elevations from south to north placed by its first cell's ground
// coordinates, then perhaps a C record (its accuracy), which is passed
// over. Numbers are Fortran's: integers right-aligned in six characters,
// reals such as 0.300000000000000D+02 with D or E exponents.
#ifndef KALVERON_USGS_DEM_H
#define KALVERON_USGS_DEM_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace usgs_dem {

// The ground planimetric reference system (A record, code 0, 1 or 2).
enum class System { geographic = 0, utm = 1, state_plane = 2 };

// The unit of the ground coordinates and of the cell size (code 0 to 3).
enum class GroundUnit { radians = 0, feet = 1, metres = 2, arc_seconds = 3 };

// The unit of the elevations (code 1 or 2).
enum class ElevationUnit { feet = 1, metres = 2 };

// The horizontal datum by its code: blank or 0 in files older than the
// field (which were NAD27), 1 NAD27, 3 WGS84, 4 NAD83, another code other.
enum class Datum { not_given, nad27, wgs84, nad83, other };

// The void elevation of both grids: only a value of -32767 in the file is
// void, and the cells outside every profile are. The 16-bit path and the
// float path take it, as every value at or below -1000, for void.
constexpr std::int16_t kVoid = -32767;
constexpr float kFloatVoid = -32767.0f;

// Profiles are columns, so the grid is `cols` wide, one column a profile
// west to east, and `rows` tall: the rectangle that bounds every profile,
// each placed by its first cell's northing (or latitude), void where no
// profile reaches (the corners of a 7.5-minute quad, a quadrilateral turned
// in its UTM grid).
struct Quad {
  int rows = 0;
  int cols = 0;
  double cell_x = 0, cell_y = 0;  // the spatial resolution, in ground_unit
  GroundUnit ground_unit = GroundUnit::metres;
  System system = System::utm;
  int zone = 0;  // the UTM or state plane zone; 0 for geographic
  Datum datum = Datum::not_given;
  int datum_code = 0;  // the code as the A record gives it
  ElevationUnit elevation_unit = ElevationUnit::metres;
  double z_resolution = 1;
  // Whole elevations (a z resolution of 1 or more, a whole number, and
  // every profile's local datum elevation whole) are 16-bit, in `whole`;
  // otherwise they are single-precision, in `fractional`. Either holds
  // rows * cols cells, row by row; the other is empty.
  bool is_whole = true;
  std::vector<std::int16_t> whole;
  std::vector<float> fractional;
  // The ground coordinates of the north-west cell's centre, in ground_unit:
  // easting and northing, or longitude and latitude (arc-seconds, -381600
  // for 106 degrees west).
  double west = 0, north = 0;
};

// Reads a whole DEM file's bytes. Each elevation is its profile's local
// datum elevation plus the value times the z resolution: whole ones summed
// as integers, fractional ones in double precision and then rounded to
// single precision. False with a one-line reason in `why` (naming what is
// wrong: a truncated A record, a truncated profile, a profile count that
// does not fit, not a DEM record, a non-number, ...) for bytes that are no
// such file; `quad` is then left as it was. The sizes are checked before
// anything is allocated, and nothing is read past the bytes given.
bool read(std::string_view bytes, Quad& quad, std::string& why);

// The same for the bytes of a .dem or a .dem.gz: bytes that begin as gzip
// does are inflated first (to at most 256 MiB, and at most 1100 bytes a
// byte), a failure to inflate is the reason.
bool read_maybe_gzipped(std::string_view bytes, Quad& quad, std::string& why);

// Whether the bytes begin as a DEM's A record does: a planimetric system,
// ground and elevation units and a profile count of their kinds where the
// A record keeps them. It does not read the profiles.
bool looks_like_dem(std::string_view bytes);

}  // namespace usgs_dem

#endif
