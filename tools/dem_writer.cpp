// USGS native DEM files of a grid: fixed columns of Fortran numbers, reals
// in the 0.ddddD+ee form USGS wrote, records in 1024-byte blocks.
#include "dem_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dem_writer {

namespace {

constexpr std::size_t kBlock = 1024;
constexpr std::size_t kFirstBlockValues = 146, kLaterBlockValues = 170;
constexpr double kCornerOffset = 0.3;  // cells from the outermost centres

template <class Cell> bool valid(Cell value) {
  return value > -1000;
}

// An integer right-aligned in `width` characters.
std::string integer(long value, int width = 6) {
  char text[32];
  std::snprintf(text, sizeof text, "%*ld", width, value);
  return text;
}

// A real as Fortran's D format writes it, right-aligned in `width`: a
// zero, the point and `digits` digits, D and the exponent.
std::string fortran(double value, int width, int digits) {
  std::string text;
  if (value == 0) {
    text = "0." + std::string(static_cast<std::size_t>(digits), '0') + "D+00";
  } else {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*E", digits - 1, value);
    std::string mantissa = printed;
    const std::size_t e = mantissa.find('E');
    const int exponent = std::atoi(mantissa.c_str() + e + 1) + 1;
    const bool negative = mantissa[0] == '-';
    std::string significant;
    for (std::size_t k = negative ? 1 : 0; k < e; ++k)
      if (mantissa[k] != '.')
        significant += mantissa[k];
    char tail[16];
    std::snprintf(tail, sizeof tail, "D%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text = std::string(negative ? "-" : "") + "0." + significant + tail;
  }
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))),
                     ' ') +
         text;
}

std::string d24(double value) {
  return fortran(value, 24, 15);
}

// Puts `text` at column `at` of a record.
void put(std::string& record, std::size_t at, const std::string& text) {
  record.replace(at, text.size(), text);
}

// The run of rows a column's profile holds: its northmost and southmost
// valid cells, or (an all-void column) the one cell at `fallback`.
template <class Grid> std::pair<int, int> run_of(const Grid& grid, int col, int fallback) {
  int north = -1, south = -1;
  for (int row = 0; row < grid.rows; ++row)
    if (valid(grid.at(row, col))) {
      if (north < 0)
        north = row;
      south = row;
    }
  return north < 0 ? std::make_pair(fallback, fallback) : std::make_pair(north, south);
}

// The rows a file of the grid holds: those from the northmost holding a
// valid cell to the southmost, or all of them.
template <class Grid> std::pair<int, int> rows_held(const Grid& grid, const Shape& shape) {
  if (shape.geographic || grid.rows == 0)
    return {0, grid.rows - 1};
  int north = grid.rows, south = -1;
  for (int row = 0; row < grid.rows; ++row)
    for (int col = 0; col < grid.cols; ++col)
      if (valid(grid.at(row, col))) {
        north = std::min(north, row);
        south = std::max(south, row);
      }
  return south < 0 ? std::make_pair(grid.rows - 1, grid.rows - 1) : std::make_pair(north, south);
}

