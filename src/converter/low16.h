// The converter's counts, positions and elevations are 16-bit integers that
// keep the low 16 bits of whatever is stored into them.
#ifndef KALVERON_LOW16_H
#define KALVERON_LOW16_H

#include <cstdint>

// The low 16 bits of v as a two's-complement number.
inline std::int16_t low16(std::int64_t v) {
  std::uint16_t bits = static_cast<std::uint16_t>(v);
  return bits < 0x8000 ? static_cast<std::int16_t>(bits)
                       : static_cast<std::int16_t>(bits - 0x10000);
}

#endif
