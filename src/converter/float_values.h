// A 10 m quad's single-precision cell values of a record stored into their
// grid row, with the range of the valid ones (above -1000 and finite) kept
// on the way: a plain loop, and the same in vectors of four values (SSSE3)
// and of eight (AVX2), the widest the processor has chosen at run time.
// All give the same row and the same range, to the bit, for every input.
#ifndef KALVERON_FLOAT_VALUES_H
#define KALVERON_FLOAT_VALUES_H

#include <cstdint>
#include <vector>

namespace float_values {

// Stores `count` values, IEEE single precision most significant byte first,
// into `row`, and widens lowest..highest to the valid values among them.
void keep_plain(const std::uint8_t* values, long count, float* row, float& lowest, float& highest);

using Keep = void (*)(const std::uint8_t*, long, float*, float&, float&);

// The vector loops this processor runs, the widest first: each does the
// same as keep_plain a vector at a time, and the rest plainly.
struct Path {
  const char* name;
  Keep keep;
};
std::vector<Path> vector_paths();

// The widest of them, or the plain loop where there is none.
Keep best();

// Copies each valid value of `from` into `to` where `to` holds none yet
// (NaN), in order, and widens lowest..highest to the values copied: a
// mosaic's quads filling the whole. Plain, and the vector loops this
// processor runs (eight values at a time with AVX2, four with SSSE3), the
// widest first; the widest of them, or the plain loop, is best_fill().
void fill_plain(const float* from, long count, float* to, float& lowest, float& highest);
using Fill = void (*)(const float*, long, float*, float&, float&);
struct FillPath {
  const char* name;
  Fill fill;
};
std::vector<FillPath> fill_paths();
Fill best_fill();

}  // namespace float_values

#endif
