// The surface a scene draws, beside the TGA: the quad's heights with every
// void cell filled from the nearest valid one, so that the surface runs on
// level past the quad's edge instead of dropping to height 0, and the mask
// of the valid cells, which cuts it off again half a cell beyond the last
// valid one. The TGA itself is left as it is.
#ifndef KALVERON_SURFACE_H
#define KALVERON_SURFACE_H

#include <cstdint>
#include <string>
#include <vector>

namespace surface {

// A grid of heights as the TGA writer takes it: `rows` row pointers, each
// to `cols` heights, kVoidHeight for a void cell. With the 16-bit
// elevations the heights were scaled from (their rows in their own order,
// the northern row first), a cell is valid by its elevation, and a valid
// cell whose scaled sum fell just below 0 has the height 0: the TGA writes
// its height as it wrapped, just under 65536, the void height among them.
struct Heights {
  const std::uint16_t* const* rows = nullptr;
  int row_count = 0;
  int cols = 0;
  const std::int16_t* const* elevations = nullptr;

  bool valid(int row, int col) const;
  std::uint16_t height(int row, int col) const;  // of a valid cell
  bool any_valid() const;                        // whether a cell is valid
};

// The heights row by row, each void cell given the height of a valid cell
// nearest to it (in steps along rows and columns). With no valid cell at
// all, every cell is 0.
std::vector<std::uint16_t> filled(const Heights& heights);

// The mask as a binary PGM image: 255 for a valid cell, 0 for a void one.
// The heights' rows are in the TGA's order, the southern row first; a PGM
// image starts at its top, so the rows are written from the last.
std::string mask_pgm(const Heights& heights);

}  // namespace surface

#endif
