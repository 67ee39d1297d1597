// Plain and vector storing of single-precision cell values. The vector path
// reverses the bytes of four values with one shuffle, stores them, and keeps
// the lowest and highest valid value in four lanes each (an invalid value
// stands in as infinity for the lowest and minus infinity for the highest,
// where the range starts, so that it moves neither). Lanes fold in another order than the
// plain loop's; they agree to the bit except where the range ends at zero,
// whose two signs compare equal: such a record's range is taken again
// plainly.
#include "float_values.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "cell_values.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define KALVERON_SSSE3 1
#endif

void float_values::keep_plain(const std::uint8_t* values, long count, float* row, float& lowest,
                              float& highest) {
  float low = lowest, high = highest;
  for (long k = 0; k < count; ++k, values += 4) {
    const std::uint32_t bits = std::uint32_t{values[0]} << 24 | std::uint32_t{values[1]} << 16 |
                               std::uint32_t{values[2]} << 8 | values[3];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    row[k] = value;
    if (is_valid_elevation(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  lowest = low;
  highest = high;
}

#ifdef KALVERON_SSSE3

namespace {

// The range of a record: the plain loop's, without storing.
void range_plain(const float* row, long count, float& lowest, float& highest) {
  for (long k = 0; k < count; ++k) {
    if (is_valid_elevation(row[k])) {
      lowest = std::min(lowest, row[k]);
      highest = std::max(highest, row[k]);
    }
  }
}

__attribute__((target("ssse3"))) float lowest_lane(__m128 lanes) {
  float four[4];
  _mm_storeu_ps(four, lanes);
  return std::min(std::min(four[0], four[1]), std::min(four[2], four[3]));
}

__attribute__((target("ssse3"))) float highest_lane(__m128 lanes) {
  float four[4];
  _mm_storeu_ps(four, lanes);
  return std::max(std::max(four[0], four[1]), std::max(four[2], four[3]));
}

__attribute__((target("ssse3"))) void keep_ssse3(const std::uint8_t* values, long count, float* row,
                                                 float& lowest, float& highest) {
  const __m128i reversed = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const __m128 above = _mm_set1_ps(static_cast<float>(kLowestValid));
  const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  const __m128 minus_infinity = _mm_set1_ps(-std::numeric_limits<float>::infinity());
  __m128 low = infinity, high = minus_infinity;
  long k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 value = _mm_castsi128_ps(_mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 4 * k)), reversed));
    _mm_storeu_ps(row + k, value);
    const __m128 valid = _mm_and_ps(_mm_cmpgt_ps(value, above), _mm_cmple_ps(value, largest));
    low = _mm_min_ps(low, _mm_or_ps(_mm_and_ps(valid, value), _mm_andnot_ps(valid, infinity)));
    high =
        _mm_max_ps(high, _mm_or_ps(_mm_and_ps(valid, value), _mm_andnot_ps(valid, minus_infinity)));
  }
  float row_low = lowest, row_high = highest;
  float_values::keep_plain(values + 4 * k, count - k, row + k, row_low, row_high);
  const float lane_low = lowest_lane(low), lane_high = highest_lane(high);
  // Folded in the plain loop's way: a value replaces the range's end only
  // when it lies beyond it.
  row_low = std::min(row_low, lane_low);
  row_high = std::max(row_high, lane_high);
  if (row_low == 0 || row_high == 0) {
    // A zero at an end: which of its signs the plain loop keeps depends on
    // the order of the values.
    row_low = lowest, row_high = highest;
    range_plain(row, count, row_low, row_high);
  }
  lowest = row_low;
  highest = row_high;
}

}  // namespace

void float_values::keep_vector(const std::uint8_t* values, long count, float* row, float& lowest,
                               float& highest) {
  if (__builtin_cpu_supports("ssse3"))
    keep_ssse3(values, count, row, lowest, highest);
  else
    keep_plain(values, count, row, lowest, highest);
}

float_values::Keep float_values::best() {
  return __builtin_cpu_supports("ssse3") ? keep_ssse3 : keep_plain;
}

#else

void float_values::keep_vector(const std::uint8_t* values, long count, float* row, float& lowest,
                               float& highest) {
  keep_plain(values, count, row, lowest, highest);
}

float_values::Keep float_values::best() {
  return keep_plain;
}

#endif
