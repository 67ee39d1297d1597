// Headerless heights: two bytes a cell, the least significant first, the
// northern row first, row after row; the size is the grid's, as the reports
// give it.
#include <cstdint>
#include <vector>

#include "converter/cell_values.h"
#include "extensions/formats/height_image.h"

void height_image::write_raw(ByteSink& sink, const HeightRows& heights) {
  const int cols = heights.cols > 0 ? heights.cols : 0;
  std::vector<std::uint8_t> row(2 * static_cast<std::size_t>(cols));
  HeightRowReader reader(heights);
  for (int i = heights.row_count - 1; i >= 0; --i) {
    const std::uint16_t* const heights_of = reader.row(i);
    for (int j = 0; j < cols; ++j) {
      const std::uint16_t height = heights_of[j] == kVoidHeight ? 0 : heights_of[j];
      row[2 * j] = static_cast<std::uint8_t>(height & 0xFF);
      row[2 * j + 1] = static_cast<std::uint8_t>(height >> 8);
    }
    sink.put(row.data(), row.size());
  }
}
