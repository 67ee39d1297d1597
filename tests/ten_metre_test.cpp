// 10 m quads end to end: cel0 modules of single-precision elevations in both
// record layouts, and 16-bit rows too wide for three-digit field lengths.
// Every pixel is checked against the grid the module was written from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <vector>

#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const char kNames[] = "1234ldef.ddf\n1234cel0.ddf\nout.tga\n";

bool is_valid(float v) {
  return v > -1000 && std::isfinite(v);
}

std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Converts a 10 m pair written from `grid` and checks the run and every
// pixel: void where the elevation is not valid, else within one unit of
// (v - min) * 60000 / (max - min), the lowest elevation at 0 and the
// highest at 60000 (59999 where rounding leaves it just below). The range
// is reported with two decimals.
void expect_converts(const sdts::FloatGrid& grid, sdts::Layout layout) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(grid.rows, grid.cols));
  dir.write("1234cel0.ddf", sdts::cel0_module(grid, layout));
  const RunResult run = run_with_pipes(dir.path(), kNames, 30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  double lowest = INFINITY, highest = -INFINITY;
  for (float v : grid.cells) {
    if (is_valid(v)) {
      lowest = std::min<double>(lowest, v);
      highest = std::max<double>(highest, v);
    }
  }
  ASSERT_LE(lowest, highest) << "the grid needs a valid elevation";
  EXPECT_NE(run.out.find("\nmax_elevation is:  " + two_decimals(highest) +
                         "\nmin_elevation is:  " + two_decimals(lowest) +
                         "\n\nelevrange is:  " + two_decimals(highest - lowest) + "\n"),
            std::string::npos)
      << run.out;

  const std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(grid.rows, grid.cols));
  int wrong = 0;
  for (int y = 0; y < grid.rows; ++y) {
    for (int x = 0; x < grid.cols; ++x) {
      const std::string pixel = tga_layout::pixel(tga, grid.rows, grid.cols, y, x);
      const float v = grid.at(y, x);
      bool right;
      if (!is_valid(v)) {
        right = tga_layout::is_void(pixel);
      } else {
        const int height = tga_layout::height(pixel);
        const double exact = highest > lowest ? (v - lowest) * 60000.0 / (highest - lowest) : 0.0;
        right = pixel[0] == '\xFF' && std::fabs(height - exact) <= 1.0;
        if (v == lowest)
          right = right && height == 0;
        if (v == highest && highest > lowest)
          right = right && height >= 59999;
      }
      if (!right && ++wrong <= 5)
        ADD_FAILURE() << "row " << y << " col " << x << ": " << v;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A grid of the given size: elevations in centimetres over some 200 m, a
// few cells void.
sdts::FloatGrid ramp(int rows, int cols) {
  sdts::FloatGrid grid(rows, cols);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      grid.at(y, x) = static_cast<float>(2113.0 + 0.37 * y + 0.11 * x + 0.01 * ((x * 7) % 13));
  if (rows * cols > 2)
    grid.at(rows - 1, cols - 1) = sdts::kFloatVoid;
  return grid;
}

struct QuadCase : NamedCase {
  int rows, cols;
  sdts::Layout layout;
};

class FloatQuad : public ::testing::TestWithParam<QuadCase> {};

TEST_P(FloatQuad, ConvertsWithItsCentimetres) {
  const QuadCase& c = GetParam();
  const sdts::FloatGrid grid = c.rows * c.cols > 100000
                                   ? sdts::synthetic_terrain_10m(c.rows, c.cols, 3814)
                                   : ramp(c.rows, c.cols);
  expect_converts(grid, c.layout);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FloatQuad,
    ::testing::Values(QuadCase{{"one cell own leaders"}, 1, 1, sdts::Layout::own_leaders},
                      QuadCase{{"one cell reused leader"}, 1, 1, sdts::Layout::reused_leader},
                      QuadCase{{"one row own leaders"}, 1, 9, sdts::Layout::own_leaders},
                      QuadCase{{"one row reused leader"}, 1, 9, sdts::Layout::reused_leader},
                      QuadCase{{"one column own leaders"}, 9, 1, sdts::Layout::own_leaders},
                      QuadCase{{"one column reused leader"}, 9, 1, sdts::Layout::reused_leader},
                      QuadCase{{"7 x 600 own leaders"}, 7, 600, sdts::Layout::own_leaders},
                      QuadCase{{"7 x 600 reused leader"}, 7, 600, sdts::Layout::reused_leader},
                      QuadCase{{"1391 x 1087 own leaders"}, 1391, 1087, sdts::Layout::own_leaders},
                      QuadCase{
                          {"1391 x 1087 reused leader"}, 1391, 1087, sdts::Layout::reused_leader}),
    CaseName());

// Void is below -1000, NaN or infinite; -1000 itself is void, -999.99 is
// valid, and the fill value -32766 is void like the void value.
TEST(FloatValues, OnlyFiniteValuesAboveMinus1000AreValid) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  sdts::FloatGrid grid(2, 5);
  const float cells[] = {-999.99f, 120.5f, nan, inf, -inf, -1000.0f, -32766, -32767, 60.25f, 3.0f};
  std::copy(std::begin(cells), std::end(cells), grid.cells.begin());
  expect_converts(grid, sdts::Layout::own_leaders);
}

// Elevations 1 cm apart in a quad of 235 m of relief get heights of their
// own; the range is the real quad's, and the reports show it to the
// centimetre.
TEST(FloatValues, CentimetresApartGetTheirOwnHeights) {
  sdts::FloatGrid grid(1, 302);
  for (int x = 0; x < 300; ++x)
    grid.at(0, x) = static_cast<float>(2200.0 + 0.01 * x);
  grid.at(0, 300) = 2113.00f;
  grid.at(0, 301) = 2348.42f;
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(1, 302));
  dir.write("1234cel0.ddf", sdts::cel0_module(grid, sdts::Layout::reused_leader));
  const RunResult run = run_with_pipes(dir.path(), kNames);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("\nmax_elevation is:  2348.42\nmin_elevation is:  2113.00\n\n"
                         "elevrange is:  235.42\n\nColormap slope value: 254.86374\n"),
            std::string::npos)
      << run.out;

  const std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(1, 302));
  for (int x = 1; x < 300; ++x)
    EXPECT_GT(tga_layout::height(tga_layout::pixel(tga, 1, 302, 0, x)),
              tga_layout::height(tga_layout::pixel(tga, 1, 302, 0, x - 1)))
        << x;
  EXPECT_EQ(tga_layout::height(tga_layout::pixel(tga, 1, 302, 0, 300)), 0);
  EXPECT_GE(tga_layout::height(tga_layout::pixel(tga, 1, 302, 0, 301)), 59999);
}

