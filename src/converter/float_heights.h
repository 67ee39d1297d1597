// The heights of a 10 m quad's single-precision elevations: each valid one
// (above -1000 and finite) mapped onto 0..60000 with its full precision,
// (v - lowest) * 60000 / range in double precision, truncated toward zero;
// a void one the void height. A plain loop, and the same in AVX2 vectors of
// four doubles, chosen at run time where the processor has them: each
// operation is the plain one's, in the same order and rounding, so both give
// the same heights for every input.
#ifndef KALVERON_FLOAT_HEIGHTS_H
#define KALVERON_FLOAT_HEIGHTS_H

#include <cstddef>
#include <cstdint>

namespace float_heights {

struct Scale {
  double lowest;  // the quad's lowest elevation
  double range;   // its highest less its lowest; none above 0: every height 0
};

void map_plain(const float* elevations, std::size_t count, std::uint16_t* to, const Scale& scale);
// The same eight elevations at a time (the rest plainly); plain where there
// are no AVX2 vectors.
void map_vector(const float* elevations, std::size_t count, std::uint16_t* to, const Scale& scale);
bool has_vectors();  // whether map_vector runs its vectors on this processor

// The one of the two this processor runs best.
using Map = void (*)(const float*, std::size_t, std::uint16_t*, const Scale&);
Map best();

}  // namespace float_heights

#endif
