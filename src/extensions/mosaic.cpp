// The quads read into the whole: each read by its own means (an SDTS
// quad by a converter of its own, its rows read with its reports on
// standard output silenced; a tile's or a DEM's cells as its reader holds
// them) and copied into the whole at its offset; a lone SDTS quad is its
// own whole, its modules opened once.
#include "extensions/mosaic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "converter/KALVERON.h"
#include "converter/cell_values.h"
#include "converter/float_values.h"
#include "extensions/inputs/srtm.h"
#include "extensions/inputs/usgs_dem.h"
#include "extensions/mosaic_quad.h"
#include "extensions/transfer.h"
#include "platform/console.h"
#include "platform/diagnostics.h"

namespace {

using mosaic_quad::place_quads;
using mosaic_quad::Quad;
using mosaic_quad::unit_of;

}  // namespace

namespace {

// An SDTS quad's modules opened (quietly): its size read from the ldef, its
// cel0 module described, its grids made; false when they cannot be.
bool open_quad(Quad& quad) {
  quad.reading = std::make_unique<mosaic_quad::Reading>();
  mosaic_quad::Reading& reading = *quad.reading;
  reading.names = {quad.modules.ldef, quad.modules.cel0};
  console::set_quiet(true);
  const bool opened =
      reading.converter.ReadGridSize(reading.names) && reading.converter.OpenCellRows();
  console::set_quiet(false);
  return opened;
}

}  // namespace

bool mosaic::read_size(Quad& quad, bool alone) {
  if (quad.tile) {
    quad.rows = quad.cols = quad.tile->size;
    return true;
  }
  if (quad.dem) {
    quad.rows = quad.dem->rows;
    quad.cols = quad.dem->cols;
    quad.ten_metre = !quad.dem->whole;
    return true;
  }
  // The unit of its elevations from its data dictionary; its size from the
  // ldef module, the kind of its values from the cel0 module's descriptive
  // record. A lone quad's modules stay open for its rows; of several, each
  // is opened again when its turn comes, so that no more than one holds
  // its file and its grids at a time.
  quad.unit = transfer::elevation_unit(quad.modules.ddsh);
  if (!open_quad(quad))
    return false;
  quad.rows = quad.reading->converter.rows();
  quad.cols = quad.reading->converter.cols();
  quad.ten_metre = quad.reading->converter.single_precision();
  if (!alone)
    quad.reading.reset();
  return true;
}

namespace {

using mosaic::Found;

// Cells [from, to) of a row of the whole made void: no quad's value yet.
void make_void(kalveron& whole, long row, long from, long to) {
  const int at = static_cast<int>(row);
  if (whole.single_precision())
    std::fill(whole.elevation_row32(at) + from, whole.elevation_row32(at) + to,
              std::numeric_limits<float>::quiet_NaN());
  else
    std::fill(whole.elevation_row16(at) + from, whole.elevation_row16(at) + to, kUnreadElevation);
}

// The columns of each row of the whole that quads have covered so far. A
// cell is made void when a quad first covers it, just before the quad's
// values are copied (the row then in the cache), and at the end where no
// quad has: every cell is written once before any copy looks at it, and
// the whole is not voided in a pass of its own.
class Coverage {
public:
  explicit Coverage(kalveron& whole)
      : whole_(whole), covered_(static_cast<std::size_t>(whole.rows()) + 1) {}

  // Columns [from, to) of `row` about to be covered: those no quad has
  // covered yet are made void.
  void cover(long row, long from, long to) {
    std::vector<std::pair<long, long>>& spans = covered_[static_cast<std::size_t>(row)];
    long at = from;
    for (const auto& [start, end] : spans) {  // sorted, apart
      if (end <= at || start >= to)
        continue;
      if (start > at)
        make_void(whole_, row, at, start);
      at = std::max(at, end);
    }
    if (at < to)
      make_void(whole_, row, at, to);
    spans.emplace_back(from, to);
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<long, long>> merged;
    for (const auto& span : spans) {
      if (!merged.empty() && span.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, span.second);
      else
        merged.push_back(span);
    }
    spans = std::move(merged);
  }

