// make_dem ROWS COLS LAYOUT PREFIX [SEED]
//
// Writes PREFIXldef.ddf and PREFIXcel0.ddf, an SDTS DEM module pair of
// synthetic terrain. LAYOUT is D (every record with its own leader) or R
// (one reused leader).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdts_writer.h"

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: make_dem ROWS COLS D|R PREFIX [SEED]\n");
    return 2;
  }
  const int rows = std::atoi(argv[1]);
  const int cols = std::atoi(argv[2]);
  const std::string layout = argv[3];
  const std::string prefix = argv[4];
  const unsigned seed = argc == 6 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 1;
  if (rows < 0 || rows > 32767 || cols < 0 || cols > 499 || (layout != "D" && layout != "R")) {
    std::fprintf(stderr, "make_dem: rows 0..32767, columns 0..499, layout D or R\n");
    return 2;
  }

  const sdts::Grid grid = sdts::synthetic_terrain(rows, cols, seed);
  const auto kind = layout == "D" ? sdts::Layout::own_leaders : sdts::Layout::reused_leader;
  if (!sdts::write_file(prefix + "ldef.ddf", sdts::ldef_module(rows, cols)) ||
      !sdts::write_file(prefix + "cel0.ddf", sdts::cel0_module(grid, kind))) {
    std::fprintf(stderr, "make_dem: cannot write %s*.ddf\n", prefix.c_str());
    return 1;
  }
  return 0;
}
