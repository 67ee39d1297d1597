// The 16-bit cell values of a record stored into their grid row with the
// range of those that count kept on the way: a plain loop, and the same in
// vectors of eight values (SSE2) and of sixteen (AVX2), the widest the
// processor has chosen at run time. All give the same row and range for
// every input.
#ifndef KALVERON_VALUES16_H
#define KALVERON_VALUES16_H

#include <cstdint>
#include <vector>

namespace values16 {

// Stores `count` values, most significant byte first, into `row`, and
// widens lowest..highest to the values above -1000 among them.
void keep_plain(const std::uint8_t* values, int count, std::int16_t* row, std::int16_t& lowest,
                std::int16_t& highest);

using Keep = void (*)(const std::uint8_t*, int, std::int16_t*, std::int16_t&, std::int16_t&);

// The vector loops this processor runs, the widest first: each does the
// same as keep_plain a vector at a time, and the rest plainly.
struct Path {
  const char* name;
  Keep keep;
};
std::vector<Path> vector_paths();

// The widest of them, or the plain loop where there is none.
Keep best();

}  // namespace values16

#endif