  // Every cell no quad covered made void, the spare row's too.
  void void_the_rest() {
    for (std::size_t row = 0; row < covered_.size(); ++row)
      cover(static_cast<long>(row), 0, whole_.cols());
  }

private:
  kalveron& whole_;
  std::vector<std::vector<std::pair<long, long>>> covered_;
};

// Whether a cell of the whole holds a value yet: a float one is NaN until
// then, a 16-bit one below -1000.
bool holds_a_value(float cell) {
  return !std::isnan(cell);
}
bool holds_a_value(std::int16_t cell) {
  return cell >= kLowestValid;
}

// Whether a quad's cell holds a value to copy, and whether it counts in the
// range: a float one when valid; a 16-bit one from -1000 up, counted above
// it (the 16-bit heights draw -1000 itself).
bool has_a_value(float cell) {
  return is_valid_elevation(cell);
}
bool has_a_value(std::int16_t cell) {
  return cell >= kLowestValid;
}
bool counts(float cell) {
  return is_valid_elevation(cell);
}
bool counts(std::int16_t cell) {
  return cell > kLowestValid;
}

// A value as a cell of the whole: a float as it is; in a 16-bit whole to the
// whole metre toward zero, within the 16 bits.
template <class To> To as_cell(float value) {
  if constexpr (std::is_same_v<To, float>)
    return value;
  else
    return static_cast<To>(std::clamp(value, -32768.0f, 32767.0f));
}

// A cell's value, taken to the range's end where it counts and lies beyond
// it (counted in `found`).
float within_range(float value, bool counted, const elevation_range::Range& range, Found& found) {
  if (!range.given || !counted || (value >= range.low && value <= range.high))
    return value;
  const bool below = value < range.low;
  ++found.clamped;
  found.clamped_low += below;
  return static_cast<float>(below ? range.low : range.high);
}

// A value that counts, written into the whole: the range found so far.
void found_in_range(float value, Found& found) {
  found.lowest = std::min(found.lowest, value);
  found.highest = std::max(found.highest, value);
}

// Copies one row of a quad's cells into the whole's row where it holds none
// yet, a cell at a time in order, the range found and the clamping done as
// each is copied.
template <class From, class To>
void copy_row(const From* from, To* to, int cols, const elevation_range::Range& range,
              Found& found) {
  for (int j = 0; j < cols; ++j) {
    if (!has_a_value(from[j]))
      continue;
    const bool counted = counts(from[j]);
    const float value = within_range(from[j], counted, range, found);
    if (holds_a_value(to[j]))
      continue;  // an earlier quad's
    to[j] = as_cell<To>(value);
    if (counted)
      found_in_range(value, found);
  }
}

// A tile's or a DEM's elevations below those an image holds (-1000 in the
// quad's unit, or -1000 itself for float ones), which it draws as void,
// are a warning naming how many.
void warn_of_the_lowest(const Quad& quad, long below) {
  if (below > 0)
    diagnostics::warning("%s: %ld %s %s -1000 %s, which the image holds as void",
                         quad.transfer.c_str(), below, below == 1 ? "elevation" : "elevations",
                         quad.dem ? "at or below" : "below",
                         unit_of(quad.unit) == "FEET" ? "feet" : "metres");
}

// The whole's void cell: NaN for a float whole, the unread elevation for a
// 16-bit one.
template <class Cell> Cell void_cell() {
  if constexpr (std::is_same_v<Cell, float>)
    return std::numeric_limits<float>::quiet_NaN();
  else
    return kUnreadElevation;
}

// A row of a lone quad read in its own converter made what copy_row makes
// of it in a whole: each value beyond the range taken to its end, void
// cells the whole's void, the range found on the way.
template <class Cell>
void keep_row(Cell* row, int cols, const elevation_range::Range& range, Found& found) {
  for (int j = 0; j < cols; ++j) {
    if (!has_a_value(row[j])) {
      row[j] = void_cell<Cell>();
      continue;
    }
    const bool counted = counts(row[j]);
    const float value = within_range(row[j], counted, range, found);
    row[j] = as_cell<Cell>(value);
    if (counted)
      found_in_range(value, found);
  }
}

// An SDTS quad's rows read (quietly) into its own converter, its modules
// opened again where they were let go; false when the reading stops the
// run.
bool read_rows(Quad& quad) {
  if (!quad.reading && !open_quad(quad))
    return false;
  console::set_quiet(true);
  const bool read = quad.reading->converter.ReadCellRows();
  console::set_quiet(false);
  return read;
}

// A lone SDTS quad read into its own grid, which is then the whole (its
// spare row void, as a whole's); false when the reading stops the run.
bool read_in_place(Quad& quad, const elevation_range::Range& range, Found& found) {
  if (!read_rows(quad))
    return false;
  kalveron& grid = quad.reading->converter;
  const int rows = grid.rows(), cols = grid.cols();
  for (int i = 0; i < rows; ++i) {
    if (grid.single_precision())
      keep_row(grid.elevation_row32(i), cols, range, found);
    else
      keep_row(grid.elevation_row16(i), cols, range, found);
  }
  if (grid.single_precision())
    std::fill(grid.elevation_row32(rows), grid.elevation_row32(rows) + cols, void_cell<float>());
  else
    std::fill(grid.elevation_row16(rows), grid.elevation_row16(rows) + cols, kUnreadElevation);
  return true;
}

// Reads the quad's rows and copies each cell that holds a value into the
// whole where none is yet: the quads named first keep theirs. With a range
// given, elevations beyond it are taken as its ends.
bool copy_quad(Quad& quad, kalveron& whole, Coverage& coverage, const elevation_range::Range& range,
               Found& found) {
  if (quad.tile) {
    // A tile's rows are 16-bit whole metres, as a 30 m quad's: copied by the
    // same rules, its void (-32768) left void.
    const srtm::Tile& tile = *quad.tile;
    std::vector<std::int16_t> cells(static_cast<std::size_t>(tile.size));
    long below = 0;
    for (int i = 0; i < tile.size; ++i) {
      for (int j = 0; j < tile.size; ++j) {
        const std::int16_t cell = tile.at(i, j);
        cells[static_cast<std::size_t>(j)] = cell;
        below += cell != srtm::kVoid && !has_a_value(cell);
      }
      const long row = quad.row + i;
      coverage.cover(row, quad.col, quad.col + tile.size);
      if (whole.single_precision())
        copy_row(cells.data(), whole.elevation_row32(row) + quad.col, tile.size, range, found);
      else
        copy_row(cells.data(), whole.elevation_row16(row) + quad.col, tile.size, range, found);
    }
    warn_of_the_lowest(quad, below);
    return true;
  }
  if (quad.dem) {
    // A DEM's elevations: whole ones into a 16-bit whole, fractional ones
    // into a float whole, by the same rules as a quad's.
    const usgs_dem::Dem& dem = *quad.dem;
    long below = 0;
    for (int i = 0; i < dem.rows; ++i) {
      for (int j = 0; j < dem.cols; ++j)
        below += !std::isnan(dem.row(i)[j]) && !has_a_value(dem.row(i)[j]);
      const long row = quad.row + i;
      coverage.cover(row, quad.col, quad.col + dem.cols);
      if (whole.single_precision())
        copy_row(dem.row(i), whole.elevation_row32(row) + quad.col, dem.cols, range, found);
      else
        copy_row(dem.row(i), whole.elevation_row16(row) + quad.col, dem.cols, range, found);
    }
    warn_of_the_lowest(quad, below);
    return true;
  }
  if (!read_rows(quad))
    return false;
  const kalveron& reader = quad.reading->converter;

  const int rows = std::min(quad.rows, reader.rows());
  const int cols = std::min(quad.cols, reader.cols());
  static const float_values::Fill fill = float_values::best_fill();
  for (int i = 0; i < rows; ++i) {
    const int row = quad.row + i;
    coverage.cover(row, quad.col, quad.col + cols);
    if (!whole.single_precision() && reader.single_precision())
      copy_row(reader.elevations32()[i], whole.elevation_row16(row) + quad.col, cols, range, found);
    else if (!whole.single_precision())
      copy_row(reader.elevations16()[i], whole.elevation_row16(row) + quad.col, cols, range, found);
    else if (reader.single_precision() && !range.given)
      fill(reader.elevations32()[i], cols, whole.elevation_row32(row) + quad.col, found.lowest,
           found.highest);
    else if (reader.single_precision())
      copy_row(reader.elevations32()[i], whole.elevation_row32(row) + quad.col, cols, range, found);
    else
      copy_row(reader.elevations16()[i], whole.elevation_row32(row) + quad.col, cols, range, found);
  }
  return true;
}

// The range the whole is scaled by: the data's own, or the one given.
void set_range(kalveron& whole, const elevation_range::Range& range,
               const elevation_range::Range& as_given, const Found& found) {
  const float lowest = range.given ? static_cast<float>(range.low) : found.lowest;
  const float highest = range.given ? static_cast<float>(range.high) : found.highest;
  if (lowest > highest)
    return;  // no valid elevation: the starting values stand
  whole.SetRange(lowest, highest);
  if (found.clamped > 0)  // as asked: no failure
    diagnostics::note("%ld elevations beyond the range %s are taken as its ends", found.clamped,
                      as_given.text.c_str());
}

// A range whose high end lies among the void elevations (a range in metres
// below -1000 feet, for a quad in feet) holds no valid elevation: each one
// lies above it and takes its high end, whose height is the top of the
// scale. The scaling voids those ends as it voids every elevation there;
// they are drawn here, and a 16-bit quad's cells are made valid for its
// scene.
void draw_the_ends_of_a_void_range(kalveron& whole, const elevation_range::Range& range) {
  constexpr std::uint16_t kTop = 60000;
  const float high_float = static_cast<float>(range.high);
  const std::int16_t high_16 = as_cell<std::int16_t>(high_float);
  const bool floats = whole.single_precision();
  if (floats ? is_valid_elevation(high_float) : high_16 >= kLowestValid)
    return;
  const int rows = whole.rows(), cols = whole.cols();
  for (int i = 0; i < rows; ++i) {
    std::uint16_t* heights = whole.height_row(rows - 1 - i);
    for (int j = 0; j < cols; ++j) {
      if (floats ? whole.elevation_row32(i)[j] == high_float
                 : whole.elevation_row16(i)[j] == high_16) {
        heights[j] = kTop;
        if (!floats)
          whole.elevation_row16(i)[j] = kLowestValid;
      }
    }
  }
}

// A range a 30 m quad's whole metres can be scaled by; false (reported,
// naming the transfer) when not.
bool range_fits_16_bits(const elevation_range::Range& range, const std::string& transfer) {
  if (!range.given)
    return true;
  if (range.low != std::floor(range.low) || range.high != std::floor(range.high)) {
    diagnostics::error("%s: --range %s: the elevations of a 30 m quad are whole metres; give "
                       "LOW and HIGH as whole numbers",
                       transfer.c_str(), range.text.c_str());
    return false;
  }
  if (range.low < -32767 || range.high > 32767) {
    diagnostics::error("%s: --range %s: beyond -32767 to 32767, the elevations a 30 m quad's "
                       "16 bits hold",
                       transfer.c_str(), range.text.c_str());
    return false;
  }
  return true;
}

// The whole read, reported and scaled by the range (`range` in its unit,
// `given_range` as given), its grid of heights made where it is kept and
// a void range's ends drawn in it.
void scale_whole(kalveron& whole, const elevation_range::Range& range,
                 const elevation_range::Range& given_range, const Found& found, long rows,
                 long cols, bool keep_heights) {
  set_range(whole, range, given_range, found);
  console::writef("\nnrows is:  %ld\nncols is:  %ld\n", rows, cols);
  whole.report_scale();
  if (!keep_heights)
    return;
  whole.make_heights();
  if (range.given)
    draw_the_ends_of_a_void_range(whole, range);
}

}  // namespace

