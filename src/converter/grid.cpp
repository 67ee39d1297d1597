// The three grids, the linear map of elevations onto heights 0 to 60000, and
// the reorientation that puts the rows in the order the TGA writer needs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "converter/KALVERON.h"
#include "converter/cell_values.h"
#include "converter/float_heights.h"
#include "converter/heights16.h"
#include "converter/low16.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/pages.h"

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

namespace {

// While grids are kept (kalveron::KeptGrids), the block of the grid
// released last is kept for the next grid of about its size: a batch or a
// mosaic reads quad after quad of one size, and each quad's grid then takes
// the pages the one before made resident instead of faulting in fresh ones.
// A grid of another size lets the kept block go before its own is made. The
// blocks of the grids alive are listed with their sizes (a run has a few at
// once; one beyond the list is released when it goes, not kept).
struct Block {
  void* start = nullptr;
  std::size_t bytes = 0;
};
Block g_kept;
Block g_alive[8];
int g_keeping = 0;  // the KeptGrids alive

bool fits(const Block& kept, std::size_t bytes) {
  return kept.start && kept.bytes >= bytes && kept.bytes - bytes <= bytes / 16;
}

void* block_of(std::size_t bytes) {
  void* start = nullptr;
  if (fits(g_kept, bytes)) {
    start = g_kept.start;
    bytes = g_kept.bytes;
  } else {
    pages::release(g_kept.start);
    start = pages::allocate(bytes);
  }
  g_kept = {};
  if (start)
    for (Block& alive : g_alive)
      if (!alive.start) {
        alive = {start, bytes};
        break;
      }
  return start;
}

void let_go(void* start) {
  if (!start)
    return;
  Block released{start, 0};  // its size 0 where it is not listed: never kept
  for (Block& alive : g_alive)
    if (alive.start == start) {
      released = alive;
      alive = {};
      break;
    }
  if (g_keeping == 0 || released.bytes == 0) {
    pages::release(start);
    return;
  }
  pages::release(g_kept.start);
  g_kept = released;
}

}  // namespace

kalveron::KeptGrids::KeptGrids() {
  ++g_keeping;
}

kalveron::KeptGrids::~KeptGrids() {
  if (--g_keeping == 0) {
    pages::release(g_kept.start);
    g_kept = {};
  }
}

namespace {

// The rows of a grid are laid end to end in one block, row 0 first: one
// allocation instead of one a row (a quad has about 470 rows, the format
// allows 32767), on large pages where the system gives them. Entry j of
// `grid` points to row j; the block is released through row 0. The rows are
// left as the allocation gives them: pages never written are never made
// resident.
template <class Cell> bool allocate_rows(Cell** grid, int rows, int columns) {
  if (rows < 0)
    return false;
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 0));
  const std::size_t cells = (static_cast<std::size_t>(rows) + 1) * width;
  void* block = block_of(cells * sizeof(Cell));
  if (!block)
    return false;  // every entry stays null
  Cell* row = static_cast<Cell*>(block);
  for (int j = 0; j <= rows; ++j, row += width)
    grid[j] = row;
  return true;
}

template <class Cell> void release_rows(Cell** grid, int rows) {
  if (rows >= 0)
    let_go(grid[0]);
}

}  // namespace

// The rows are not written here: the reading of the cel0 module writes each
// cell once, with a value or void (start_row, void_rows_not_read).
void kalveron::allocate(std::int16_t** tempArray, std::int16_t rows, std::int16_t columns) {
  allocate_rows(tempArray, rows, columns);
}

void kalveron::allocate2(std::uint16_t** tempArray, std::int16_t rows, std::int16_t columns) {
  allocate_rows(tempArray, rows, columns);
}

void kalveron::de_allocate(std::int16_t** tempArray, std::int16_t rows) {
  release_rows(tempArray, rows);
  delete[] tempArray;
}

