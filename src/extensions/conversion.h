// One conversion, the same for every form of the command line: the
// transfers found, the outputs checked once against every file read, the
// grid read and scaled, every output written, and their names given as one
// set once all are whole.
#ifndef KALVERON_CONVERSION_H
#define KALVERON_CONVERSION_H

#include <string>
#include <vector>

#include "extensions/outputs.h"
#include "extensions/range.h"

namespace conversion {

// What a command line asks of one conversion.
struct Request {
  // The transfers read, one image of them all: SDTS transfers (a folder, a
  // catalog or an archive, transfer.h), SRTM tiles (srtm.h) or USGS DEMs
  // (usgs_dem.h), placed into one grid when there are several
  // (mosaic.h). With `modules_named`, the ldef and cel0 modules of a quad.
  std::vector<std::string> transfers;
  bool modules_named = false;
  // The image (its extension chooses the format, outputs.h); "": the first
  // transfer's default image (named_conversion::default_image).
  std::string image;
  std::string scene;             // the scene written beside it (scene.h); "": none
  bool world = false;            // the image's world file and .prj (world_file.h)
  elevation_range::Range range;  // the elevations mapped onto the heights
  // The form of the command line the words come from, for the way a
  // refusal of an output points.
  outputs::Form form = outputs::Form::single;
  // Unless "", a line on standard output once the transfers are found and
  // the outputs may be written, before the reports.
  std::string heading;
};

// Converts as asked: a lone SDTS quad under no range is read and scaled by
// a converter of its own, as the dialogue converts it; anything else is
// read into one whole (mosaic.h). Problems are reported; the outcome is
// diagnostics'.
void run(const Request& request);

}  // namespace conversion

#endif