kalveron* mosaic::read_whole(std::vector<Quad>& quads, const elevation_range::Range& given_range,
                             const std::string& name, kalveron& whole, Found& found, long& rows,
                             long& cols, bool keep_heights) {
  rows = quads[0].rows;
  cols = quads[0].cols;
  bool floats = false;
  for (const Quad& quad : quads)
    floats = floats || quad.ten_metre;
  // The range is given in metres; the elevations of a quad in feet are
  // mapped from it in feet, to the whole foot for 16-bit ones.
  elevation_range::Range range = given_range;
  if (range.given && unit_of(quads[0].unit) == "FEET") {
    range.low /= 0.3048;
    range.high /= 0.3048;
    if (!floats) {
      range.low = std::round(range.low);
      range.high = std::round(range.high);
    }
    if (!(range.low < range.high)) {
      diagnostics::error("--range %s: less than a foot, for elevations in feet",
                         given_range.text.c_str());
      return nullptr;
    }
  }
  if ((quads.size() > 1 && !place_quads(quads, rows, cols)) ||
      (!floats && !range_fits_16_bits(range, quads[0].transfer)))
    return nullptr;
  if (quads.size() == 1 && quads[0].reading) {
    // A lone SDTS quad (under a range) is its own whole.
    kalveron& grid = quads[0].reading->converter;
    if (!read_in_place(quads[0], range, found))
      return nullptr;
    scale_whole(grid, range, given_range, found, rows, cols, true);
    return &grid;
  }
  bool read = whole.MakeGrid(static_cast<int>(rows), static_cast<int>(cols), floats, name);
  if (read) {
    Coverage coverage(whole);
    const kalveron::KeptGrids kept;
    for (Quad& quad : quads) {
      read = read && copy_quad(quad, whole, coverage, range, found);
      // A quad's own cells are not needed once copied.
      if (quad.tile)
        std::string().swap(quad.tile->cells);
      if (quad.dem)
        std::vector<float>().swap(quad.dem->cells);
      quad.reading.reset();
    }
    coverage.void_the_rest();
  }
  if (!read)
    return nullptr;
  scale_whole(whole, range, given_range, found, rows, cols, keep_heights || range.given);
  return &whole;
}
