// make_seeds DIR: writes the fuzzers' starting inputs: for the module fuzzer,
// valid modules of both record layouts of the 30 m and the 10 m quads, and
// of other shapes (more fields, the values first, another record
// identifier), in its input format; in DIR/catalog, for the catalog fuzzer,
// a catalog and a spatial reference module; in DIR/archive, for the archive
// fuzzer, gzipped and plain tar archives of a transfer of each kind, and in
// GNU's and pax's forms of a transfer in a deep folder; in DIR/tile, for the
// tile fuzzer, zips of a tile deflated and stored, and of a tile beside
// another file; in DIR/dem, for the DEM fuzzer, a small turned quad with and
// without line ends, and a geographic one.
#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "dem_writer.h"
#include "fuzz_input.h"
#include "hgt_writer.h"
#include "sdts_writer.h"

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const std::string dir = argv[1];
  for (const char* sub : {"/catalog", "/archive", "/tile", "/dem"})
    if (::mkdir((dir + sub).c_str(), 0755) != 0 && errno != EEXIST)
      return 1;
  const sdts::Grid grid = sdts::synthetic_terrain(5, 6, 2);
  bool written = sdts::write_file(dir + "/ldef", fuzz_input::ldef(sdts::ldef_module(5, 6)));
  written &=
      sdts::write_file(dir + "/cel0-own-leaders",
                       fuzz_input::cel0(5, 6, sdts::cel0_module(grid, sdts::Layout::own_leaders)));
  written &= sdts::write_file(
      dir + "/cel0-reused-leader",
      fuzz_input::cel0(5, 6, sdts::cel0_module(grid, sdts::Layout::reused_leader)));
  // Modules of the other shapes ISO 8211 allows, and one with a row left
  // out.
  sdts::Cel0Shape more_fields;
  more_fields.extra_field = more_fields.unused_field = true;
  sdts::Cel0Shape values_first;
  values_first.values_before_cell = true;
  values_first.rows_left_out = {2};
  written &= sdts::write_file(
      dir + "/cel0-more-fields",
      fuzz_input::cel0(5, 6, sdts::cel0_module(grid, sdts::Layout::own_leaders, more_fields)));
  written &= sdts::write_file(
      dir + "/cel0-values-first-row-missing",
      fuzz_input::cel0(5, 6, sdts::cel0_module(grid, sdts::Layout::reused_leader, values_first)));
  written &= sdts::write_file(dir + "/ldef-record-id-01",
                              fuzz_input::ldef(sdts::ldef_module(5, 6, {"01", "ELEVATIONS"})));
  const sdts::FloatGrid ten_metre = sdts::synthetic_terrain_10m(5, 6, 2);
  written &= sdts::write_file(
      dir + "/cel0-10m-own-leaders",
      fuzz_input::cel0(5, 6, sdts::cel0_module(ten_metre, sdts::Layout::own_leaders)));
  written &= sdts::write_file(
      dir + "/cel0-10m-reused-leader",
      fuzz_input::cel0(5, 6, sdts::cel0_module(ten_metre, sdts::Layout::reused_leader)));
  // The catalog fuzzer's inputs are modules as they stand.
  written &= sdts::write_file(dir + "/catalog/catd",
                              sdts::catalog_module({{"LDEF", "Layer Definition", "7018LDEF.DDF"},
                                                    {"CEL0", "Cell Values", "7018CEL0.DDF"}}));
  written &= sdts::write_file(dir + "/catalog/iref", sdts::iref_module(30, 30));
  // A transfer of each kind, its modules and a catalog, as an archive; the
  // 30 m one also in a folder too deep for a header's name field, in the
  // forms that carry its path in records of their own.
  auto transfer = [](const std::string& cel0, const std::string& folder = "7018/",
                     sdts::TarFormat format = sdts::TarFormat::ustar) {
    return sdts::tar_archive(
        {{folder + "7018CATD.DDF",
          sdts::catalog_module({{"IREF", "Internal Spatial Reference", "7018IREF.DDF"},
                                {"DDSH", "Data Dictionary/Schema", "7018DDSH.DDF"},
                                {"LDEF", "Layer Definition", "7018LDEF.DDF"},
                                {"CEL0", "Cell Values", "7018CEL0.DDF"}})},
         {folder + "7018IREF.DDF", sdts::iref_module(30, 30)},
         {folder + "7018DDSH.DDF", sdts::ddsh_module("METERS")},
         {folder + "7018LDEF.DDF", sdts::ldef_module(5, 6)},
         {folder + "7018CEL0.DDF", cel0}},
        format);
  };
  const std::string thirty = transfer(sdts::cel0_module(grid, sdts::Layout::reused_leader));
  const std::string ten = transfer(sdts::cel0_module(ten_metre, sdts::Layout::own_leaders));
  written &= sdts::write_file(dir + "/archive/30m.tar.gz", sdts::gzipped(thirty));
  written &= sdts::write_file(dir + "/archive/10m.tar.gz", sdts::gzipped(ten));
  written &= sdts::write_file(dir + "/archive/30m.tar", thirty);
  const std::string deep = "downloads/" + std::string(160, 'd') + "/7018/";
  for (sdts::TarFormat format : {sdts::TarFormat::gnu, sdts::TarFormat::pax})
    written &= sdts::write_file(
        dir + "/archive/30m-deep-" + (format == sdts::TarFormat::gnu ? "gnu" : "pax") + ".tar",
        transfer(sdts::cel0_module(grid, sdts::Layout::reused_leader), deep, format));
  // A tile of gentle slopes with a void, zipped as the downloads come.
  sdts::Grid tile(1201, 1201);
  for (int i = 0; i < tile.rows; ++i)
    for (int j = 0; j < tile.cols; ++j)
      tile.at(i, j) = static_cast<std::int16_t>(1500 + (i * 3 + j * 5) % 700);
  tile.at(600, 600) = hgt::kVoid;
  const std::string hgt_bytes = hgt::tile(tile);
  written &= sdts::write_file(dir + "/tile/deflated.zip", hgt::zip({{"N39W106.hgt", hgt_bytes}}));
  written &=
      sdts::write_file(dir + "/tile/stored.zip", hgt::zip({{"N39W106.hgt", hgt_bytes, false}}));
  written &=
      sdts::write_file(dir + "/tile/beside.zip",
                       hgt::zip({{"readme.txt", "SRTM", false}, {"N39W106.hgt", hgt_bytes}}));
  const dem::File quad =
      dem::from_grid(sdts::quad_terrain(40, 30, 3, false), 399990, 4399980, 30, 30);
  written &= sdts::write_file(dir + "/dem/quad.dem", dem::file(quad, false));
  written &= sdts::write_file(dir + "/dem/quad-lines.dem", dem::file(quad, true));
  dem::File degree = dem::from_grid(sdts::Grid(20, 20, 1500), -381600, 144000, 3, 3);
  degree.system = 0;
  degree.ground_unit = 3;
  written &= sdts::write_file(dir + "/dem/geographic.dem", dem::file(degree, false));
  return written ? 0 : 1;
}
