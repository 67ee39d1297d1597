// The filled surface and its mask. The fill is one breadth-first pass from
// every valid cell at once: a void cell takes the height of the neighbour
// that reached it first, so each gets the height of a valid cell the fewest
// steps away, and the pass touches each cell once.
#include "extensions/surface.h"

#include <cstddef>

#include "converter/cell_values.h"

namespace {

// A quad's own scaling (or a range given, to whose ends the elevations
// beyond it are taken) puts the sums of the elevations its range counts
// (those above -1000) within 0 to 60000 but for the rounding of its
// single-precision slope and intercept: -64 to 60064 over every range of
// 16-bit values. A sum below 0 wraps to just under 65536; a valid cell's
// height beyond the middle of the gap between is such a sum.
constexpr std::uint16_t kHighestScaled = 62767;

}  // namespace

bool surface::Heights::valid(int row, int col) const {
  if (elevations)
    return elevations[row_count - 1 - row][col] >= kLowestValid;
  return rows[row][col] != kVoidHeight;
}

bool surface::Heights::any_valid() const {
  for (int i = 0; i < row_count; ++i)
    for (int j = 0; j < cols; ++j)
      if (valid(i, j))
        return true;
  return false;
}

std::uint16_t surface::Heights::height(int row, int col) const {
  const std::uint16_t scaled = rows[row][col];
  return elevations && scaled > kHighestScaled ? 0 : scaled;
}

std::vector<std::uint16_t> surface::filled(const Heights& heights) {
  const int rows = heights.row_count;
  const int cols = heights.cols;
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  std::vector<std::uint16_t> out(cells, 0);
  std::vector<bool> reached(cells, false);
  // A grid holds at most 32767 x 32767 cells: a cell's index fits 32 bits.
  std::vector<std::uint32_t> queue;
  queue.reserve(cells);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      if (!heights.valid(i, j))
        continue;
      const std::size_t at = static_cast<std::size_t>(i) * cols + j;
      out[at] = heights.height(i, j);
      reached[at] = true;
    }
  }
  // The pass starts from the valid cells beside a void, in the order of
  // the grid: a valid cell among valid ones reaches none, and leaving it out
  // changes no cell's height.
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const std::size_t at = static_cast<std::size_t>(i) * cols + j;
      if (reached[at] && ((i > 0 && !reached[at - cols]) || (i + 1 < rows && !reached[at + cols]) ||
                          (j > 0 && !reached[at - 1]) || (j + 1 < cols && !reached[at + 1])))
        queue.push_back(static_cast<std::uint32_t>(at));
    }
  }
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const std::size_t at = queue[next];
    const std::size_t row = at / cols;
    const std::size_t col = at % cols;
    auto spread = [&](std::size_t to) {
      if (reached[to])
        return;
      reached[to] = true;
      out[to] = out[at];
      queue.push_back(static_cast<std::uint32_t>(to));
    };
    if (row > 0)
      spread(at - cols);
    if (row + 1 < static_cast<std::size_t>(rows))
      spread(at + cols);
    if (col > 0)
      spread(at - 1);
    if (col + 1 < static_cast<std::size_t>(cols))
      spread(at + 1);
  }
  return out;
}

std::string surface::mask_pgm(const Heights& heights) {
  std::string image =
      "P5\n" + std::to_string(heights.cols) + " " + std::to_string(heights.row_count) + "\n255\n";
  const std::size_t header = image.size();
  image.resize(header + static_cast<std::size_t>(heights.row_count) * heights.cols);
  std::size_t at = header;
  for (int i = heights.row_count - 1; i >= 0; --i)
    for (int j = 0; j < heights.cols; ++j)
      image[at++] = heights.valid(i, j) ? static_cast<char>(255) : 0;
  return image;
}
