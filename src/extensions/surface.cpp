// The filled surface and its mask. The fill is one breadth-first pass from
// every valid cell at once: a void cell takes the height of the neighbour
// that reached it first, so each gets the height of a valid cell the fewest
// steps away, and the pass touches each cell once.
#include "extensions/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "converter/cell_values.h"

namespace {

using Row = surface::Heights::Row;

// Room at the end of the fill's queue: the cells already taken dropped from
// its front where they are half of it or more, else its length doubled; the
// cells still to be taken keep their order. The queue's memory is then what
// the widest front of the pass needs (about the length of the void's edge),
// not a place for every cell the pass reaches.
void make_room(std::vector<std::uint32_t>& queue, std::size_t& next, std::size_t& end) {
  const auto from = queue.begin() + static_cast<std::ptrdiff_t>(next),
             to = queue.begin() + static_cast<std::ptrdiff_t>(end);
  if (next >= queue.size() / 2) {
    std::copy(from, to, queue.begin());
  } else {
    std::vector<std::uint32_t> longer(2 * queue.size());
    std::copy(from, to, longer.begin());
    queue.swap(longer);
  }
  end -= next;
  next = 0;
}

}  // namespace

bool surface::Heights::valid(int row, int col) const {
  return Row(*this, row).valid(col);
}

bool surface::Heights::any_valid() const {
  for (int i = 0; i < row_count; ++i) {
    const Row row(*this, i);
    for (int j = 0; j < cols; ++j)
      if (row.valid(j))
        return true;
  }
  return false;
}

std::uint16_t surface::Heights::height(int row, int col) const {
  return Row(*this, row).height(col);
}

std::vector<std::uint16_t> surface::filled(const Heights& heights) {
  const std::size_t rows = static_cast<std::size_t>(std::max(heights.row_count, 0));
  const std::size_t cols = static_cast<std::size_t>(std::max(heights.cols, 0));
  const std::size_t cells = rows * cols;
  if (cells == 0)
    return {};
  // The grid with a border a cell wide all round, counted as reached, so
  // that no step of the pass tests for the grid's edges; the result is
  // moved up into the grid's own cells at the end. A grid holds at most
  // 32767 x 32767 cells: a cell's index, border and all, fits 32 bits. A
  // cell not reached yet holds the void height, which no valid cell's
  // height is (levels() gives a valid cell below it), so the grid is its
  // own record of the cells reached.
  constexpr std::uint16_t kUnreached = kVoidHeight;
  const std::size_t width = cols + 2;
  std::vector<std::uint16_t> out((rows + 2) * width, 0);
  std::vector<int> level(cols);  // a row's cells as heights, -1 for void
  for (std::size_t i = 0; i < rows; ++i) {
    Row(heights, static_cast<int>(i)).levels(level.data(), static_cast<int>(cols));
    std::uint16_t* const out_row = &out[(i + 1) * width + 1];
    for (std::size_t j = 0; j < cols; ++j)  // no branch a cell: a vector at a time
      out_row[j] = level[j] < 0 ? kUnreached : static_cast<std::uint16_t>(level[j]);
  }
  // The pass starts from the valid cells beside a void, in the order of
  // the grid: a valid cell among valid ones reaches none, and leaving it out
  // changes no cell's height. Each cell joins the queue once at most: the
  // cells from `next` to `end` are to be taken.
  std::vector<std::uint32_t> queue(std::max<std::size_t>(64, 4 * (rows + cols)));
  std::size_t next = 0, end = 0;
  // A row's cells beside a void are found a vector at a time, and taken
  // from the row's marks, most of them none: eight marks are looked at as
  // one word, and only a word that holds one is taken apart.
  std::vector<std::uint8_t> beside(cols + 8, 0);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t first = (i + 1) * width + 1;
    const std::uint16_t* const cell = &out[first];
    const std::uint16_t* const above = cell - width;
    const std::uint16_t* const below = cell + width;
    for (std::size_t j = 0; j < cols; ++j)  // no branch a cell: a vector at a time
      beside[j] = static_cast<std::uint8_t>(
          (cell[j] != kUnreached) & ((above[j] == kUnreached) | (below[j] == kUnreached) |
                                     (cell[j - 1] == kUnreached) | (cell[j + 1] == kUnreached)));
    for (std::size_t j = 0; j < cols; j += 8) {
      std::uint64_t word;
      std::memcpy(&word, &beside[j], sizeof word);
      if (word == 0)
        continue;
      for (std::size_t k = j; k < j + 8 && k < cols; ++k)
        if (beside[k]) {
          if (end == queue.size())
            make_room(queue, next, end);
          queue[end++] = static_cast<std::uint32_t>(first + k);
        }
    }
  }
  const bool any_queued = end > 0;
  while (next < end) {
    const std::uint32_t at = queue[next++];
    const std::uint16_t height = out[at];
    for (const std::uint32_t to : {at - static_cast<std::uint32_t>(width),
                                   at + static_cast<std::uint32_t>(width), at - 1, at + 1}) {
      if (out[to] != kUnreached)
        continue;
      out[to] = height;
      if (end == queue.size())
        make_room(queue, next, end);
      queue[end++] = to;
    }
  }
  if (!any_queued)  // no valid cell beside a void: none at all, or no void
    std::replace(out.begin(), out.end(), kUnreached, std::uint16_t{0});
  for (std::size_t i = 0; i < rows; ++i)  // each row moves toward the start, never over one to come
    std::memmove(&out[i * cols], &out[(i + 1) * width + 1], cols * sizeof out[0]);
  out.resize(cells);
  return out;
}

void surface::write_mask(ByteSink& sink, const Heights& heights) {
  const std::string header =
      "P5\n" + std::to_string(heights.cols) + " " + std::to_string(heights.row_count) + "\n255\n";
  sink.put(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
  std::vector<unsigned char> row(static_cast<std::size_t>(std::max(heights.cols, 0)));
  for (int i = heights.row_count - 1; i >= 0; --i) {
    Row(heights, i).marks(row.data(), heights.cols, 255);
    sink.put(row.data(), row.size());
  }
}
