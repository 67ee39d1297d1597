// make_dem [--10m] [--transfer] [--quad] [--lake] [--east EAST] [--tiles DxA]
//          ROWS COLS LAYOUT PREFIX [SEED]
//
// Writes PREFIXldef.ddf and PREFIXcel0.ddf, an SDTS DEM module pair of
// synthetic terrain. LAYOUT is D (every record with its own leader) or R
// (one reused leader). The pair is a 30 m quad of 16-bit values, or with
// --10m a 10 m quad of single-precision values in metres and centimetres.
// A record holds at most 99999 bytes, which bounds the columns. With
// --quad the valid cells are shaped as a real quad's, a turned
// quadrilateral with void on all four sides, and with --lake a lake lies
// at its lowest elevation. With --transfer the pair is a transfer of its
// own: PREFIXiref.ddf gives the cell size, PREFIXddsh.ddf the unit of the
// elevations (metres) and the catalog PREFIXcatd.ddf names the five
// modules. With --east EAST (a 30 m --transfer) PREFIX and EAST are two
// neighbouring quads, the west one and the east one, cut from one terrain
// and placed side by side by their raster definitions (RSDF, XREF). With
// --tiles DxA (and --transfer) the grid of ROWS x COLS is cut into D x A
// neighbouring quads overlapping in 20 rows and columns, written as the
// placed transfers PREFIX0, PREFIX1, ... row by row.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "sdts_writer.h"

int main(int argc, char** argv) {
  bool ten_metre = false, transfer = false, quad = false, lake = false;
  std::string east;
  int down = 0, across = 0;
  for (; argc > 1 && argv[1][0] == '-' && argv[1][1] == '-'; --argc, ++argv) {
    if (std::strcmp(argv[1], "--10m") == 0)
      ten_metre = true;
    else if (std::strcmp(argv[1], "--transfer") == 0)
      transfer = true;
    else if (std::strcmp(argv[1], "--quad") == 0)
      quad = true;
    else if (std::strcmp(argv[1], "--lake") == 0)
      quad = lake = true;
    else if (std::strcmp(argv[1], "--tiles") == 0 && argc > 2 &&
             std::sscanf(argv[2], "%dx%d", &down, &across) == 2 && down > 0 && across > 0) {
      --argc;  // the option's value: skipped with it
      ++argv;
    } else if (std::strcmp(argv[1], "--east") == 0 && argc > 2) {
      east = argv[2];  // the option's value: skipped with it
      --argc;
      ++argv;
    } else
      argc = 0;  // an unknown option
  }
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: make_dem [--10m] [--transfer] [--quad] [--lake] [--east EAST] "
                         "[--tiles DxA] ROWS COLS D|R PREFIX [SEED]\n");
    return 2;
  }
  const int rows = std::atoi(argv[1]);
  const int cols = std::atoi(argv[2]);
  const std::string layout = argv[3];
  const std::string prefix = argv[4];
  const unsigned seed = argc == 6 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 1;
  if (rows < 0 || rows > 32767 || cols < 0 || cols > 32767 || (layout != "D" && layout != "R")) {
    std::fprintf(stderr, "make_dem: rows and columns 0..32767, layout D or R\n");
    return 2;
  }

  const auto kind = layout == "D" ? sdts::Layout::own_leaders : sdts::Layout::reused_leader;
  if (down > 0) {
    if (!transfer) {
      std::fprintf(stderr, "make_dem: --tiles makes transfers\n");
      return 2;
    }
    auto write_tiles = [&](const auto& tiles, double cell) {
      bool written = true;
      for (std::size_t k = 0; k < tiles.size(); ++k) {
        sdts::Place place;
        place.easting = 412350 + static_cast<long>(tiles[k].col * cell);
        place.northing = 4187430 - static_cast<long>(tiles[k].row * cell);
        written = written && sdts::write_placed_transfer(
                                 prefix + std::to_string(k), tiles[k].grid.rows, tiles[k].grid.cols,
                                 sdts::cel0_module(tiles[k].grid, kind), cell, "METERS", place);
      }
      return written;
    };
    const bool written =
        ten_metre
            ? write_tiles(
                  sdts::tiles_of(sdts::quad_terrain_10m(rows, cols, seed, lake), down, across, 20),
                  10)
            : write_tiles(
                  sdts::tiles_of(sdts::quad_terrain(rows, cols, seed, lake), down, across, 20), 30);
    if (!written)
      std::fprintf(stderr, "make_dem: cannot write the tiles %s*\n", prefix.c_str());
    return written ? 0 : 1;
  }
  if (!east.empty()) {
    if (ten_metre || !transfer) {
      std::fprintf(stderr, "make_dem: --east makes 30 m transfers\n");
      return 2;
    }
    const auto pair = sdts::neighbour_pair(rows, cols, seed, lake);
    bool written = true;
    for (int k = 0; k < 2; ++k) {
      sdts::Place place;
      place.easting = 412350 + pair[k].col * 30L;
      place.northing = 4187430;
      written = written && sdts::write_placed_transfer(
                               k == 0 ? prefix : east, pair[k].grid.rows, pair[k].grid.cols,
                               sdts::cel0_module(pair[k].grid, kind), 30, "METERS", place);
    }
    if (!written)
      std::fprintf(stderr, "make_dem: cannot write %s*.ddf or %s*.ddf\n", prefix.c_str(),
                   east.c_str());
    return written ? 0 : 1;
  }
  std::string cel0;
  try {
    if (ten_metre)
      cel0 = sdts::cel0_module(quad ? sdts::quad_terrain_10m(rows, cols, seed, lake)
                                    : sdts::synthetic_terrain_10m(rows, cols, seed),
                               kind);
    else
      cel0 = sdts::cel0_module(quad ? sdts::quad_terrain(rows, cols, seed, lake)
                                    : sdts::synthetic_terrain(rows, cols, seed),
                               kind);
  } catch (const std::length_error& too_long) {
    std::fprintf(stderr, "make_dem: %d columns do not fit a record: %s\n", cols, too_long.what());
    return 2;
  }
  const bool written =
      transfer ? sdts::write_transfer(prefix, rows, cols, cel0, ten_metre ? 10 : 30, "METERS")
               : sdts::write_file(prefix + "ldef.ddf", sdts::ldef_module(rows, cols)) &&
                     sdts::write_file(prefix + "cel0.ddf", cel0);
  if (!written) {
    std::fprintf(stderr, "make_dem: cannot write %s*.ddf\n", prefix.c_str());
    return 1;
  }
  return 0;
}
