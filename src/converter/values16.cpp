// Plain and vector storing of 16-bit cell values. A vector path swaps the
// two bytes of a vector of values at once, stores them, and keeps the range
// in two registers of as many lanes: a value below -1000 stands in as the
// largest value for the lowest and the smallest for the highest, so that it
// moves neither; the lanes are folded into one at the end.
#include "converter/values16.h"

#include <algorithm>
#include <cstring>

#include "converter/cell_values.h"
#include "platform/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KALVERON_X86 1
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

#ifdef KALVERON_X86

namespace {

// The lanes of the two range registers folded into lowest..highest, after
// which the values past the last whole vector are kept plainly.
void fold_and_finish(const std::int16_t* lows, const std::int16_t* highs, int lanes,
                     const std::uint8_t* values, int count, std::int16_t* row, std::int16_t& lowest,
                     std::int16_t& highest) {
  std::int16_t folded_low = *std::min_element(lows, lows + lanes);
  std::int16_t folded_high = *std::max_element(highs, highs + lanes);
  values16::keep_plain(values, count, row, folded_low, folded_high);
  lowest = folded_low;
  highest = folded_high;
}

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
  fold_and_finish(lows, highs, 8, values + 2 * k, count - k, row + k, lowest, highest);
}

// Sixteen values at a time; the two bytes of each swapped by one shuffle.
__attribute__((target("avx2"))) void keep_avx2(const std::uint8_t* values, int count,
                                               std::int16_t* row, std::int16_t& lowest,
                                               std::int16_t& highest) {
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0,
                                        3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i floor = _mm256_set1_epi16(kLowestValid);
  const __m256i largest = _mm256_set1_epi16(INT16_MAX);
  const __m256i smallest = _mm256_set1_epi16(INT16_MIN);
  __m256i low = _mm256_set1_epi16(lowest), high = _mm256_set1_epi16(highest);
  int k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + 2 * k));
    const __m256i value = _mm256_shuffle_epi8(bytes, swap);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), value);
    const __m256i counted = _mm256_cmpgt_epi16(value, floor);
    low = _mm256_min_epi16(low, _mm256_blendv_epi8(largest, value, counted));
    high = _mm256_max_epi16(high, _mm256_blendv_epi8(smallest, value, counted));
  }
  std::int16_t lows[16], highs[16];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lows), low);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(highs), high);
  fold_and_finish(lows, highs, 16, values + 2 * k, count - k, row + k, lowest, highest);
}

}  // namespace

std::vector<values16::Path> values16::vector_paths() {
  std::vector<Path> paths;
  if (processor::has_avx2())
    paths.push_back({"AVX2", keep_avx2});
  if (processor::has_sse2())
    paths.push_back({"SSE2", keep_sse2});
  return paths;
}

#else

std::vector<values16::Path> values16::vector_paths() {
  return {};
}

#endif

values16::Keep values16::best() {
  const std::vector<Path> paths = vector_paths();
  return paths.empty() ? keep_plain : paths.front().keep;
}
