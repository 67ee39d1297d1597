// make_seeds DIR: writes the fuzzer's starting inputs, valid modules of both
// record layouts in the fuzzer's input format.
#include <string>

#include "sdts_writer.h"

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const std::string dir = argv[1];
  const sdts::Grid grid = sdts::synthetic_terrain(5, 6, 2);
  bool written = sdts::write_file(dir + "/ldef", std::string(1, '\0') + sdts::ldef_module(5, 6));
  written &= sdts::write_file(dir + "/cel0-own-leaders",
                              std::string("\x01\x05\x06") +
                                  sdts::cel0_module(grid, sdts::Layout::own_leaders));
  written &= sdts::write_file(dir + "/cel0-reused-leader",
                              std::string("\x01\x05\x06") +
                                  sdts::cel0_module(grid, sdts::Layout::reused_leader));
  return written ? 0 : 1;
}
