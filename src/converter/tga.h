// The height field as an uncompressed 24-bit TGA image, over a byte sink:
// an 18-byte header, then three bytes a pixel in TGA's blue, green, red
// order, nothing after. POV-Ray reads a 16-bit height from such a file as
// red * 256 + green, so the high byte goes to red and the low byte to green;
// blue is 255. A void cell is a black pixel. The origin is the lower left
// corner: the first row written is the bottom row of the picture.
#ifndef KALVERON_TGA_H
#define KALVERON_TGA_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "converter/byte_sink.h"
#include "converter/height_rows.h"

namespace tga {

constexpr int kHeaderBytes = 18;
// The pixels go to the sink in blocks of this many bytes (write_pixels).
constexpr std::size_t kBlockBytes = std::size_t{1} << 17;

// The header of an image of `rows` x `cols` pixels: uncompressed
// true-colour, 24 bits a pixel, origin at the lower left; the sizes low byte
// first, as their low 16 bits.
std::array<std::uint8_t, kHeaderBytes> header(int rows, int cols);

// The pixels of the rows, in blocks of kBlockBytes that end where the
// file's blocks of that size end (the pixels follow the header), so that a
// file takes whole pages of them.
void write_pixels(ByteSink& sink, const HeightRows& heights);

// The header and the pixels: the whole image.
void write(ByteSink& sink, const HeightRows& heights);

}  // namespace tga

#endif
