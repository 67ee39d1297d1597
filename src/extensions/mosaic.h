// Adjacent quads as one landscape: the quads placed by their spatial
// references (mosaic_quad.h) and read into the grid of one converter, the
// whole, which scales them by one linear map as it scales a quad, so that
// its image is the image of one quad whose grid is the union. Where two
// quads hold a valid elevation for one cell, the first named gives it. When
// every quad is a 16-bit one, the whole's elevations are 16-bit and the
// 16-bit arithmetic follows; else they are single-precision numbers (16-bit
// elevations are exact in them) and the float arithmetic follows. A lone
// quad under a range is read the same way, its elevations taken to the
// range's ends as they are copied.
#ifndef KALVERON_MOSAIC_H
#define KALVERON_MOSAIC_H

#include <limits>
#include <string>
#include <vector>

#include "converter/KALVERON.h"
#include "extensions/mosaic_quad.h"
#include "extensions/range.h"

namespace mosaic {

using mosaic_quad::Quad;

// What the reading of the quads into the whole found: the range of the
// elevations given, and how many were taken to the range's ends.
struct Found {
  float lowest = std::numeric_limits<float>::infinity();
  float highest = -std::numeric_limits<float>::infinity();
  long clamped = 0;
  long clamped_low = 0;  // of them, to the range's low end
};

// The quad's grid size, and for an SDTS quad the kind of its values and
// the unit of its elevations, from its files; false (reported) when they
// cannot be read. The modules of a quad read `alone` stay open for its
// rows; those of one of several are opened again when it is read.
bool read_size(Quad& quad, bool alone);

// The quads (sized, and placed when there are several) read into one grid
// and scaled by the range `range` (in metres; not given: the elevations'
// own), its size `rows` x `cols`: the grid they were read into. That is
// `whole`, named `name` in the reports (a string that outlives it), or for
// a lone SDTS quad its own converter, in the quad, its elevations taken to
// the range's ends where it has read them. Its grid of heights is made
// where `keep_heights` or a range asks for it; else they are made as they
// are written (KALVERON.h, height_maker). Null (reported) when the quads
// cannot share one grid, the range does not fit their elevations, or a
// quad cannot be read.
kalveron* read_whole(std::vector<Quad>& quads, const elevation_range::Range& range,
                     const std::string& name, kalveron& whole, Found& found, long& rows, long& cols,
                     bool keep_heights);

}  // namespace mosaic

#endif
