// A grid of heights as every writer takes it: the southern row first (the
// order of the TGA, whose origin is its lower left corner), each row of
// `cols` heights from 0 to 60000, the void height 65535 for a void cell.
// Its rows are held (row pointers), or made as they are read from the
// elevations they are scaled from (height_maker.h), where no grid of
// heights is kept. Writers read them through a HeightRowReader.
#ifndef KALVERON_HEIGHT_ROWS_H
#define KALVERON_HEIGHT_ROWS_H

#include <cstdint>
#include <vector>

class HeightMaker;

struct HeightRows {
  const std::uint16_t* const* rows = nullptr;  // null: made by `maker`
  int row_count = 0;
  int cols = 0;
  const HeightMaker* maker = nullptr;
};

// The rows of a HeightRows one at a time, in either order: a held row as it
// is, a made one from a block of rows (some 32 KiB of them) made at once,
// the block running on the way the rows are asked for, so that the
// elevations are read forward a block at a time. A row given stays until
// the next is asked for.
class HeightRowReader {
public:
  explicit HeightRowReader(const HeightRows& heights) : heights_(heights) {}
  const std::uint16_t* row(int i);

private:
  const HeightRows& heights_;
  std::vector<std::uint16_t> block_;
  int first_ = 0, count_ = 0;  // the rows the block holds
};

#endif