template <class Grid> std::string file_of(const Grid& grid, const Shape& shape) {
  const auto [north_row, south_row] = rows_held(grid, shape);
  const double cell = shape.cell;
  auto x_of = [&](int col) { return shape.west + col * cell; };
  auto y_of = [&](int row) { return shape.north - row * cell; };

  // The corners, SW, NW, NE, SE, and the lowest and highest elevation.
  double corner[4][2] = {{x_of(0), y_of(grid.rows - 1)},
                         {x_of(0), y_of(0)},
                         {x_of(grid.cols - 1), y_of(0)},
                         {x_of(grid.cols - 1), y_of(grid.rows - 1)}};
  double lowest = 0, highest = 0;
  bool any = false;
  if (!shape.geographic) {
    // Each corner the valid cell farthest its way, moved out off the lattice.
    const int sx[4] = {-1, -1, 1, 1}, sy[4] = {-1, 1, 1, -1};
    double best[4];
    for (int row = 0; row < grid.rows; ++row)
      for (int col = 0; col < grid.cols; ++col) {
        if (!valid(grid.at(row, col)))
          continue;
        for (int k = 0; k < 4; ++k) {
          const double reach = sx[k] * x_of(col) + sy[k] * y_of(row);
          if (!any || reach > best[k]) {
            best[k] = reach;
            corner[k][0] = x_of(col) + sx[k] * kCornerOffset * cell;
            corner[k][1] = y_of(row) + sy[k] * kCornerOffset * cell;
          }
        }
        any = true;
      }
    // The corners' bounds reach past every valid cell, as a quad's do: a
    // cell north of both northern corners (an edge bowed out) moves the
    // farther corner out to it, and so each way.
    double reach[4] = {-INFINITY, -INFINITY, -INFINITY, -INFINITY};  // west, east, south, north
    for (int row = 0; row < grid.rows; ++row)
      for (int col = 0; col < grid.cols; ++col)
        if (valid(grid.at(row, col))) {
          reach[0] = std::max(reach[0], -x_of(col) + kCornerOffset * cell);
          reach[1] = std::max(reach[1], x_of(col) + kCornerOffset * cell);
          reach[2] = std::max(reach[2], -y_of(row) + kCornerOffset * cell);
          reach[3] = std::max(reach[3], y_of(row) + kCornerOffset * cell);
        }
    auto cover = [&corner](int a, int b, int axis, double sign, double bound) {
      double& farther =
          sign * corner[a][axis] >= sign * corner[b][axis] ? corner[a][axis] : corner[b][axis];
      if (sign * farther < bound)
        farther = sign * bound;
    };
    if (any) {
      cover(0, 1, 0, -1, reach[0]);
      cover(2, 3, 0, 1, reach[1]);
      cover(0, 3, 1, -1, reach[2]);
      cover(1, 2, 1, 1, reach[3]);
    }
  }
  any = false;
  for (auto value : grid.cells)
    if (valid(value)) {
      lowest = any ? std::min<double>(lowest, value) : value;
      highest = any ? std::max<double>(highest, value) : value;
      any = true;
    }

  std::string a(kBlock, ' ');
  put(a, 0, "SYNTHETIC QUAD");
  put(a, 40, shape.geographic ? "1-DEGREE DEM" : "7.5-MINUTE DEM");
  put(a, 144, integer(shape.geographic ? 3 : 1));  // DEM level
  put(a, 150, integer(1));                         // a regular elevation pattern
  put(a, 156, integer(shape.geographic ? 0 : 1));
  put(a, 162, integer(shape.geographic ? 0 : shape.zone));
  for (int k = 0; k < 15; ++k)
    put(a, 168 + 24 * static_cast<std::size_t>(k), d24(0));
  put(a, 528, integer(shape.geographic ? 3 : 2));
  put(a, 534, integer(shape.feet ? 1 : 2));
  put(a, 540, integer(4));
  for (int k = 0; k < 4; ++k) {
    put(a, 546 + 48 * static_cast<std::size_t>(k), d24(corner[k][0]));
    put(a, 570 + 48 * static_cast<std::size_t>(k), d24(corner[k][1]));
  }
  put(a, 738, d24(lowest));
  put(a, 762, d24(highest));
  put(a, 786, d24(0));
  put(a, 810, integer(shape.c_record ? 1 : 0));
  put(a, 816, fortran(cell, 12, 6));
  put(a, 828, fortran(cell, 12, 6));
  put(a, 840, fortran(shape.z_resolution, 12, 6));
  put(a, 852, integer(1));
  put(a, 858, integer(grid.cols));
  // The contour intervals of the map the quad was made from (40 feet), the
  // dates of its source and revision, its flags, the vertical datum
  // (NGVD 29), the horizontal datum, the edition and the percent void.
  put(a, 864,
      integer(40, 5) + "1" + integer(0, 5) + "0" + "19791994I1" + integer(0, 2) + integer(1, 2) +
          integer(shape.datum_code, 2) + integer(2, 4) + integer(0, 4));

  std::vector<std::string> blocks = {a.substr(0, static_cast<std::size_t>(shape.a_record_bytes))};
  for (int col = 0; col < grid.cols; ++col) {
    const auto [north, south] =
        shape.geographic ? std::make_pair(0, grid.rows - 1) : run_of(grid, col, south_row);
    const std::size_t count = static_cast<std::size_t>(south - north + 1);
    double datum = 0, low = 0, high = 0;
    bool seen = false;
    for (int row = north; row <= south; ++row)
      if (valid(grid.at(row, col))) {
        const double value = grid.at(row, col);
        low = seen ? std::min(low, value) : value;
        high = seen ? std::max(high, value) : value;
        seen = true;
      }
    if (shape.profile_datums)
      datum = std::floor(low);
    std::string record(kBlock, ' ');
    put(record, 0,
        integer(1) + integer(col + 1) + integer(static_cast<long>(count)) + integer(1) +
            d24(x_of(col)) + d24(y_of(south)) + d24(datum) + d24(low) + d24(high));
    std::size_t at = 144, in_block = kFirstBlockValues;
    for (int row = south; row >= north; --row) {
      if (in_block == 0) {
        blocks.push_back(record);
        record.assign(kBlock, ' ');
        at = 0;
        in_block = kLaterBlockValues;
      }
      const double value = grid.at(row, col);
      put(record, at,
          integer(valid(value) ? std::lround((value - datum) / shape.z_resolution) : -32767));
      at += 6;
      --in_block;
    }
    blocks.push_back(record);
  }
  if (shape.c_record) {
    std::string c(kBlock, ' ');
    put(c, 0,
        integer(1) + integer(0) + integer(0) + integer(1) + integer(30) + integer(0) + integer(0) +
            integer(0) + integer(0) + integer(0));
    blocks.push_back(c);
  }
  std::string file;
  for (const std::string& block : blocks)
    file += shape.line_ends ? block + '\n' : block;
  return file;
}

template <class Grid> Grid profiled_of(const Grid& grid, const Shape& shape, int* first_row) {
  const auto [north, south] = rows_held(grid, shape);
  if (first_row)
    *first_row = north;
  Grid held(south - north + 1, grid.cols);
  for (int row = north; row <= south; ++row)
    for (int col = 0; col < grid.cols; ++col)
      held.at(row - north, col) = grid.at(row, col);
  return held;
}

}  // namespace

std::string dem_file(const sdts::Grid& grid, const Shape& shape) {
  return file_of(grid, shape);
}

std::string dem_file(const sdts::FloatGrid& grid, const Shape& shape) {
  return file_of(grid, shape);
}

sdts::Grid profiled(const sdts::Grid& grid, const Shape& shape, int* first_row) {
  return profiled_of(grid, shape, first_row);
}

sdts::FloatGrid profiled(const sdts::FloatGrid& grid, const Shape& shape, int* first_row) {
  return profiled_of(grid, shape, first_row);
}

}  // namespace dem_writer
