// make_dem_seeds DIR: writes the USGS native DEM fuzzer's starting inputs
// into DIR: small files of every shape the DEM writer writes (UTM quads of
// 30 m and 10 m, whole and fractional, with and without line ends and a C
// record, after shorter A records, a 1-degree geographic one) and one
// gzipped.
#include <string>

#include "dem_writer.h"

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const std::string dir = argv[1];
  const sdts::Grid quad = sdts::quad_terrain(24, 14, 3, false);
  const sdts::FloatGrid ten_metre = sdts::quad_terrain_10m(24, 14, 3, false);
  dem_writer::Shape plain;
  dem_writer::Shape dressed = plain;
  dressed.feet = dressed.line_ends = dressed.c_record = true;
  dressed.datum_code = 4;
  dem_writer::Shape decimetres = plain;
  decimetres.cell = 10;
  decimetres.z_resolution = 0.1;
  dem_writer::Shape short_a = plain;
  short_a.a_record_bytes = 893;
  dem_writer::Shape oldest_a = plain;
  oldest_a.a_record_bytes = 864;
  dem_writer::Shape geographic = plain;
  geographic.geographic = true;
  geographic.cell = 3;
  geographic.west = -381600;
  geographic.north = 140400 + 160 * 3;
  bool written = sdts::write_file(dir + "/30m.dem", dem_writer::dem_file(quad, plain));
  written &= sdts::write_file(dir + "/30m-feet-line-ends-c-record.dem",
                              dem_writer::dem_file(quad, dressed));
  written &=
      sdts::write_file(dir + "/10m-decimetres.dem", dem_writer::dem_file(ten_metre, decimetres));
  written &= sdts::write_file(dir + "/30m-a-record-893.dem", dem_writer::dem_file(quad, short_a));
  written &= sdts::write_file(dir + "/30m-a-record-864.dem", dem_writer::dem_file(quad, oldest_a));
  // Profiles of 161 elevations: two blocks each.
  written &= sdts::write_file(dir + "/1-degree.dem",
                              dem_writer::dem_file(sdts::synthetic_terrain(161, 6, 3), geographic));
  written &=
      sdts::write_file(dir + "/30m.dem.gz", sdts::gzipped(dem_writer::dem_file(quad, plain)));
  return written ? 0 : 1;
}