void kalveron::de_allocate2(std::uint16_t** tempArray, std::int16_t rows) {
  release_rows(tempArray, rows);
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
// A grid whose rows cannot be allocated keeps null row pointers, which the
// release in the destructor passes over. The dialogue makes all three; a
// converter for scripts never the scratch grid, which nothing reads, nor
// the heights where they are made as they are written.
void kalveron::setup_array(std::int16_t number_rows, std::int16_t number_columns) {
  if (number_rows < 0 || number_columns < 0) {
    diagnostics::error("%s: a grid of %d rows and %d columns cannot be made", ldef_name,
                       number_rows, number_columns);
    return;
  }
  const int pointers = number_rows + 1;

  raw_array = new (std::nothrow) std::int16_t*[pointers]();
  if (raw_array)
    allocate(raw_array, number_rows, number_columns);
  const bool heights = !heights_as_written, scratch = holds_the_console;
  if (heights) {
    processed_array = new (std::nothrow) std::uint16_t*[pointers]();
    if (processed_array)
      allocate2(processed_array, number_rows, number_columns);
  }
  if (scratch) {
    mirror_array = new (std::nothrow) std::uint16_t*[pointers]();
    if (mirror_array)
      allocate2(mirror_array, number_rows, number_columns);
  }

  if (!every_row_allocated(raw_array, number_rows) ||
      (heights && !every_row_allocated(processed_array, number_rows)) ||
      (scratch && !every_row_allocated(mirror_array, number_rows)))
    diagnostics::error("not enough memory for the grids of %d rows and %d "
                       "columns",
                       number_rows, number_columns);
}

// The heights grid alone, for a 10 m quad, whose elevations are the float
// grid's: the 16-bit grids stay unmade (null), and so do the heights where
// they are made as they are written.
bool kalveron::setup_heights_only() {
  if (heights_as_written)
    return true;
  const int rows = std::max<int>(nrows, 0);
  processed_array = new (std::nothrow) std::uint16_t*[rows + 1]();
  if (processed_array && allocate_rows(processed_array, rows, ncols))
    return true;
  diagnostics::error("not enough memory for the grids of %d rows and %d columns", nrows, ncols);
  return false;
}

// The grid of a 10 m quad's elevations, beside raw_array, made once the cel0
// module's descriptive record has said that its values are single-precision
// numbers. Its cells are written by the reading, void (NaN) where no
// complete record reaches.
bool kalveron::setup_float_array() {
  const int rows = std::max<int>(nrows, 0);
  float_array = new (std::nothrow) float*[rows + 1]();
  if (float_array && allocate_rows(float_array, rows, ncols))
    return true;
  diagnostics::error("not enough memory for the grids of %d rows and %d columns", nrows, ncols);
  return false;
}

void kalveron::release_float_array() {
  if (float_array[0])
    release_rows(float_array, std::max<int>(nrows, 0));
  delete[] float_array;
  float_array = nullptr;
}

// ---------------------------------------------------------------------------
// Scaling
// ---------------------------------------------------------------------------

// The range is taken whole, as a 32-bit difference: from -999 to 32767 is
// 33766, which 16 bits would wrap to a negative range.
void kalveron::get_slope(std::int16_t highest, std::int16_t lowest) {
  const int range = highest - lowest;
  elevrange = low16(range);
  console::writef("elevrange is:  %d\n", range);

  if (range == 0) {
    // Every valid elevation is the same: a flat grid, all at height 0.
    colormap_slope = 0;
    colormap_intercept = 0;
  } else {
    // The intercept starts from the unrounded quotient, not from the
    // single-precision slope. Where it is exactly 0 (lowest elevation 0)
    // the rounding leaves a residue near 1e-15 whose sign decides how
    // whole-number heights truncate.
    const long double quotient = kFullScale / range;
    colormap_slope = static_cast<float>(quotient);
    colormap_intercept = static_cast<float>(kFullScale - quotient * highest);
  }

  console::writef("\nColormap slope value: %s\n", console::fixed5(colormap_slope).c_str());
  console::writef("Colormap intercept value: %s\n\n", console::fixed5(colormap_intercept).c_str());
}

// The reorientation is five steps over rows 0..nrows-1, columns
// 0..ncols-1: scale, mirror the columns into the scratch grid, copy back,
// turn by half a revolution into the scratch grid, copy back. The two
// reversals of the columns cancel and the turn reverses the order of the
// rows, so the steps leave in row r the scaled cel0 record nrows-1-r: row 0
// holds the last record. That end state is reached here in one pass that
// walks the records in order and scales each straight into its final row.
// The scratch grid is not needed for it and is left untouched, which keeps
// a third of the grid memory from ever being made resident.
void kalveron::process_array(float slope, float intercept) {
  const int rows = std::max<int>(nrows, 0);
  const int cols = std::max<int>(ncols, 0);

  // Each height is looked up in a table of those of the quad's range of
  // elevations (heights16.h), a row at a time.
  static const heights16::Map map = heights16::best();
  const heights16::Table table(min_elevation, max_elevation, slope, intercept);
  for (int i = 0; i < rows; ++i)
    map(raw_array[i], static_cast<std::size_t>(cols), processed_array[rows - 1 - i], table);

  // The reverse indices end where the five steps leave them: one below the
  // first column and row after any row, where they started after none.
  if (rows > 0)
    counter = low16(-1);
  row_counter = low16(-1);
  col_counter = low16(rows > 0 ? -1 : cols - 1);
}

// ---------------------------------------------------------------------------
// A 10 m quad's single-precision elevations
// ---------------------------------------------------------------------------

// The reports are those of the 16-bit range, the range with two decimals. A
// flat quad (or one without any valid elevation) has no slope: all at 0.
void kalveron::get_float_slope(float highest, float lowest) {
  const double range = static_cast<double>(highest) - lowest;
  console::writef("elevrange is:  %s\n", console::fixed(range, 2).c_str());
  if (range > 0) {
    const long double quotient = kFullScale / range;
    colormap_slope = static_cast<float>(quotient);
    colormap_intercept = static_cast<float>(kFullScale - quotient * highest);
  } else {
    colormap_slope = 0;
    colormap_intercept = 0;
  }
  console::writef("\nColormap slope value: %s\n", console::fixed5(colormap_slope).c_str());
  console::writef("Colormap intercept value: %s\n\n", console::fixed5(colormap_intercept).c_str());
}

// Each valid elevation (above -1000 and finite) maps onto 0..60000 with the
// values' full precision, (v - min) * 60000 / (max - min) in double
// precision, truncated toward zero: min gives 0 and max 60000, and at
// centimetres a quad of less than 600 m of relief keeps them all apart. The
// rows are turned as those of raw_array are: the first record at the top.
void kalveron::process_float_array() {
  const int rows = std::max<int>(nrows, 0);
  const int cols = std::max<int>(ncols, 0);
  static const float_heights::Map map = float_heights::best();
  const float_heights::Scale scale{min_float_elevation,
                                   static_cast<double>(max_float_elevation) - min_float_elevation};
  for (int i = 0; i < rows; ++i)
    map(float_array[i], static_cast<std::size_t>(cols), processed_array[rows - 1 - i], scale);
}
