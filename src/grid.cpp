// The three grids, the linear map of elevations onto heights 0 to 60000, and
// the reorientation that puts the rows in the order the TGA writer needs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "KALVERON.h"
#include "cell_values.h"

// The intercept is computed in x87 double-extended precision, whose last bits
// decide how some whole-number heights truncate.
static_assert(std::numeric_limits<long double>::digits == 64,
              "heights are defined in 80-bit extended precision");
static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE single");

namespace {

constexpr long double kFullScale = 60000.0L;  // height of the highest elevation

}  // namespace

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

void kalveron::allocate(std::int16_t** tempArray, std::int16_t rows, std::int16_t columns) {
  const int width = std::max<int>(columns, 0);
  for (int j = 0; j <= rows; ++j) {
    tempArray[j] = new (std::nothrow) std::int16_t[width];
    if (tempArray[j])
      std::fill_n(tempArray[j], width, kUnreadElevation);
  }
}

void kalveron::allocate2(std::uint16_t** tempArray, std::int16_t rows, std::int16_t columns) {
  const int width = std::max<int>(columns, 0);
  for (int j = 0; j <= rows; ++j) {
    tempArray[j] = new (std::nothrow) std::uint16_t[width];
    if (tempArray[j])
      std::fill_n(tempArray[j], width, kVoidHeight);
  }
}

void kalveron::de_allocate(std::int16_t** tempArray, std::int16_t rows) {
  for (int i = 0; i <= rows; ++i)
    delete[] tempArray[i];
  delete[] tempArray;
}

void kalveron::de_allocate2(std::uint16_t** tempArray, std::int16_t rows) {
  for (int i = 0; i <= rows; ++i)
    delete[] tempArray[i];
  delete[] tempArray;
}

namespace {

template <class Cell> bool every_row_allocated(Cell** grid, int rows) {
  if (!grid)
    return false;
  for (int i = 0; i <= rows; ++i)
    if (!grid[i])
      return false;
  return true;
}

}  // namespace

// Each grid has one row pointer more than it has rows, and so one spare row.
// Rows that fail to allocate stay null, which the release in the destructor
// passes over.
void kalveron::setup_array(std::int16_t number_rows, std::int16_t number_columns) {
  if (number_rows < 0 || number_columns < 0) {
    diagnostics::error("%s: a grid of %d rows and %d columns cannot be made", ldef_fileBuffer,
                       number_rows, number_columns);
    return;
  }
  const int pointers = number_rows + 1;

  raw_array = new (std::nothrow) std::int16_t*[pointers]();
  if (raw_array)
    allocate(raw_array, number_rows, number_columns);
  processed_array = new (std::nothrow) std::uint16_t*[pointers]();
  if (processed_array)
    allocate2(processed_array, number_rows, number_columns);
  mirror_array = new (std::nothrow) std::uint16_t*[pointers]();
  if (mirror_array)
    allocate2(mirror_array, number_rows, number_columns);

  if (!every_row_allocated(raw_array, number_rows) ||
      !every_row_allocated(processed_array, number_rows) ||
      !every_row_allocated(mirror_array, number_rows))
    diagnostics::error("not enough memory for the grids of %d rows and %d "
                       "columns",
                       number_rows, number_columns);
}

// ---------------------------------------------------------------------------
// Scaling
// ---------------------------------------------------------------------------

void kalveron::get_slope(std::int16_t max_elevation, std::int16_t min_elevation) {
  elevrange = low16(max_elevation - min_elevation);
  console::writef("elevrange is:  %d\n", elevrange);

  if (elevrange == 0) {
    // Every valid elevation is the same: a flat grid, all at height 0.
    colormap_slope = 0;
    colormap_intercept = 0;
  } else {
    // The intercept starts from the unrounded quotient, not from the
    // single-precision slope. Where it is exactly 0 (lowest elevation 0)
    // the rounding leaves a residue near 1e-15 whose sign decides how
    // whole-number heights truncate.
    const long double quotient = kFullScale / elevrange;
    colormap_slope = static_cast<float>(quotient);
    colormap_intercept = static_cast<float>(kFullScale - quotient * max_elevation);
  }

  console::writef("\nColormap slope value: %s\n", console::fixed5(colormap_slope).c_str());
  console::writef("Colormap intercept value: %s\n\n", console::fixed5(colormap_intercept).c_str());
}

namespace {

// The height of one raw value: void below -1000; otherwise the scaled sum,
// exact in extended precision, truncated toward zero, low 16 bits kept (a
// negative result wraps, -1 becoming 65535).
std::uint16_t height_of(int raw, float slope, float intercept) {
  if (raw < kLowestValid)
    return kVoidHeight;
  const long double sum =
      static_cast<long double>(raw) * slope + static_cast<long double>(intercept);
  // With |slope| <= 60000 and |intercept| below 2^32 the sum is far inside
  // the 64-bit range; the test only keeps odd arguments defined.
  if (!(std::fabs(sum) < 9.0e18L))
    return 0;
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(sum));
}

}  // namespace

// Five passes over rows 0..nrows-1, columns 0..ncols-1: scale, mirror the
// columns, copy back, turn by half a revolution, copy back. The two turns
// together reverse the order of the rows and keep each row's own order, so
// row 0 ends up holding the last cel0 record.
void kalveron::process_array(float colormap_slope, float colormap_intercept) {
  const int rows = std::max<int>(nrows, 0);
  const int cols = std::max<int>(ncols, 0);
  const std::size_t row_bytes = sizeof(std::uint16_t) * cols;

  // A raw value is one of 65536, so each height is computed once.
  std::vector<std::uint16_t> heights(65536);
  for (int raw = -32768; raw <= 32767; ++raw)
    heights[raw + 32768] = height_of(raw, colormap_slope, colormap_intercept);

  // 1. Scale.
  for (int i = 0; i < rows; ++i) {
    const std::int16_t* from = raw_array[i];
    std::uint16_t* to = processed_array[i];
    for (int j = 0; j < cols; ++j)
      to[j] = heights[from[j] + 32768];
  }

  // 2. Mirror the columns into the scratch grid.
  for (int i = 0; i < rows; ++i) {
    const std::uint16_t* from = processed_array[i];
    std::uint16_t* to = mirror_array[i];
    for (int j = 0, reverse = cols - 1; j < cols; ++j, --reverse)
      to[reverse] = from[j];
    counter = low16(-1);
  }

  // 3. Copy back.
  for (int i = 0; i < rows; ++i)
    std::memcpy(processed_array[i], mirror_array[i], row_bytes);

  // 4. Turn by half a revolution: last row first, each row reversed.
  row_counter = low16(rows - 1);
  col_counter = low16(cols - 1);
  for (int i = 0; i < rows; ++i) {
    const std::uint16_t* from = processed_array[i];
    std::uint16_t* to = mirror_array[rows - 1 - i];
    for (int j = 0, reverse = cols - 1; j < cols; ++j, --reverse)
      to[reverse] = from[j];
    col_counter = low16(-1);
    row_counter = low16(row_counter - 1);
  }

  // 5. Copy back.
  for (int i = 0; i < rows; ++i)
    std::memcpy(processed_array[i], mirror_array[i], row_bytes);
}
