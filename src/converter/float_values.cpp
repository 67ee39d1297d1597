// Plain and vector storing of single-precision cell values. A vector path
// reverses the bytes of a vector of values with one shuffle, stores them,
// and keeps the lowest and highest valid value in as many lanes each (an
// invalid value stands in as infinity for the lowest and minus infinity for
// the highest, where the range starts, so that it moves neither). Lanes
// fold in another order than the plain loop's; they agree to the bit except
// where the range ends at zero, whose two signs compare equal: such a
// record's range is taken again plainly.
#include "converter/float_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "converter/cell_values.h"
#include "platform/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

void float_values::fill_plain(const float* from, long count, float* to, float& lowest,
                              float& highest) {
  float low = lowest, high = highest;
  for (long k = 0; k < count; ++k) {
    if (!is_valid_elevation(from[k]) || !std::isnan(to[k]))
      continue;
    to[k] = from[k];
    low = std::min(low, from[k]);
    high = std::max(high, from[k]);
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

// The same of eight lanes: their two halves folded into four first.
__attribute__((target("avx2"))) float lowest_lane(__m256 lanes) {
  return lowest_lane(_mm_min_ps(_mm256_castps256_ps128(lanes), _mm256_extractf128_ps(lanes, 1)));
}

__attribute__((target("avx2"))) float highest_lane(__m256 lanes) {
  return highest_lane(_mm_max_ps(_mm256_castps256_ps128(lanes), _mm256_extractf128_ps(lanes, 1)));
}

// After the whole vectors (the first `k` values): the rest kept plainly,
// then the lanes' range folded in the plain loop's way: a value replaces the
// range's end only when it lies beyond it.
void finish(const std::uint8_t* values, long k, long count, float* row, float lane_low,
            float lane_high, float& lowest, float& highest) {
  float row_low = lowest, row_high = highest;
  float_values::keep_plain(values + 4 * k, count - k, row + k, row_low, row_high);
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
  finish(values, k, count, row, lowest_lane(low), highest_lane(high), lowest, highest);
}

// Eight values at a time, each invalid one replaced by a blend.
__attribute__((target("avx2"))) void keep_avx2(const std::uint8_t* values, long count, float* row,
                                               float& lowest, float& highest) {
  const __m256i reversed = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3,
                                            2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const __m256 above = _mm256_set1_ps(static_cast<float>(kLowestValid));
  const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
  const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m256 minus_infinity = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
  __m256 low = infinity, high = minus_infinity;
  long k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m256 value = _mm256_castsi256_ps(_mm256_shuffle_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + 4 * k)), reversed));
    _mm256_storeu_ps(row + k, value);
    // Valid: above -1000 and at most the largest float (NaN is neither).
    const __m256 valid = _mm256_and_ps(_mm256_cmp_ps(value, above, _CMP_GT_OQ),
                                       _mm256_cmp_ps(value, largest, _CMP_LE_OQ));
    low = _mm256_min_ps(low, _mm256_blendv_ps(infinity, value, valid));
    high = _mm256_max_ps(high, _mm256_blendv_ps(minus_infinity, value, valid));
  }
  finish(values, k, count, row, lowest_lane(low), highest_lane(high), lowest, highest);
}

// A row with a valid zero goes the plain way: which sign of zero ends its
// range depends on the order of the values.
__attribute__((target("avx2"))) bool holds_a_valid_zero_avx2(const float* from, long count) {
  __m256 zeros = _mm256_setzero_ps();
  long k = 0;
  for (; k + 8 <= count; k += 8)
    zeros = _mm256_or_ps(zeros,
                         _mm256_cmp_ps(_mm256_loadu_ps(from + k), _mm256_setzero_ps(), _CMP_EQ_OQ));
  for (; k < count; ++k)
    if (from[k] == 0)
      return true;
  return _mm256_movemask_ps(zeros) != 0;
}

__attribute__((target("ssse3"))) bool holds_a_valid_zero(const float* from, long count) {
  __m128 zeros = _mm_setzero_ps();
  long k = 0;
  for (; k + 4 <= count; k += 4)
    zeros = _mm_or_ps(zeros, _mm_cmpeq_ps(_mm_loadu_ps(from + k), _mm_setzero_ps()));
  for (; k < count; ++k)
    if (from[k] == 0)
      return true;
  return _mm_movemask_ps(zeros) != 0;
}

