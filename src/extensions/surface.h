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

#include "converter/byte_sink.h"
#include "converter/cell_values.h"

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

  // The same along one row, for the loops over every cell.
  struct Row {
    Row(const Heights& grid, int row)
        : heights(grid.rows[row]),
          elevations(grid.elevations ? grid.elevations[grid.row_count - 1 - row] : nullptr) {}
    bool valid(int col) const {
      return elevations ? elevations[col] >= kLowestValid : heights[col] != kVoidHeight;
    }
    std::uint16_t height(int col) const {
      return elevations && heights[col] > kHighestScaled ? 0 : heights[col];
    }
    // Each of the row's `count` cells as its height, -1 for a void one:
    // every cell's values loaded and chosen between, a vector at a time.
    void levels(int* to, int count) const {
      if (elevations) {
        for (int j = 0; j < count; ++j) {
          const int height = heights[j] > kHighestScaled ? 0 : heights[j];
          to[j] = elevations[j] < kLowestValid ? -1 : height;
        }
      } else {
        for (int j = 0; j < count; ++j)
          to[j] = heights[j] == kVoidHeight ? -1 : heights[j];
      }
    }
    // Each of the row's `count` cells as `mark` where it is valid, 0 where
    // it is void.
    void marks(unsigned char* to, int count, unsigned char mark) const {
      if (elevations) {
        for (int j = 0; j < count; ++j)
          to[j] = elevations[j] < kLowestValid ? 0 : mark;
      } else {
        for (int j = 0; j < count; ++j)
          to[j] = heights[j] == kVoidHeight ? 0 : mark;
      }
    }

  private:
    // A quad's own scaling (or a range given, to whose ends the elevations
    // beyond it are taken) puts the sums of the elevations its range counts
    // (those above -1000) within 0 to 60000 but for the rounding of its
    // single-precision slope and intercept: -64 to 60064 over every range
    // of 16-bit values. A sum below 0 wraps to just under 65536; a valid
    // cell's height beyond the middle of the gap between is such a sum.
    static constexpr std::uint16_t kHighestScaled = 62767;
    const std::uint16_t* heights;
    const std::int16_t* elevations;  // where they tell the valid cells; null else
  };
};

// The heights row by row, each void cell given the height of a valid cell
// nearest to it (in steps along rows and columns). With no valid cell at
// all, every cell is 0.
std::vector<std::uint16_t> filled(const Heights& heights);

// The mask as a binary PGM image, into `sink` a row at a time: 255 for a
// valid cell, 0 for a void one. The heights' rows are in the TGA's order,
// the southern row first; a PGM image starts at its top, so the rows are
// written from the last.
void write_mask(ByteSink& sink, const Heights& heights);

}  // namespace surface

#endif
