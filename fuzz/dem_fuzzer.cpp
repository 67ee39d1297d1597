// Feeds arbitrary bytes to the USGS DEM reader as a .dem file, read from a
// folder held in memory. No file may make the reader loop, read outside
// it, or make a grid out of proportion to its profiles.
#include <cstddef>
#include <cstdint>
#include <string>

#include "extensions/inputs/usgs_dem.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files::hold_folder("fuzz", {{"q.dem", std::string(reinterpret_cast<const char*>(data), size)}});
  usgs_dem::Dem dem;
  std::string why;
  if (usgs_dem::read("fuzz/q.dem", dem, why))
    usgs_dem::scene_setting(dem);
  files::let_go_folder("fuzz");
  return 0;
}