__attribute__((target("ssse3"))) void fill_ssse3(const float* from, long count, float* to,
                                                 float& lowest, float& highest) {
  if (holds_a_valid_zero(from, count)) {
    float_values::fill_plain(from, count, to, lowest, highest);
    return;
  }
  const __m128 above = _mm_set1_ps(static_cast<float>(kLowestValid));
  const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  const __m128 minus_infinity = _mm_set1_ps(-std::numeric_limits<float>::infinity());
  __m128 low = infinity, high = minus_infinity;
  long k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 value = _mm_loadu_ps(from + k);
    const __m128 cell = _mm_loadu_ps(to + k);
    const __m128 valid = _mm_and_ps(_mm_cmpgt_ps(value, above), _mm_cmple_ps(value, largest));
    const __m128 taken = _mm_and_ps(valid, _mm_cmpunord_ps(cell, cell));
    _mm_storeu_ps(to + k, _mm_or_ps(_mm_and_ps(taken, value), _mm_andnot_ps(taken, cell)));
    low = _mm_min_ps(low, _mm_or_ps(_mm_and_ps(taken, value), _mm_andnot_ps(taken, infinity)));
    high =
        _mm_max_ps(high, _mm_or_ps(_mm_and_ps(taken, value), _mm_andnot_ps(taken, minus_infinity)));
  }
  float row_low = lowest, row_high = highest;
  float_values::fill_plain(from + k, count - k, to + k, row_low, row_high);
  lowest = std::min(row_low, lowest_lane(low));
  highest = std::max(row_high, highest_lane(high));
}

// Eight values at a time, the cells taken and the range's stand-ins blended.
__attribute__((target("avx2"))) void fill_avx2(const float* from, long count, float* to,
                                               float& lowest, float& highest) {
  if (holds_a_valid_zero_avx2(from, count)) {
    float_values::fill_plain(from, count, to, lowest, highest);
    return;
  }
  const __m256 above = _mm256_set1_ps(static_cast<float>(kLowestValid));
  const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
  const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m256 minus_infinity = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
  __m256 low = infinity, high = minus_infinity;
  long k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m256 value = _mm256_loadu_ps(from + k);
    const __m256 cell = _mm256_loadu_ps(to + k);
    const __m256 valid = _mm256_and_ps(_mm256_cmp_ps(value, above, _CMP_GT_OQ),
                                       _mm256_cmp_ps(value, largest, _CMP_LE_OQ));
    const __m256 taken = _mm256_and_ps(valid, _mm256_cmp_ps(cell, cell, _CMP_UNORD_Q));
    _mm256_storeu_ps(to + k, _mm256_blendv_ps(cell, value, taken));
    low = _mm256_min_ps(low, _mm256_blendv_ps(infinity, value, taken));
    high = _mm256_max_ps(high, _mm256_blendv_ps(minus_infinity, value, taken));
  }
  float row_low = lowest, row_high = highest;
  float_values::fill_plain(from + k, count - k, to + k, row_low, row_high);
  lowest = std::min(row_low, lowest_lane(low));
  highest = std::max(row_high, highest_lane(high));
}

}  // namespace

std::vector<float_values::FillPath> float_values::fill_paths() {
  std::vector<FillPath> paths;
  if (processor::has_avx2())
    paths.push_back({"AVX2", fill_avx2});
  if (processor::has_ssse3())
    paths.push_back({"SSSE3", fill_ssse3});
  return paths;
}

std::vector<float_values::Path> float_values::vector_paths() {
  std::vector<Path> paths;
  if (processor::has_avx2())
    paths.push_back({"AVX2", keep_avx2});
  if (processor::has_ssse3())
    paths.push_back({"SSSE3", keep_ssse3});
  return paths;
}

#else

std::vector<float_values::FillPath> float_values::fill_paths() {
  return {};
}

std::vector<float_values::Path> float_values::vector_paths() {
  return {};
}

#endif

float_values::Fill float_values::best_fill() {
  const std::vector<FillPath> paths = fill_paths();
  return paths.empty() ? fill_plain : paths.front().fill;
}

float_values::Keep float_values::best() {
  const std::vector<Path> paths = vector_paths();
  return paths.empty() ? keep_plain : paths.front().keep;
}
