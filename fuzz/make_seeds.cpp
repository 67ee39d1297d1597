// make_seeds DIR: writes the fuzzer's starting inputs, valid modules of both
// record layouts of the 30 m and the 10 m quads in the fuzzer's input format.
#include <string>

#include "fuzz_input.h"
#include "sdts_writer.h"

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const std::string dir = argv[1];
  const sdts::Grid grid = sdts::synthetic_terrain(5, 6, 2);
  bool written = sdts::write_file(dir + "/ldef", fuzz_input::ldef(sdts::ldef_module(5, 6)));
  written &=
      sdts::write_file(dir + "/cel0-own-leaders",
                       fuzz_input::cel0(5, 6, sdts::cel0_module(grid, sdts::Layout::own_leaders)));
  written &= sdts::write_file(
      dir + "/cel0-reused-leader",
      fuzz_input::cel0(5, 6, sdts::cel0_module(grid, sdts::Layout::reused_leader)));
  const sdts::FloatGrid ten_metre = sdts::synthetic_terrain_10m(5, 6, 2);
  written &= sdts::write_file(
      dir + "/cel0-10m-own-leaders",
      fuzz_input::cel0(5, 6, sdts::cel0_module(ten_metre, sdts::Layout::own_leaders)));
  written &= sdts::write_file(
      dir + "/cel0-10m-reused-leader",
      fuzz_input::cel0(5, 6, sdts::cel0_module(ten_metre, sdts::Layout::reused_leader)));
  return written ? 0 : 1;
}
