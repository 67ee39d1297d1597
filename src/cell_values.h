// The cell values with a meaning of their own: the lowest elevation that
// counts, the raw value of a cell no record wrote, the height of a void cell.
#ifndef KALVERON_CELL_VALUES_H
#define KALVERON_CELL_VALUES_H

#include <cstdint>

// Raw elevations above this take part in the range; those below it are void.
constexpr int kLowestValid = -1000;

// The raw value of a cell that no complete record has written: void.
constexpr std::int16_t kUnreadElevation = -32767;

// The height of a void cell, written as a black pixel.
constexpr std::uint16_t kVoidHeight = 65535;

#endif
