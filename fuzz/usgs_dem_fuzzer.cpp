// Feeds arbitrary bytes to the USGS native DEM reader as a .dem or a
// .dem.gz file's bytes. No input may make it read past the bytes, loop, or
// take memory out of proportion to their size (the fuzzer's memory limit
// holds it to that); a quad it reads holds as many cells as its size says.
//   mkdir -p corpus/dem && ./build-fuzz/fuzz/make_dem_seeds corpus/dem
//   ./build-fuzz/fuzz/usgs_dem_fuzzer -max_total_time=60 -rss_limit_mb=2048 corpus/dem
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "extensions/inputs/usgs_dem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  usgs_dem::looks_like_dem(bytes);
  usgs_dem::Quad quad;
  std::string why;
  if (usgs_dem::read_maybe_gzipped(bytes, quad, why)) {
    const std::size_t cells = static_cast<std::size_t>(quad.rows) * quad.cols;
    if (quad.rows < 1 || quad.cols < 1 || quad.rows > 32767 || quad.cols > 32767 ||
        (quad.is_whole ? quad.whole.size() : quad.fractional.size()) != cells)
      std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