// 16-bit values in rows of more than 499 values: the directory's field
// lengths have four digits. Every pixel is the elevation mapped onto
// 0..60000 within the unit of truncation.
class WideSixteenBitQuad : public ::testing::TestWithParam<sdts::Layout> {};

TEST_P(WideSixteenBitQuad, Converts) {
  const int rows = 40, cols = 700;
  const sdts::Grid grid = sdts::synthetic_terrain(rows, cols, 9);
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(rows, cols));
  dir.write("1234cel0.ddf", sdts::cel0_module(grid, GetParam()));
  const RunResult run = run_with_pipes(dir.path(), kNames);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  int lowest = 9000, highest = 0;
  for (std::int16_t e : grid.cells) {
    if (e > -1000) {
      lowest = std::min<int>(lowest, e);
      highest = std::max<int>(highest, e);
    }
  }
  const std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(rows, cols));
  int wrong = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const std::string pixel = tga_layout::pixel(tga, rows, cols, y, x);
      const int e = grid.at(y, x);
      const double exact = 60000.0 * (e - lowest) / (highest - lowest);
      const bool right = e < -1000 ? tga_layout::is_void(pixel)
                                   : std::fabs(tga_layout::height(pixel) - exact) <= 1.0;
      wrong += right ? 0 : 1;
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, WideSixteenBitQuad,
                         ::testing::Values(sdts::Layout::own_leaders, sdts::Layout::reused_leader),
                         LayoutName());

