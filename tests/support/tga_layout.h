// Where things stand in the converter's TGA: the 18-byte header, then three
// bytes a pixel (blue, low byte as green, high byte as red), bottom row
// first. Picture rows count from the top, so row 0 is the first record of
// the cel0 module.
#ifndef KALVERON_TGA_LAYOUT_H
#define KALVERON_TGA_LAYOUT_H

#include <cstddef>
#include <string>

namespace tga_layout {

constexpr std::size_t kHeaderBytes = 18;

// The size of the file for a grid of rows x cols.
inline std::size_t file_size(int rows, int cols) {
  return kHeaderBytes + 3 * static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

// The offset of the pixel at picture row y (0 at the top) and column x.
inline std::size_t pixel_offset(int rows, int cols, int y, int x) {
  return kHeaderBytes + 3 * (static_cast<std::size_t>(rows - 1 - y) * cols + x);
}

// The three bytes of that pixel.
inline std::string pixel(const std::string& tga, int rows, int cols, int y, int x) {
  return tga.substr(pixel_offset(rows, cols, y, x), 3);
}

// The height a pixel holds: red * 256 + green.
inline int height(const std::string& pixel) {
  return static_cast<unsigned char>(pixel[1]) | static_cast<unsigned char>(pixel[2]) << 8;
}

inline bool is_void(const std::string& pixel) {
  return pixel == std::string(3, '\0');
}

// A TGA of rows x cols in the converter's form, every pixel at `height`: an
// image an earlier run could have left.
inline std::string image(int rows, int cols, int height = 0x1234) {
  std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int size : {cols, rows})
    tga += {static_cast<char>(size & 0xFF), static_cast<char>(size >> 8 & 0xFF)};
  tga += {24, 0};
  const char pixel[] = {static_cast<char>(0xFF), static_cast<char>(height & 0xFF),
                        static_cast<char>(height >> 8 & 0xFF)};
  for (long k = 0; k < static_cast<long>(rows) * cols; ++k)
    tga.append(pixel, 3);
  return tga;
}

}  // namespace tga_layout

#endif
