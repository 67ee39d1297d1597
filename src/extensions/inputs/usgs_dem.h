// A USGS DEM in its native form (N39W106.dem, lakeview.dem.gz): a 1024-byte
// A record that describes the quad (its planimetric system and zone, the
// units of its ground coordinates and elevations, the spatial resolution x,
// y, z, the count of profiles), then one B record a profile, a column of
// elevations from south to north, each placed by its first cell's ground
// coordinates, and perhaps a C record. Records are 1024-byte blocks, with or
// without a line end after each; numbers are Fortran's (3.000000D+01).
// Elevations are a profile's local datum elevation plus its integers times
// the z resolution; -32767 is void.
#ifndef KALVERON_USGS_DEM_H
#define KALVERON_USGS_DEM_H

#include <string>
#include <vector>

#include "extensions/scene.h"

namespace usgs_dem {

// Whether a name is a DEM's: it ends in .dem or .dem.gz, in either case.
bool is_dem_name(const std::string& path);

// Whether `path` is a DEM: named as one, or a file of another name (no
// module's .ddf, no archive's, no tile's) whose first record is an A record
// (its planimetric system, zone, four sides and resolution where the A
// record has them), or a gzip stream of another name (.gz) that inflates to
// one.
bool is_dem(const std::string& path);

struct Dem {
  // The grid: the rectangle that bounds every profile, rows from the north,
  // one column a profile, void (NaN) where no profile has a cell.
  int rows = 0, cols = 0;
  std::vector<float> cells;
  const float* row(int i) const { return cells.data() + static_cast<std::size_t>(i) * cols; }
  // Whole elevations (a z resolution of whole units, whole datum elevations)
  // take the 16-bit arithmetic, fractional ones the float arithmetic.
  bool whole = true;
  // Columns of the rectangle between its profiles that no profile gives.
  long columns_without_profile = 0;

  int system = 0;          // 0 geographic, 1 UTM, 2 state plane
  int zone = 0;            // UTM or state plane zone
  int datum = 0;           // horizontal datum code: 1 NAD27, 2 WGS72, 3 WGS84, 4 NAD83
  int ground_unit = 0;     // 0 radians, 1 feet, 2 metres, 3 arc-seconds
  int elevation_unit = 2;  // 1 feet, 2 metres
  double dx = 0, dy = 0, dz = 0;
  double west = 0, north = 0;  // the ground coordinates of the top-left cell
};

// The DEM an archive of the batch form holds in place of an SDTS transfer:
// its one .dem member, as ARCHIVE/NAME, when it holds no ldef module; ""
// else, with the reason in `why` when it holds several DEMs and no ldef
// module. The archive's members stay held in memory (archive.h), until
// files::let_go_folder, when it holds a DEM or an ldef module: the
// transfer's lookup takes them as they are.
std::string member_of(const std::string& archive, std::string& why);

// Reads the DEM at `path` (gunzipped when its name ends in .gz); false
// with the reason, naming the file, in `why`.
bool read(const std::string& path, Dem& dem, std::string& why);

// The datum's code as transfers name them (NAS, NAX, WGE, WGC), for
// transfer::datum_name.
std::string datum_code(int datum);

// What its scene takes from it: the cell size in metres (for a geographic
// DEM at its middle latitude), the unit of its elevations, where it lies.
scene::Setting scene_setting(const Dem& dem);

}  // namespace usgs_dem

#endif
