// The cell values with a meaning of their own: the lowest elevation that
// counts, the raw value of a cell no record wrote, the height of a void cell.
#ifndef KALVERON_CELL_VALUES_H
#define KALVERON_CELL_VALUES_H

#include <cstdint>
#include <limits>

// Raw elevations above this take part in the range; those below it are void.
constexpr int kLowestValid = -1000;

// A 10 m quad's single-precision elevation takes part in the range, and is
// a height, when it is above -1000 and finite (NaN fails the first test).
inline bool is_valid_elevation(float value) {
  return value > kLowestValid && value <= std::numeric_limits<float>::max();
}

// The raw value of a cell that no complete record has written: void.
constexpr std::int16_t kUnreadElevation = -32767;

// The height of a void cell, written as a black pixel.
constexpr std::uint16_t kVoidHeight = 65535;

#endif
