// Plain and vector storing of 16-bit cell values. The vector path swaps the
// two bytes of eight values at once, stores them, and keeps the range in
// two registers of eight lanes: a value below -1000 stands in as the
// largest value for the lowest and the smallest for the highest, so that
// it moves neither; the lanes are folded into one at the end.
#include "values16.h"

#include <algorithm>
#include <cstring>

#include "cell_values.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define KALVERON_SSE2 1
#endif

void values16::keep_plain(const std::uint8_t* values, int count, std::int16_t* row,
                          std::int16_t& lowest, std::int16_t& highest) {
  std::int16_t low = lowest, high = highest;
  for (int k = 0; k < count; ++k, values += 2) {
    const auto value =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(values[0] << 8 | values[1]));
    row[k] = value;
    const bool counted = value > kLowestValid;
    low = std::min<std::int16_t>(low, counted ? value : INT16_MAX);
    high = std::max<std::int16_t>(high, counted ? value : INT16_MIN);
  }
  lowest = low;
  highest = high;
}

#ifdef KALVERON_SSE2

namespace {

__attribute__((target("sse2"))) void keep_sse2(const std::uint8_t* values, int count,
                                               std::int16_t* row, std::int16_t& lowest,
                                               std::int16_t& highest) {
  const __m128i floor = _mm_set1_epi16(kLowestValid);
  const __m128i largest = _mm_set1_epi16(INT16_MAX);
  const __m128i smallest = _mm_set1_epi16(INT16_MIN);
  __m128i low = _mm_set1_epi16(lowest), high = _mm_set1_epi16(highest);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 2 * k));
    const __m128i value = _mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), value);
    const __m128i counted = _mm_cmpgt_epi16(value, floor);
    low = _mm_min_epi16(
        low, _mm_or_si128(_mm_and_si128(counted, value), _mm_andnot_si128(counted, largest)));
    high = _mm_max_epi16(
        high, _mm_or_si128(_mm_and_si128(counted, value), _mm_andnot_si128(counted, smallest)));
  }
  std::int16_t lows[8], highs[8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lows), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(highs), high);
  std::int16_t folded_low = *std::min_element(lows, lows + 8);
  std::int16_t folded_high = *std::max_element(highs, highs + 8);
  values16::keep_plain(values + 2 * k, count - k, row + k, folded_low, folded_high);
  lowest = folded_low;
  highest = folded_high;
}

}  // namespace

void values16::keep_vector(const std::uint8_t* values, int count, std::int16_t* row,
                           std::int16_t& lowest, std::int16_t& highest) {
  keep_sse2(values, count, row, lowest, highest);
}

values16::Keep values16::best() {
  return __builtin_cpu_supports("sse2") ? keep_sse2 : keep_plain;
}

#else

void values16::keep_vector(const std::uint8_t* values, int count, std::int16_t* row,
                           std::int16_t& lowest, std::int16_t& highest) {
  keep_plain(values, count, row, lowest, highest);
}

values16::Keep values16::best() {
  return keep_plain;
}

#endif
