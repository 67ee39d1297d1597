// make_dem [--10m] ROWS COLS LAYOUT PREFIX [SEED]
//
// Writes PREFIXldef.ddf and PREFIXcel0.ddf, an SDTS DEM module pair of
// synthetic terrain. LAYOUT is D (every record with its own leader) or R
// (one reused leader). The pair is a 30 m quad of 16-bit values, or with
// --10m a 10 m quad of single-precision values in metres and centimetres.
// A record holds at most 99999 bytes, which bounds the columns.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "sdts_writer.h"

int main(int argc, char** argv) {
  const bool ten_metre = argc > 1 && std::strcmp(argv[1], "--10m") == 0;
  if (ten_metre) {
    --argc;
    ++argv;
  }
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: make_dem [--10m] ROWS COLS D|R PREFIX [SEED]\n");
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
  std::string cel0;
  try {
    cel0 = ten_metre ? sdts::cel0_module(sdts::synthetic_terrain_10m(rows, cols, seed), kind)
                     : sdts::cel0_module(sdts::synthetic_terrain(rows, cols, seed), kind);
  } catch (const std::length_error& too_long) {
    std::fprintf(stderr, "make_dem: %d columns do not fit a record: %s\n", cols, too_long.what());
    return 2;
  }
  if (!sdts::write_file(prefix + "ldef.ddf", sdts::ldef_module(rows, cols)) ||
      !sdts::write_file(prefix + "cel0.ddf", cel0)) {
    std::fprintf(stderr, "make_dem: cannot write %s*.ddf\n", prefix.c_str());
    return 1;
  }
  return 0;
}
