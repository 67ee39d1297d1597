// The surface a scene draws beside the TGA: void cells filled from the
// nearest valid cell, and the mask of the valid cells as a PGM image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "converter/cell_values.h"
#include "extensions/surface.h"

namespace {

constexpr std::uint16_t V = kVoidHeight;

// A grid of heights in the TGA's row order, the southern row first.
struct Rows {
  int cols;
  std::vector<std::uint16_t> cells;
  std::vector<const std::uint16_t*> pointers;

  Rows(int cols_, std::vector<std::uint16_t> cells_) : cols(cols_), cells(std::move(cells_)) {
    for (std::size_t at = 0; at < cells.size(); at += cols)
      pointers.push_back(cells.data() + at);
  }
  surface::Heights heights() const {
    return {pointers.data(), static_cast<int>(pointers.size()), cols};
  }
};

// The mask's PGM, as its writer puts it into a sink.
std::string mask_of(const surface::Heights& heights) {
  StringSink sink;
  surface::write_mask(sink, heights);
  return sink.bytes();
}

// Every void cell gets the height of one of the valid cells the fewest
// steps along rows and columns away from it (where two are as near, either).
TEST(FilledSurface, EachVoidCellTakesTheHeightOfANearestValidCell) {
  const Rows grid(6, {V, V,  V,  V, V,  V,  //
                      V, 10, 20, V, V,  V,  //
                      V, 30, V,  V, 40, V,  //
                      V, V,  V,  V, V,  V,  //
                      V, V,  V,  V, V,  50});
  const std::vector<std::uint16_t> filled = surface::filled(grid.heights());
  ASSERT_EQ(filled.size(), grid.cells.size());
  auto steps = [&](std::size_t a, std::size_t b) {
    return std::abs(static_cast<int>(a / 6) - static_cast<int>(b / 6)) +
           std::abs(static_cast<int>(a % 6) - static_cast<int>(b % 6));
  };
  for (std::size_t cell = 0; cell < filled.size(); ++cell) {
    int nearest = 1 << 20;
    for (std::size_t other = 0; other < filled.size(); ++other)
      if (grid.cells[other] != V)
        nearest = std::min(nearest, steps(cell, other));
    bool from_a_nearest = false;
    for (std::size_t other = 0; other < filled.size(); ++other)
      from_a_nearest = from_a_nearest || (grid.cells[other] != V && steps(cell, other) == nearest &&
                                          grid.cells[other] == filled[cell]);
    EXPECT_TRUE(from_a_nearest) << "cell " << cell << " filled with " << filled[cell];
  }
  // Where one valid cell is nearest, its height it is.
  EXPECT_EQ(filled[0], 10);
  EXPECT_EQ(filled[29], 50);
  EXPECT_EQ(filled[17], 40);
}

TEST(FilledSurface, LeavesValidCellsAsTheyAreAndAGridOfVoidAtZero) {
  const Rows valid(3, {0, 60000, 7, 1, 2, 3});
  EXPECT_EQ(surface::filled(valid.heights()), valid.cells);
  const Rows empty(2, {V, V, V, V});
  EXPECT_EQ(surface::filled(empty.heights()), (std::vector<std::uint16_t>{0, 0, 0, 0}));
  EXPECT_TRUE(surface::filled(Rows(0, {}).heights()).empty());
}

// With the elevations beside the heights (their rows the other way round,
// the northern first), a cell is valid by its elevation: the lowest ground
// of a quad whose scaled sum fell just below 0, its height wrapped to just
// under 65536 (the void height among them), is valid at height 0; a cell
// of void elevation is void; the top of the scale stays the top.
TEST(FilledSurface, TakesTheLowestGroundWhoseHeightWrappedAsHeightZero) {
  const Rows grid(3, {V, 65535, 60010,  // south
                      65530, 40, 12});
  const std::int16_t north[] = {4000, 4005, 4002};
  const std::int16_t south[] = {-32767, 4000, 4007};
  const std::int16_t* const elevations[] = {north, south};
  surface::Heights heights = grid.heights();
  heights.elevations = elevations;
  EXPECT_EQ(surface::filled(heights), (std::vector<std::uint16_t>{0, 0, 60010,  //
                                                                  0, 40, 12}));
  EXPECT_EQ(mask_of(heights), std::string("P5\n3 2\n255\n") + std::string("\xFF\xFF\xFF", 3) +
                                  std::string("\0\xFF\xFF", 3));
}

TEST(SurfaceMask, IsAPgmOfTheValidCellsNorthRowFirst) {
  const Rows grid(3, {V, 0, 5,  // south
                      9, V, V});
  EXPECT_EQ(mask_of(grid.heights()), std::string("P5\n3 2\n255\n") + std::string("\xFF\0\0", 3) +
                                         std::string("\0\xFF\xFF", 3));
}

// A void beside a valid cell on any one side, in a row or a column, takes
// its height: the pass starts from every valid cell beside a void.
TEST(FilledSurface, AVoidOnAnySideOfAValidCellTakesItsHeight) {
  const struct {
    int cols;
    std::vector<std::uint16_t> cells;
  } grids[] = {
      {2, {10, V}},
      {2, {V, 10}},  // in a row
      {1, {10, V}},
      {1, {V, 10}},                 // in a column
      {3, {V, 10, 20, 30, 40, V}},  // valid cells among valid ones
      {2, {V, V, 10, 20, V, V}},    // void above and below
  };
  for (const auto& g : grids) {
    const Rows grid(g.cols, g.cells);
    const std::vector<std::uint16_t> filled = surface::filled(grid.heights());
    for (std::size_t k = 0; k < filled.size(); ++k)
      EXPECT_NE(filled[k], V) << "cell " << k << " of a grid of " << g.cols << " columns";
    for (std::size_t k = 0; k < g.cells.size(); ++k) {
      if (g.cells[k] != V) {
        EXPECT_EQ(filled[k], g.cells[k]);
      }
    }
  }
  EXPECT_EQ(surface::filled(Rows(2, {10, V}).heights()), (std::vector<std::uint16_t>{10, 10}));
  EXPECT_EQ(surface::filled(Rows(1, {V, 10}).heights()), (std::vector<std::uint16_t>{10, 10}));
  EXPECT_EQ(surface::filled(Rows(2, {V, V, 10, 20, V, V}).heights()),
            (std::vector<std::uint16_t>{10, 20, 10, 20, 10, 20}));
}

// The highest heights a valid cell can have fill the voids beside it as
// any other: just under the void height where the heights alone tell the
// valid cells; where the elevations tell them, the highest a quad's scaling
// gives, and a wrapped sum just above it as 0.
TEST(FilledSurface, TheHighestValidHeightsFillTheirVoids) {
  EXPECT_EQ(surface::filled(Rows(2, {65534, V}).heights()),
            (std::vector<std::uint16_t>{65534, 65534}));
  EXPECT_EQ(surface::filled(Rows(1, {V, 65534}).heights()),
            (std::vector<std::uint16_t>{65534, 65534}));
  const std::int16_t valid_then_void[] = {4000, -32767};
  const std::int16_t* const elevations[] = {valid_then_void};
  for (const auto& [height, filled] :
       {std::pair<std::uint16_t, std::uint16_t>{62767, 62767}, {62768, 0}, {65535, 0}}) {
    const Rows grid(2, {height, V});
    surface::Heights heights = grid.heights();
    heights.elevations = elevations;
    EXPECT_EQ(surface::filled(heights), (std::vector<std::uint16_t>{filled, filled}))
        << "a valid cell of height " << height;
  }
}

}  // namespace
