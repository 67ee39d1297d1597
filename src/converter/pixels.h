// Heights packed into the TGA's pixels: blue 255, the low byte as green,
// the high byte as red, black for a void cell. A plain loop, and the same
// eight pixels at a time with SSSE3 byte shuffles or sixteen with AVX2, the
// widest the processor has chosen at run time. All give the same bytes for
// every row.
#ifndef KALVERON_PIXELS_H
#define KALVERON_PIXELS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixels {

// Packs `width` heights into 3 * width bytes at `pixel`; gives the end.
std::uint8_t* pack_plain(const std::uint16_t* row, std::size_t width, std::uint8_t* pixel);

using Pack = std::uint8_t* (*)(const std::uint16_t*, std::size_t, std::uint8_t*);

// The vector loops this processor runs, the widest first: each packs as
// pack_plain does a vector at a time, and the rest plainly.
struct Path {
  const char* name;
  Pack pack;
};
std::vector<Path> vector_paths();

// The widest of them, or the plain loop where there is none.
Pack best();

}  // namespace pixels

#endif
