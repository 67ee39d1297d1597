// The linear map of elevations onto heights 0..60000, its report, and the
// reorientation of the rows.
#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

using namespace testing_support;

namespace {

struct SlopeCase : NamedCase {
  int max_elevation;
  int min_elevation;
  std::string report;
};

class GetSlope : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(GetSlope, ReportsRangeSlopeAndIntercept) {
  const SlopeCase& c = GetParam();
  StageFixture stage;
  stage.converter.get_slope(static_cast<std::int16_t>(c.max_elevation),
                            static_cast<std::int16_t>(c.min_elevation));
  EXPECT_EQ(stage.console.text(), c.report);
}

std::string report(const std::string& range, const std::string& slope,
                   const std::string& intercept) {
  return "elevrange is:  " + range + "\n\nColormap slope value: " + slope +
         "\nColormap intercept value: " + intercept + "\n\n";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetSlope,
    ::testing::Values(
        SlopeCase{{"range 500 to 1500"}, 1500, 500, report("1000", "60.00000", "-30000.00000")},
        SlopeCase{{"range 17 to 1999"}, 1999, 17, report("1982", "30.27245", "-514.63171")},
        // No valid value: the starting values make the range.
        SlopeCase{{"no valid value"}, 0, 9000, report("-9000", "-6.66667", "60000.00000")},
        // The intercept is a residue near 1e-15: never "-0.00000".
        SlopeCase{{"range 0 to 2771"}, 2771, 0, report("2771", "21.65283", "0.00000")},
        SlopeCase{{"range 0 to 3"}, 3, 0, report("3", "20000.00000", "0.00000")},
        // A flat grid: no division by zero, everything at 0.
        SlopeCase{{"flat grid"}, 700, 700, report("0", "0.00000", "0.00000")}),
    CaseName());

// Whatever the sign of the residue, it is never shown as a negative zero.
TEST(GetSlope, NoNegativeZeroForAnyRangeFromZero) {
  for (int max = 1; max <= 32767; max += 97) {
    StageFixture stage;
    stage.converter.get_slope(static_cast<std::int16_t>(max), 0);
    ASSERT_EQ(stage.console.text().find("-0.00000"), std::string::npos) << max;
  }
}

struct HeightCase : NamedCase {
  int max_elevation;
  int min_elevation;
  int raw;
  int height;
};

class Height : public ::testing::TestWithParam<HeightCase> {};

// One cell through get_slope and process_array, as a run does it.
TEST_P(Height, OfOneCell) {
  const HeightCase& c = GetParam();
  StageFixture stage;
  kalveron_probe& k = stage.converter;
  k.nrows = k.ncols = 1;
  k.setup_array(1, 1);
  k.raw_array[0][0] = static_cast<std::int16_t>(c.raw);
  k.get_slope(static_cast<std::int16_t>(c.max_elevation),
              static_cast<std::int16_t>(c.min_elevation));
  k.process_array(k.colormap_slope, k.colormap_intercept);
  EXPECT_EQ(k.processed_array[0][0], c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Height,
    ::testing::Values(HeightCase{{"lowest is 0"}, 1500, 500, 500, 0},
                      HeightCase{{"highest is 60000"}, 1500, 500, 1500, 60000},
                      HeightCase{{"middle is 30000"}, 1500, 500, 1000, 30000},
                      // The sum for the highest value falls just below 60000 and the
                      // lowest just below 0: truncation toward zero.
                      HeightCase{{"highest just below 60000"}, 1999, 17, 1999, 59999},
                      HeightCase{{"lowest just below 0"}, 1999, 17, 17, 0},
                      // The residue of the extended-precision intercept.
                      HeightCase{{"residue of the intercept"}, 2771, 0, 2048, 44345},
                      // Below -1000 is void; -1000 itself is scaled and wraps.
                      HeightCase{{"minus 1001 is void"}, 1500, 500, -1001, 65535},
                      HeightCase{{"void marker is void"}, 1500, 500, -32767, 65535},
                      HeightCase{{"minus 1000 wraps"}, 1500, 500, -1000, 41072},
                      HeightCase{{"minus 1000 with no valid value"}, 0, 9000, -1000, 1130},
                      // Above the range: the low 16 bits of the sum.
                      HeightCase{{"above the range wraps"}, 1500, 500, 2000, 24464},
                      HeightCase{{"flat grid"}, 700, 700, 700, 0},
                      HeightCase{{"minus 1000 in a flat grid"}, 700, 700, -1000, 0}),
    CaseName());

// With slope 1 and intercept 0 a height is its raw value, which shows where
// each cell went.
std::vector<std::vector<int>> turned(const std::vector<std::vector<int>>& raw) {
  StageFixture stage;
  kalveron_probe& k = stage.converter;
  k.nrows = static_cast<std::int16_t>(raw.size());
  k.ncols = static_cast<std::int16_t>(raw.empty() ? 0 : raw[0].size());
  k.setup_array(k.nrows, k.ncols);
  for (int i = 0; i < k.nrows; ++i)
    for (int j = 0; j < k.ncols; ++j)
      k.raw_array[i][j] = static_cast<std::int16_t>(raw[i][j]);
  k.process_array(1.0f, 0.0f);
  if (k.nrows > 0) {
    // The reverse indices end one below the first row and column.
    EXPECT_EQ(k.counter, -1);
    EXPECT_EQ(k.row_counter, -1);
    EXPECT_EQ(k.col_counter, -1);
  }

  std::vector<std::vector<int>> result;
  for (int i = 0; i < k.nrows; ++i)
    result.emplace_back(k.processed_array[i], k.processed_array[i] + k.ncols);
  return result;
}

TEST(Reorientation, ReversesTheRowsAndKeepsEachRowsOrder) {
  EXPECT_EQ(turned({{7}}), (std::vector<std::vector<int>>{{7}}));
  EXPECT_EQ(turned({{1, 2, 3, 4}}), (std::vector<std::vector<int>>{{1, 2, 3, 4}}));
  EXPECT_EQ(turned({{1}, {2}, {3}}), (std::vector<std::vector<int>>{{3}, {2}, {1}}));
  EXPECT_EQ(turned({{1, 2}, {3, 4}, {5, 6}}),
            (std::vector<std::vector<int>>{{5, 6}, {3, 4}, {1, 2}}));
  EXPECT_TRUE(turned({}).empty());
}

}  // namespace
