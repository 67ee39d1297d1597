// Heights made from a converted quad's elevations as they are written, a
// few rows at a time, where no grid of heights is kept: each row made as
// the scaling makes it into its grid (heights16.h, float_heights.h), by the
// same table, map and scale, so that the heights are the same.
#ifndef KALVERON_HEIGHT_MAKER_H
#define KALVERON_HEIGHT_MAKER_H

#include <cstdint>

#include "converter/float_heights.h"
#include "converter/heights16.h"

class HeightMaker {
public:
  // The heights of 16-bit elevations, `rows` rows of `cols` (the northern
  // row first, as they were read), by the table of the quad's scaling.
  HeightMaker(const std::int16_t* const* elevations, int rows, int cols,
              const heights16::Table& table);
  // The same for single-precision elevations by the scale of a 10 m quad.
  HeightMaker(const float* const* elevations, int rows, int cols,
              const float_heights::Scale& scale);

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Writes the heights of `count` rows from row `first`, the southern row
  // first as the TGA holds them, to `into`, row after row.
  void make(int first, int count, std::uint16_t* into) const;

private:
  const std::int16_t* const* elevations16_ = nullptr;
  const float* const* elevations32_ = nullptr;
  int rows_ = 0, cols_ = 0;
  heights16::Table table_;
  float_heights::Scale scale_{};
};

#endif
