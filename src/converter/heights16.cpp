// Plain and vector look-up of the heights of 16-bit values. The vector path
// widens eight values to 32 bits, takes their places in the table, gathers
// the heights of those inside it (void lanes get the void height without a
// load), and narrows them to 16 bits. Eight values among which one is
// valid but outside the table go the plain way.
#include "heights16.h"

#include <cmath>

#include "cell_values.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KALVERON_AVX2 1
#endif

namespace {

// `sum` truncated toward zero, for |sum| below 2^63. Rounding to the nearest
// integer is one x87 instruction, while a truncating conversion switches the
// rounding mode twice; the nearest integer is then moved one step toward
// zero where it lies beyond `sum`. Both comparisons are exact: a 64-bit
// integer is a long double without rounding.
std::int64_t truncated(long double sum) {
  std::int64_t whole = std::llrint(sum);
  if (sum >= 0 && static_cast<long double>(whole) > sum)
    --whole;
  else if (sum < 0 && static_cast<long double>(whole) < sum)
    ++whole;
  return whole;
}

}  // namespace

std::uint16_t heights16::height_of(int raw, float slope, float intercept) {
  if (raw < kLowestValid)
    return kVoidHeight;
  const long double sum =
      static_cast<long double>(raw) * slope + static_cast<long double>(intercept);
  // With |slope| <= 60000 and |intercept| below 2^32 the sum is far inside
  // the 64-bit range; the test only keeps odd arguments defined.
  if (!(std::fabs(sum) < 9.0e18L))
    return 0;
  return static_cast<std::uint16_t>(truncated(sum));
}

heights16::Table::Table(int lowest_value, int highest_value, float slope_, float intercept_)
    : lowest(lowest_value),
      span(highest_value >= lowest_value ? static_cast<unsigned>(highest_value - lowest_value) + 1
                                         : 0),
      slope(slope_), intercept(intercept_), heights(span) {
  for (unsigned k = 0; k < span; ++k)
    heights[k] = height_of(lowest + static_cast<int>(k), slope, intercept);
}

std::uint16_t heights16::Table::of(int raw) const {
  const unsigned k = static_cast<unsigned>(raw - lowest);
  return k < span ? static_cast<std::uint16_t>(heights[k]) : height_of(raw, slope, intercept);
}

void heights16::map_plain(const std::int16_t* raw, std::size_t count, std::uint16_t* to,
                          const Table& table) {
  for (std::size_t j = 0; j < count; ++j)
    to[j] = table.of(raw[j]);
}

#ifdef KALVERON_AVX2

namespace {

__attribute__((target("avx2"))) void map_avx2(const std::int16_t* raw, std::size_t count,
                                              std::uint16_t* to, const heights16::Table& table) {
  if (table.span == 0) {
    heights16::map_plain(raw, count, to, table);  // no valid value: nothing to gather from
    return;
  }
  const __m256i lowest = _mm256_set1_epi32(table.lowest);
  const __m256i span = _mm256_set1_epi32(static_cast<int>(table.span));
  const __m256i below_zero = _mm256_set1_epi32(-1);
  const __m256i lowest_valid = _mm256_set1_epi32(kLowestValid);
  const __m256i void_height = _mm256_set1_epi32(kVoidHeight);
  const int* const heights = reinterpret_cast<const int*>(table.heights.data());
  std::size_t j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m256i values =
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + j)));
    const __m256i place = _mm256_sub_epi32(values, lowest);
    const __m256i inside =
        _mm256_and_si256(_mm256_cmpgt_epi32(place, below_zero), _mm256_cmpgt_epi32(span, place));
    const __m256i is_void = _mm256_cmpgt_epi32(lowest_valid, values);
    if (_mm256_movemask_epi8(_mm256_or_si256(inside, is_void)) != -1) {
      heights16::map_plain(raw + j, 8, to + j, table);  // a valid value outside the table
      continue;
    }
    const __m256i found = _mm256_mask_i32gather_epi32(void_height, heights, place, inside, 4);
    const __m128i narrowed =
        _mm_packus_epi32(_mm256_castsi256_si128(found), _mm256_extracti128_si256(found, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), narrowed);
  }
  heights16::map_plain(raw + j, count - j, to + j, table);
}

}  // namespace

bool heights16::has_vectors() {
  return __builtin_cpu_supports("avx2");
}

void heights16::map_vector(const std::int16_t* raw, std::size_t count, std::uint16_t* to,
                           const Table& table) {
  if (has_vectors())
    map_avx2(raw, count, to, table);
  else
    map_plain(raw, count, to, table);
}

heights16::Map heights16::best() {
  return has_vectors() ? map_avx2 : map_plain;
}

#else

bool heights16::has_vectors() {
  return false;
}

void heights16::map_vector(const std::int16_t* raw, std::size_t count, std::uint16_t* to,
                           const Table& table) {
  map_plain(raw, count, to, table);
}

heights16::Map heights16::best() {
  return map_plain;
}

#endif
