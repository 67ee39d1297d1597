// Heights made as they are written: every format's bytes the same as those
// of the grid of heights the scaling would have kept, for 16-bit and
// single-precision elevations, rows read forward (the TGA) and backward
// (the others), grids of many rows to a block, of one, and of one cell.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "converter/byte_sink.h"
#include "converter/cell_values.h"
#include "converter/height_maker.h"
#include "converter/height_rows.h"
#include "extensions/formats/height_image.h"

namespace {

using height_image::Format;

// A grid of elevations (the northern row first, as read), with void cells,
// and the grid of heights the scaling keeps of it (the southern row first).
template <class Cell> struct Grid {
  int rows, cols;
  std::vector<std::vector<Cell>> elevations;
  std::vector<const Cell*> elevation_rows;
  std::vector<std::vector<std::uint16_t>> heights;
  std::vector<const std::uint16_t*> height_rows;

  Grid(int rows_, int cols_) : rows(rows_), cols(cols_) {
    elevations.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const bool void_cell = (i * 31 + j * 17) % 23 == 0;
        const double value = 400 + (i * 7919L + j * 104729L) % 2000 / (sizeof(Cell) == 4 ? 3.0 : 1);
        elevations[i].push_back(void_cell ? static_cast<Cell>(kUnreadElevation)
                                          : static_cast<Cell>(value));
      }
      elevation_rows.push_back(elevations[i].data());
    }
    heights.assign(static_cast<std::size_t>(rows), std::vector<std::uint16_t>(cols));
    for (int i = 0; i < rows; ++i)
      height_rows.push_back(heights[i].data());
  }
};

std::string bytes_of(Format format, const HeightRows& heights) {
  StringSink sink;
  height_image::write(format, sink, heights);
  return sink.bytes();
}

void expect_the_same_bytes(const HeightRows& held, const HeightMaker& maker, int rows, int cols) {
  const HeightRows made{nullptr, rows, cols, &maker};
  for (const Format format : {Format::tga, Format::png, Format::pgm, Format::raw}) {
    const std::string expected = bytes_of(format, held);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(bytes_of(format, made) == expected)
        << rows << " x " << cols << ", format " << static_cast<int>(format);
  }
}

const std::vector<std::pair<int, int>> kShapes = {{300, 70}, {5, 20000}, {1, 1}, {47, 1}};

TEST(MadeHeights, AreTheKeptHeightsInEveryFormatFor16BitElevations) {
  for (const auto& [rows, cols] : kShapes) {
    Grid<std::int16_t> grid(rows, cols);
    const heights16::Table table(400, 2399, 30.0f, -12000.0f);
    for (int i = 0; i < rows; ++i)  // as the scaling keeps them: the last row read first
      heights16::map_plain(grid.elevation_rows[i], static_cast<std::size_t>(cols),
                           grid.heights[rows - 1 - i].data(), table);
    expect_the_same_bytes(HeightRows{grid.height_rows.data(), rows, cols},
                          HeightMaker(grid.elevation_rows.data(), rows, cols, table), rows, cols);
  }
}

TEST(MadeHeights, AreTheKeptHeightsInEveryFormatForSinglePrecisionElevations) {
  for (const auto& [rows, cols] : kShapes) {
    Grid<float> grid(rows, cols);
    const float_heights::Scale scale{400, 666.5};
    for (int i = 0; i < rows; ++i)
      float_heights::map_plain(grid.elevation_rows[i], static_cast<std::size_t>(cols),
                               grid.heights[rows - 1 - i].data(), scale);
    expect_the_same_bytes(HeightRows{grid.height_rows.data(), rows, cols},
                          HeightMaker(grid.elevation_rows.data(), rows, cols, scale), rows, cols);
  }
}

}  // namespace
