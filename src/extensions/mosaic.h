// Adjacent quads as one landscape: the transfers placed by their spatial
// references into one grid, scaled by one linear map, written as one TGA
// (and world file, and scene) by the single-quad converter's own scaling
// and writer.
#ifndef KALVERON_MOSAIC_H
#define KALVERON_MOSAIC_H

#include <string>
#include <vector>

#include "extensions/outputs.h"
#include "extensions/range.h"

namespace mosaic {

// Converts the transfers into one image `output` (and the scene `scene`
// unless it is "", and with `world` the image's world file and .prj; a lone
// transfer's default image when `output` is ""). A transfer may be an SRTM
// tile (srtm.h), whose 16-bit whole metres take the 30 m quad's
// arithmetic; tiles are placed by their corners, of one resolution, never
// with SDTS transfers. A transfer may be a USGS DEM (usgs_dem.h) too,
// placed as a UTM quad by its A record and profiles (or, in latitude and
// longitude, by its arc-seconds, beside others so placed alone), whole
// elevations 16-bit, fractional ones float. Each SDTS transfer is placed by
// its raster definition, internal and external spatial reference; they
// must share the UTM zone, the datum, the cell size and the unit of their
// elevations, and lie whole cells apart. Where two quads hold a valid
// elevation for one cell, the first transfer named gives it. A lone
// transfer needs no placement but for its world file. The outputs are
// checked as outputs.h says (`form`: the command line's, for the way a
// refusal points) and written as one set; `heading` as named_conversion::run
// has it. Problems are reported; the outcome is diagnostics'.
void run(const std::string& output, const std::string& scene, bool world,
         const std::vector<std::string>& transfers, const elevation_range::Range& range,
         outputs::Form form, const std::string& heading = "");

// The same for a lone quad named by its two modules (LDEF CEL0 OUT).
void run_files(const std::string& ldef, const std::string& cel0, const std::string& output,
               const std::string& scene, bool world, const elevation_range::Range& range);

}  // namespace mosaic

#endif
