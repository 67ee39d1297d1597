// Feeds arbitrary bytes to the SRTM tile reader as a zipped tile, read from a
// folder held in memory as the command line reads a N39W106.hgt.zip. No
// archive may make the reader look outside it, loop, or unpack a member to
// more than a tile's bytes (the fuzzer's memory limit holds it to that).
#include <cstddef>
#include <cstdint>
#include <string>

#include "extensions/inputs/srtm.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files::hold_folder("fuzz",
                     {{"N39W106.hgt.zip", std::string(reinterpret_cast<const char*>(data), size)}});
  srtm::Tile tile;
  std::string why;
  if (srtm::read_tile("fuzz/N39W106.hgt.zip", tile, why)) {
    long sum = 0;
    for (int i = 0; i < tile.size; i += 97)
      sum += tile.at(i, tile.size - 1 - i);
    srtm::scene_setting(tile);
    if (sum == 1)
      why.clear();
  }
  files::let_go_folder("fuzz");
  return 0;
}
