// Heights packed into the TGA's pixels: blue 255, the low byte as green,
// the high byte as red, black for a void cell. A plain loop, and the same
// sixteen pixels at a time with SSSE3 byte shuffles, chosen at run time
// where the processor has them. Both give the same bytes for every row.
#ifndef KALVERON_PIXELS_H
#define KALVERON_PIXELS_H

#include <cstddef>
#include <cstdint>

namespace pixels {

// Packs `width` heights into 3 * width bytes at `pixel`; gives the end.
std::uint8_t* pack_plain(const std::uint16_t* row, std::size_t width, std::uint8_t* pixel);
// The same sixteen at a time (the rest plainly); plain without SSSE3.
std::uint8_t* pack_vector(const std::uint16_t* row, std::size_t width, std::uint8_t* pixel);

using Pack = std::uint8_t* (*)(const std::uint16_t*, std::size_t, std::uint8_t*);
Pack best();

}  // namespace pixels

#endif
