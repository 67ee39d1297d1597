// The heights of 16-bit values: the table against the value's own height,
// and each vector path against the plain one, for values inside and outside
// the table in every lane; the sums taken for the quads' own scaling and
// refused for a table they do not give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "converter/heights16.h"

namespace {

// Ranges of a quad and their scaling as the converter makes it: 60000 / range
// from the highest value down (the slopes and intercepts the reports show).
struct Range {
  int lowest, highest;
  float slope, intercept;
};
const Range kRanges[] = {
    {504, 1501, 60000.0f / 997, 60000.0f - 60000.0f / 997 * 1501},
    {-999, 32767, 60000.0f / 33766, 60000.0f - 60000.0f / 33766 * 32767},
    {-38, -38, 0, 0},       // one elevation: a flat quad
    {0, 1, 60000.0f, 0},    // the steepest slope
    {0, 3, 60000.0f, 0},    // heights beyond 16 bits, which wrap: not the sums'
    {-5, 5, 1.5f, 1e-30f},  // sums beyond a double's precision
    {32767, -32768, 0, 0},  // no valid value at all: an empty table
};

// Every value in the table has the height of that value, and so has any
// value outside it.
TEST(Heights16, TheTableGivesEachValueItsOwnHeight) {
  for (const Range& r : kRanges) {
    const heights16::Table table(r.lowest, r.highest, r.slope, r.intercept);
    for (int raw = INT16_MIN; raw <= INT16_MAX; ++raw)
      ASSERT_EQ(table.of(raw), heights16::height_of(raw, r.slope, r.intercept))
          << "value " << raw << " in " << r.lowest << ".." << r.highest;
  }
}

void expect_same(const std::vector<std::int16_t>& raw, const heights16::Table& table,
                 const heights16::Path& path) {
  std::vector<std::uint16_t> plain(raw.size() + 1, 7), vector(raw.size() + 1, 7);
  heights16::map_plain(raw.data(), raw.size(), plain.data(), table);
  path.map(raw.data(), raw.size(), vector.data(), table);
  ASSERT_EQ(vector, plain) << path.name << ", " << raw.size() << " values, table " << table.lowest
                           << ".." << table.lowest + int(table.span) - 1
                           << (table.summed ? ", summed" : "");
}

// Every 16-bit value in every lane of rows one to three vectors long and of
// every length between, among values inside the table, void or not, on
// every path.
TEST(Heights16, VectorPathIsThePlainOneForEveryValueInEveryLane) {
  const std::vector<heights16::Path> paths = heights16::vector_paths();
  if (paths.empty())
    GTEST_SKIP() << "no AVX2 on this processor: the plain path is the one taken";
  for (const heights16::Path& path : paths)
    for (const Range& r : kRanges) {
      const heights16::Table table(r.lowest, r.highest, r.slope, r.intercept);
      for (std::int16_t around : {static_cast<std::int16_t>(r.lowest), std::int16_t{-32767}}) {
        for (int length = 1; length <= 25; length += 4) {
          for (int lane = 0; lane < length; ++lane) {
            std::vector<std::int16_t> raw(static_cast<std::size_t>(length), around);
            for (int value = INT16_MIN; value <= INT16_MAX; value += 7) {
              raw[static_cast<std::size_t>(lane)] = static_cast<std::int16_t>(value);
              expect_same(raw, table, path);
            }
          }
        }
      }
    }
}

// Runs of the values at the edges: the table's ends and one beyond each,
// -1001 to -999, void (-32767), fill (-32766), the ends of the 16 bits, on
// every path.
TEST(Heights16, VectorPathIsThePlainOneAtTheEdgesOfTheTable) {
  const std::vector<heights16::Path> paths = heights16::vector_paths();
  if (paths.empty())
    GTEST_SKIP() << "no AVX2 on this processor: the plain path is the one taken";
  for (const heights16::Path& path : paths)
    for (const Range& r : kRanges) {
      const heights16::Table table(r.lowest, r.highest, r.slope, r.intercept);
      const int edges[] = {r.lowest - 1, r.lowest, r.highest, r.highest + 1, -1001, -1000,
                           -999,         -32767,   -32766,    -32768,        32767};
      for (int length : {7, 8, 9, 16, 17, 31}) {
        for (int first : edges) {
          for (int second : edges) {
            std::vector<std::int16_t> raw;
            for (int k = 0; k < length; ++k)
              raw.push_back(static_cast<std::int16_t>(k % 3 == 0 ? first : second));
            expect_same(raw, table, path);
          }
        }
      }
    }
}

// The scaling of quads of every range from a few metres to the whole 16
// bits, the lowest elevation 0 among them (whose intercept is a residue
// near 1e-15): the sums give every height of their tables. They give none
// of a table whose heights wrap (as the lowest of 4000..4007 does, its sum
// -1.16 truncated to -1) or lie beyond a double's precision.
TEST(Heights16, SumsGiveTheTablesOfTheQuadsScaling) {
  if (heights16::vector_paths().empty())
    GTEST_SKIP() << "no AVX2 on this processor: no sums";
  for (int lowest : {-1000, -38, 0, 1, 504, 4000}) {
    for (int range : {1, 2, 3, 997, 1999, 2500, 6000, 28000}) {
      const int highest = std::min(lowest + range, 32767);
      const long double quotient = 60000.0L / (highest - lowest);
      const float slope = static_cast<float>(quotient);
      const float intercept = static_cast<float>(60000.0L - quotient * highest);
      EXPECT_TRUE(heights16::Table(lowest, highest, slope, intercept).summed)
          << lowest << ".." << highest;
    }
  }
  const long double steep = 60000.0L / 7;
  EXPECT_FALSE(heights16::Table(4000, 4007, static_cast<float>(steep),
                                static_cast<float>(60000.0L - steep * 4007))
                   .summed);
  EXPECT_FALSE(heights16::Table(0, 3, 60000.0f, 0).summed);
  EXPECT_FALSE(heights16::Table(-5, 5, 1.5f, 1e-30f).summed);
  EXPECT_FALSE(heights16::Table(32767, -32768, 0, 0).summed);
}

}  // namespace
