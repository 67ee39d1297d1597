// The converter's counts, positions and elevations are 16-bit integers that
// keep the low 16 bits of whatever is stored into them, and a few cell values
// have a meaning of their own.
#ifndef KALVERON_CELL_VALUES_H
#define KALVERON_CELL_VALUES_H

#include <cstdint>

// The low 16 bits of v as a two's-complement number.
inline std::int16_t low16(std::int64_t v) {
  std::uint16_t bits = static_cast<std::uint16_t>(v);
  return bits < 0x8000 ? static_cast<std::int16_t>(bits)
                       : static_cast<std::int16_t>(bits - 0x10000);
}

// Raw elevations above this take part in the range; those below it are void.
constexpr int kLowestValid = -1000;

// The raw value of a cell that no complete record has written: void.
constexpr std::int16_t kUnreadElevation = -32767;

// The height of a void cell, written as a black pixel.
constexpr std::uint16_t kVoidHeight = 65535;

#endif
