// Plain and vector heights of single-precision elevations. The vector path
// widens eight elevations to two vectors of four doubles, subtracts,
// multiplies, divides and clamps them as the plain loop does each one,
// truncates them to 32-bit integers and narrows those to 16 bits; the lanes
// whose elevation is not valid take the void height.
#include "converter/float_heights.h"

#include <algorithm>
#include <limits>

#include "converter/cell_values.h"
#include "platform/processor.h"

// x86-64 only: on 32-bit x86 the plain loop's doubles may be the x87's
// extended ones, which the vectors' are not.
#if defined(__x86_64__)
#include <immintrin.h>
#define KALVERON_AVX2 1
#endif

namespace {
constexpr double kFullScale = 60000.0;
}  // namespace

void float_heights::map_plain(const float* elevations, std::size_t count, std::uint16_t* to,
                              const Scale& scale) {
  for (std::size_t j = 0; j < count; ++j) {
    const float v = elevations[j];
    const double height = scale.range > 0 ? (v - scale.lowest) * kFullScale / scale.range : 0.0;
    to[j] = is_valid_elevation(v) ? static_cast<std::uint16_t>(std::clamp(height, 0.0, kFullScale))
                                  : kVoidHeight;
  }
}

#ifdef KALVERON_AVX2

namespace {

// The heights of four elevations as four 32-bit integers.
__attribute__((target("avx2"))) __m128i four_heights(__m128 v, __m256d lowest, __m256d range) {
  const __m256d height = _mm256_div_pd(
      _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(v), lowest), _mm256_set1_pd(kFullScale)), range);
  // Clamped as std::clamp clamps a number (a valid elevation gives one).
  const __m256d clamped =
      _mm256_min_pd(_mm256_max_pd(height, _mm256_setzero_pd()), _mm256_set1_pd(kFullScale));
  return _mm256_cvttpd_epi32(clamped);
}

__attribute__((target("avx2"))) void map_avx2(const float* elevations, std::size_t count,
                                              std::uint16_t* to,
                                              const float_heights::Scale& scale) {
  if (!(scale.range > 0)) {
    float_heights::map_plain(elevations, count, to, scale);  // a flat quad
    return;
  }
  const __m256d lowest = _mm256_set1_pd(scale.lowest);
  const __m256d range = _mm256_set1_pd(scale.range);
  const __m256 above = _mm256_set1_ps(static_cast<float>(kLowestValid));
  const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
  const __m128i void_height = _mm_set1_epi16(static_cast<short>(kVoidHeight));
  std::size_t j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m256 v = _mm256_loadu_ps(elevations + j);
    // Valid: above -1000 and at most the largest float (NaN is neither).
    const __m256 valid =
        _mm256_and_ps(_mm256_cmp_ps(v, above, _CMP_GT_OQ), _mm256_cmp_ps(v, largest, _CMP_LE_OQ));
    const __m128i heights =
        _mm_packus_epi32(four_heights(_mm256_castps256_ps128(v), lowest, range),
                         four_heights(_mm256_extractf128_ps(v, 1), lowest, range));
    const __m256i valid_lanes = _mm256_castps_si256(valid);
    const __m128i valid16 = _mm_packs_epi32(_mm256_castsi256_si128(valid_lanes),
                                            _mm256_extracti128_si256(valid_lanes, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j),
                     _mm_blendv_epi8(void_height, heights, valid16));
  }
  float_heights::map_plain(elevations + j, count - j, to + j, scale);
}

}  // namespace

bool float_heights::has_vectors() {
  return processor::has_avx2();
}

void float_heights::map_vector(const float* elevations, std::size_t count, std::uint16_t* to,
                               const Scale& scale) {
  if (has_vectors())
    map_avx2(elevations, count, to, scale);
  else
    map_plain(elevations, count, to, scale);
}

float_heights::Map float_heights::best() {
  return has_vectors() ? map_avx2 : map_plain;
}

#else

bool float_heights::has_vectors() {
  return false;
}

void float_heights::map_vector(const float* elevations, std::size_t count, std::uint16_t* to,
                               const Scale& scale) {
  map_plain(elevations, count, to, scale);
}

float_heights::Map float_heights::best() {
  return map_plain;
}

#endif
