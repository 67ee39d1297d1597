// A grid of heights as every writer takes it: row pointers, the southern row
// first (the order of the TGA, whose origin is its lower left corner), each
// to `cols` heights from 0 to 60000, the void height 65535 for a void cell.
#ifndef KALVERON_HEIGHT_ROWS_H
#define KALVERON_HEIGHT_ROWS_H

#include <cstdint>

struct HeightRows {
  const std::uint16_t* const* rows = nullptr;
  int row_count = 0;
  int cols = 0;
};

#endif
