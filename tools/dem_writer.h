// Writes USGS native DEM files (.dem) of a grid, shaped as USGS shipped its
// 7.5-minute UTM quads and its 1-degree geographic DEMs: the A record, one B
// record a column of the grid, perhaps a C record, in 1024-byte blocks.
// Used by the tests and the fuzzers' seeds.
#ifndef DEM_WRITER_H
#define DEM_WRITER_H

#include <string>

#include "sdts_writer.h"

namespace dem_writer {

// How the file is written and where its grid lies.
struct Shape {
  // A UTM quad (planimetric system 1), its ground coordinates in metres; or
  // a geographic DEM (system 0), its coordinates and cell size in
  // arc-seconds.
  bool geographic = false;
  int zone = 12;       // the UTM zone; none for geographic
  int datum_code = 1;  // the horizontal datum: 1 NAD27, 3 WGS84, 4 NAD83
  double cell = 30;    // metres, or arc-seconds
  // The ground coordinates of the grid's north-west cell's centre: its
  // easting and northing, or its longitude and latitude in arc-seconds.
  double west = 500010, north = 4000020;
  bool feet = false;        // the elevation unit the A record names
  double z_resolution = 1;  // each value is (elevation - datum) / z, rounded
  bool line_ends = false;   // a line end after every 1024-byte block
  // The A record's length: 1024, or as older files have it 918 or 893
  // (cut after the datum and the edition) or 864 (cut after the profile
  // count, with no datum), the B records' blocks following it.
  int a_record_bytes = 1024;
  bool c_record = false;  // the accuracy record after the profiles
  // Each profile's local datum elevation: its lowest elevation, whole, or
  // 0 for every profile.
  bool profile_datums = true;
};

// The DEM of a grid (sdts_writer.h's, rows from the north, -32767 void).
// A UTM quad's profile is the run of a column from its southmost valid
// cell to its northmost, placed by its first cell's northing, so the cells
// outside every run (the quad's void corners) are in no profile; a column
// with no valid cell is one void cell at the grid's south edge. A
// geographic DEM's profiles are whole columns. The A record's corners are
// a UTM quad's outermost valid cells' centres moved 0.3 cells out each
// way, as a quad's corners lie off its cell lattice, and a geographic
// DEM's corner cells' centres.
std::string dem_file(const sdts::Grid& grid, const Shape& shape);
std::string dem_file(const sdts::FloatGrid& grid, const Shape& shape);

// The grid as such a file holds it: the rows from the northmost holding a
// valid cell to the southmost (every row of a geographic DEM), and a cell
// of an all-void column at the south edge. The rectangle that bounds a UTM
// quad's profiles. `first_row`, where given, gets the row of `grid` that
// is its first.
sdts::Grid profiled(const sdts::Grid& grid, const Shape& shape, int* first_row = nullptr);
sdts::FloatGrid profiled(const sdts::FloatGrid& grid, const Shape& shape, int* first_row = nullptr);

}  // namespace dem_writer

#endif