// A module that holds fewer rows and shorter rows than its ldef's grid:
// the cells no record reaches come out void, as those of a module that
// holds the whole grid with void there. 30 m and 10 m quads, both layouts.
template <class Grid> Grid padded(const Grid& grid, int rows, int cols, float void_cell) {
  Grid whole(rows, cols, static_cast<decltype(grid.at(0, 0))>(void_cell));
  for (int y = 0; y < grid.rows; ++y)
    for (int x = 0; x < grid.cols; ++x)
      whole.at(y, x) = grid.at(y, x);
  return whole;
}

std::string image_of(const std::string& ldef, const std::string& cel0) {
  return run_dialogue(ldef, cel0).image;
}

class CellsNoRecordReaches : public ::testing::TestWithParam<sdts::Layout> {};

TEST_P(CellsNoRecordReaches, AreVoidInBothKinds) {
  constexpr int rows = 9, cols = 11, records = 6, values = 8;
  const sdts::Grid thirty = sdts::quad_terrain(records, values, 5, true);
  const sdts::FloatGrid ten = sdts::quad_terrain_10m(records, values, 5, true);
  const std::string ldef = sdts::ldef_module(rows, cols);
  const std::string short_thirty = image_of(ldef, sdts::cel0_module(thirty, GetParam()));
  const std::string short_ten = image_of(ldef, sdts::cel0_module(ten, GetParam()));
  ASSERT_EQ(short_thirty.size(), tga_layout::file_size(rows, cols));
  ASSERT_EQ(short_ten.size(), tga_layout::file_size(rows, cols));
  EXPECT_EQ(short_thirty,
            image_of(ldef, sdts::cel0_module(padded(thirty, rows, cols, sdts::kVoid), GetParam())));
  EXPECT_EQ(short_ten, image_of(ldef, sdts::cel0_module(padded(ten, rows, cols, sdts::kFloatVoid),
                                                        GetParam())));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, CellsNoRecordReaches,
                         ::testing::Values(sdts::Layout::own_leaders, sdts::Layout::reused_leader),
                         LayoutName());

// A record of fewer values than the grid's columns voids its own missing
// cells alone, whatever its length: also one of half the row's values,
// which 16-bit values would fill, and one whose values at sea level are
// zeros either way. The image is that of the whole grid with void there.
struct ShortRecordCase : NamedCase {
  int values;      // in the record of row 2 of 3, of 4 columns
  bool sea_level;  // its values 0.00
};

class ShortTenMetreRecord
    : public ::testing::TestWithParam<std::tuple<ShortRecordCase, sdts::Layout>> {};

TEST_P(ShortTenMetreRecord, VoidsOnlyItsMissingCells) {
  const auto& [c, layout] = GetParam();
  sdts::FloatGrid grid = ramp(3, 4);
  for (int x = 0; x < c.values && c.sea_level; ++x)
    grid.at(1, x) = 0.0f;
  sdts::Cel0Shape shape;
  shape.short_rows = {{1, c.values}};
  sdts::FloatGrid voided = grid;
  for (int x = c.values; x < 4; ++x)
    voided.at(1, x) = sdts::kFloatVoid;

  const DialogueRun run =
      run_dialogue(sdts::ldef_module(3, 4), sdts::cel0_module(grid, layout, shape));
  EXPECT_EQ(run.run.exit_status, 1);
  EXPECT_EQ(run.run.err, "kalveron: 1234cel0.ddf: records of as few as " +
                             std::to_string(c.values) +
                             " values for a grid of 4 columns; the cells beyond them are void\n");
  ASSERT_EQ(run.image.size(), tga_layout::file_size(3, 4));
  EXPECT_EQ(run.image, image_of(sdts::ldef_module(3, 4), sdts::cel0_module(voided, layout)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortTenMetreRecord,
    ::testing::Combine(::testing::Values(ShortRecordCase{{"half the row"}, 2, false},
                                         ShortRecordCase{{"three of four"}, 3, false},
                                         ShortRecordCase{{"one of four"}, 1, false},
                                         ShortRecordCase{{"half the row at sea level"}, 2, true}),
                       ::testing::Values(sdts::Layout::own_leaders, sdts::Layout::reused_leader)),
    [](const ::testing::TestParamInfo<std::tuple<ShortRecordCase, sdts::Layout>>& test) {
      return identifier(std::get<0>(test.param).name) + sdts::layout_name(std::get<1>(test.param));
    });

}  // namespace
