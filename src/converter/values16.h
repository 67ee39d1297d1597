// The 16-bit cell values of a record stored into their grid row with the
// range of those that count kept on the way: a plain loop, and the same in
// SSE2 vectors of eight values, chosen at run time where the processor has
// them. Both give the same row and range for every input.
#ifndef KALVERON_VALUES16_H
#define KALVERON_VALUES16_H

#include <cstdint>

namespace values16 {

// Stores `count` values, most significant byte first, into `row`, and
// widens lowest..highest to the values above -1000 among them.
void keep_plain(const std::uint8_t* values, int count, std::int16_t* row, std::int16_t& lowest,
                std::int16_t& highest);
// The same eight values at a time (the rest plainly); plain where there
// are no SSE2 vectors.
void keep_vector(const std::uint8_t* values, int count, std::int16_t* row, std::int16_t& lowest,
                 std::int16_t& highest);

// The one of the two this processor runs best.
using Keep = void (*)(const std::uint8_t*, int, std::int16_t*, std::int16_t&, std::int16_t&);
Keep best();

}  // namespace values16

#endif
