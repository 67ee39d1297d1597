// make_dem [--10m] [--transfer] ROWS COLS LAYOUT PREFIX [SEED]
//
// Writes PREFIXldef.ddf and PREFIXcel0.ddf, an SDTS DEM module pair of
// synthetic terrain. LAYOUT is D (every record with its own leader) or R
// (one reused leader). The pair is a 30 m quad of 16-bit values, or with
// --10m a 10 m quad of single-precision values in metres and centimetres.
// A record holds at most 99999 bytes, which bounds the columns. With
// --transfer the pair is a transfer of its own: PREFIXiref.ddf gives the
// cell size and the catalog PREFIXcatd.ddf names the four modules.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdts_writer.h"

int main(int argc, char** argv) {
  bool ten_metre = false, transfer = false;
  for (; argc > 1 && argv[1][0] == '-' && argv[1][1] == '-'; --argc, ++argv) {
    if (std::strcmp(argv[1], "--10m") == 0)
      ten_metre = true;
    else if (std::strcmp(argv[1], "--transfer") == 0)
      transfer = true;
    else
      argc = 0;  // an unknown option
  }
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: make_dem [--10m] [--transfer] ROWS COLS D|R PREFIX [SEED]\n");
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
  bool written = sdts::write_file(prefix + "ldef.ddf", sdts::ldef_module(rows, cols)) &&
                 sdts::write_file(prefix + "cel0.ddf", cel0);
  if (transfer) {
    const double cell = ten_metre ? 10 : 30;
    const std::string name = prefix.substr(prefix.find_last_of('/') + 1);
    std::vector<sdts::CatalogEntry> catalog;
    catalog.push_back({"CATD", "Catalog/Directory", name + "catd.ddf"});
    catalog.push_back({"IREF", "Internal Spatial Reference", name + "iref.ddf"});
    catalog.push_back({"LDEF", "Layer Definition", name + "ldef.ddf"});
    catalog.push_back({"CEL0", "Cell Values", name + "cel0.ddf"});
    written = written && sdts::write_file(prefix + "iref.ddf", sdts::iref_module(cell, cell)) &&
              sdts::write_file(prefix + "catd.ddf", sdts::catalog_module(catalog));
  }
  if (!written) {
    std::fprintf(stderr, "make_dem: cannot write %s*.ddf\n", prefix.c_str());
    return 1;
  }
  return 0;
}
