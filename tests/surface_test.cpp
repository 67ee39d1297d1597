// The surface a scene draws beside the TGA: void cells filled from the
// nearest valid cell, and the mask of the valid cells as a PGM image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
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

// Where every other cell is void, every valid cell starts the pass (far more
// than the pass holds at first), and each void takes the height of its
// valid neighbour that comes first in the grid's order: the cells are taken
// in the order they joined.
TEST(FilledSurface, ACheckerboardTakesEachVoidFromItsFirstNeighbour) {
  constexpr int kSide = 61;
  std::vector<std::uint16_t> cells(kSide * kSide);
  for (int k = 0; k < kSide * kSide; ++k)
    cells[k] = (k / kSide + k % kSide) % 2 == 0 ? static_cast<std::uint16_t>(k * 7 % 60000) : V;
  const Rows grid(kSide, cells);
  const std::vector<std::uint16_t> filled = surface::filled(grid.heights());
  ASSERT_EQ(filled.size(), cells.size());
  for (int k = 0; k < kSide * kSide; ++k) {
    const int i = k / kSide, j = k % kSide;
    // Its neighbours in the grid's order: above, to the left, to the right, below.
    const int first = i > 0 ? k - kSide : j > 0 ? k - 1 : j + 1 < kSide ? k + 1 : k + kSide;
    EXPECT_EQ(filled[k], cells[k] != V ? cells[k] : cells[first])
        << "row " << i << ", column " << j;
  }
}

// The fill's rule, kept plainly: every valid cell beside a void starts the
// pass, in the grid's order; each cell taken gives its height to its
// neighbours not yet reached, above, below, to the left and to the right,
// which join the pass in that order.
std::vector<std::uint16_t> filled_by_the_rule(int cols, const std::vector<std::uint16_t>& cells) {
  const int rows = static_cast<int>(cells.size()) / cols;
  std::vector<std::uint16_t> out(cells.size(), 0);
  std::vector<bool> reached(cells.size(), false);
  std::deque<int> pass;
  const auto neighbours = [&](int k) {
    const int i = k / cols, j = k % cols;
    std::vector<int> them;
    if (i > 0)
      them.push_back(k - cols);
    if (i + 1 < rows)
      them.push_back(k + cols);
    if (j > 0)
      them.push_back(k - 1);
    if (j + 1 < cols)
      them.push_back(k + 1);
    return them;
  };
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (cells[k] != V) {
      out[k] = cells[k];
      reached[k] = true;
    }
  for (int k = 0; k < static_cast<int>(cells.size()); ++k)
    if (reached[k])
      for (const int n : neighbours(k))
        if (!reached[n]) {
          pass.push_back(k);
          break;
        }
  while (!pass.empty()) {
    const int k = pass.front();
    pass.pop_front();
    for (const int n : neighbours(k))
      if (!reached[n]) {
        reached[n] = true;
        out[n] = out[k];
        pass.push_back(n);
      }
  }
  return out;
}

// Grids of scattered valid cells, a few among many voids and a few voids
// among many valid cells: the pass holds many more cells at once than at
// its start, and the fill is its rule's, cell for cell.
TEST(FilledSurface, IsItsRulesFillOnScatteredGrids) {
  std::mt19937 random(11);
  for (const int in_ten : {1, 3, 5, 7, 9}) {
    const int cols = 173, rows = 151;
    std::vector<std::uint16_t> cells(static_cast<std::size_t>(rows) * cols);
    for (std::uint16_t& cell : cells)
      cell = static_cast<int>(random() % 10) < in_ten ? static_cast<std::uint16_t>(random() % 60001)
                                                      : V;
    EXPECT_EQ(surface::filled(Rows(cols, cells).heights()), filled_by_the_rule(cols, cells))
        << in_ten << " cells in ten valid";
  }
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
