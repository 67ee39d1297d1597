// A 16-bit binary PGM: "P5", the width, the height and the largest grey,
// 65535, as text, then two bytes a pixel, the most significant first, the
// northern row first.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/cell_values.h"
#include "extensions/formats/height_image.h"

void height_image::write_pgm(ByteSink& sink, const HeightRows& heights) {
  const int cols = heights.cols > 0 ? heights.cols : 0;
  const int rows = heights.row_count > 0 ? heights.row_count : 0;
  const std::string header =
      "P5\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n65535\n";
  sink.put(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
  std::vector<std::uint8_t> row(2 * static_cast<std::size_t>(cols));
  HeightRowReader reader(heights);
  for (int i = rows - 1; i >= 0; --i) {
    const std::uint16_t* const heights_of = reader.row(i);
    for (int j = 0; j < cols; ++j) {
      const std::uint16_t height = heights_of[j] == kVoidHeight ? 0 : heights_of[j];
      row[2 * j] = static_cast<std::uint8_t>(height >> 8);
      row[2 * j + 1] = static_cast<std::uint8_t>(height & 0xFF);
    }
    sink.put(row.data(), row.size());
  }
}
