// Heights made a few rows at a time, each row as the scaling makes it.
#include "converter/height_maker.h"

#include <cstddef>

HeightMaker::HeightMaker(const std::int16_t* const* elevations, int rows, int cols,
                         const heights16::Table& table)
    : elevations16_(elevations), rows_(rows), cols_(cols), table_(table) {}

HeightMaker::HeightMaker(const float* const* elevations, int rows, int cols,
                         const float_heights::Scale& scale)
    : elevations32_(elevations), rows_(rows), cols_(cols), table_(0, -1, 0, 0), scale_(scale) {}

void HeightMaker::make(int first, int count, std::uint16_t* into) const {
  static const heights16::Map map16 = heights16::best();
  static const float_heights::Map map32 = float_heights::best();
  const std::size_t width = static_cast<std::size_t>(cols_);
  // The southern row is the last one read: the block's rows are made from
  // its last, so that the elevations are read forward.
  for (int k = count - 1; k >= 0; --k) {
    const int read = rows_ - 1 - (first + k);
    std::uint16_t* const to = into + static_cast<std::size_t>(k) * width;
    if (elevations16_)
      map16(elevations16_[read], width, to, table_);
    else
      map32(elevations32_[read], width, to, scale_);
  }
}
