// Plain and vector heights of 16-bit values.
//
// The sums: a value times a single-precision slope is exact in a double (16
// bits by 24), and the sum with the intercept is exact too wherever it has
// fewer than 53 significant bits, as the sums of a quad's own scaling have
// (heights of 0 to 60000 to a 24th binary place). Exact, the double sum
// truncated is the extended one truncated; the table says whether it is for
// each of its values, as the vectors themselves compute them. Sixteen
// values at a time: void lanes take the void height, and sixteen among
// which one is valid but outside the table go the plain way.
//
// The gathers: eight values widened to 32 bits take their places in the
// table, the heights of those inside it are gathered (void lanes get the
// void height without a load) and narrowed to 16 bits; eight among which
// one is valid but outside the table go the plain way.
#include "converter/heights16.h"

#include <algorithm>
#include <cmath>

#include "converter/cell_values.h"
#include "platform/processor.h"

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

bool sums_give_the_table(const heights16::Table& table);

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
  summed = sums_give_the_table(*this);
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

// Four heights: the values times the slope plus the intercept, truncated.
__attribute__((target("avx2"))) __m128i four_sums(__m128i values, __m256d slope,
                                                  __m256d intercept) {
  const __m256d products = _mm256_mul_pd(_mm256_cvtepi32_pd(values), slope);
  return _mm256_cvttpd_epi32(_mm256_add_pd(products, intercept));
}

// The heights of sixteen values by their sums, narrowed to 16 bits with
// saturation; void lanes (below -1000) are the void height, all ones.
__attribute__((target("avx2"))) __m256i sixteen_sums(__m256i values, __m256d slope,
                                                     __m256d intercept) {
  const __m256i low = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(values));
  const __m256i high = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(values, 1));
  const __m256i first =
      _mm256_set_m128i(four_sums(_mm256_extracti128_si256(low, 1), slope, intercept),
                       four_sums(_mm256_castsi256_si128(low), slope, intercept));
  const __m256i second =
      _mm256_set_m128i(four_sums(_mm256_extracti128_si256(high, 1), slope, intercept),
                       four_sums(_mm256_castsi256_si128(high), slope, intercept));
  // The pack interleaves the halves (0-3, 8-11 | 4-7, 12-15); the
  // permutation puts them back in order.
  const __m256i heights = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
  const __m256i is_void = _mm256_cmpgt_epi16(_mm256_set1_epi16(kLowestValid), values);
  return _mm256_or_si256(heights, is_void);
}

__attribute__((target("avx2"))) bool sums_give_the_table_avx2(const heights16::Table& table) {
  // Values the sixteen 16-bit lanes hold: the table's lie within 16 bits.
  if (table.span == 0 || table.lowest < INT16_MIN || table.lowest > INT16_MAX ||
      table.span - 1 > static_cast<unsigned>(INT16_MAX - table.lowest))
    return false;
  const __m256d slope = _mm256_set1_pd(table.slope);
  const __m256d intercept = _mm256_set1_pd(table.intercept);
  alignas(32) std::int16_t values[16];
  alignas(32) std::uint16_t heights[16];
  for (unsigned k = 0; k < table.span; k += 16) {
    for (unsigned lane = 0; lane < 16; ++lane)  // the last value again beyond the end
      values[lane] = static_cast<std::int16_t>(
          table.lowest + static_cast<int>(std::min(k + lane, table.span - 1)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(heights),
                       sixteen_sums(_mm256_load_si256(reinterpret_cast<const __m256i*>(values)),
                                    slope, intercept));
    for (unsigned lane = 0; lane < 16 && k + lane < table.span; ++lane)
      if (heights[lane] != table.heights[k + lane])
        return false;
  }
  return true;
}

bool sums_give_the_table(const heights16::Table& table) {
  return processor::has_avx2() && sums_give_the_table_avx2(table);
}

__attribute__((target("avx2"))) void map_gathers_avx2(const std::int16_t* raw, std::size_t count,
                                                      std::uint16_t* to,
                                                      const heights16::Table& table) {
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

__attribute__((target("avx2"))) void map_sums_avx2(const std::int16_t* raw, std::size_t count,
                                                   std::uint16_t* to,
                                                   const heights16::Table& table) {
  if (!table.summed) {
    map_gathers_avx2(raw, count, to, table);
    return;
  }
  const __m256i lowest = _mm256_set1_epi16(static_cast<std::int16_t>(table.lowest));
  const __m256i highest =
      _mm256_set1_epi16(static_cast<std::int16_t>(table.lowest + static_cast<int>(table.span) - 1));
  const __m256i lowest_valid = _mm256_set1_epi16(kLowestValid);
  const __m256d slope = _mm256_set1_pd(table.slope);
  const __m256d intercept = _mm256_set1_pd(table.intercept);
  std::size_t j = 0;
  for (; j + 16 <= count; j += 16) {
    const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw + j));
    const __m256i outside =
        _mm256_or_si256(_mm256_cmpgt_epi16(lowest, values), _mm256_cmpgt_epi16(values, highest));
    const __m256i is_void = _mm256_cmpgt_epi16(lowest_valid, values);
    if (_mm256_movemask_epi8(_mm256_andnot_si256(is_void, outside)) != 0) {
      heights16::map_plain(raw + j, 16, to + j, table);  // a valid value outside the table
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + j), sixteen_sums(values, slope, intercept));
  }
  heights16::map_plain(raw + j, count - j, to + j, table);
}

}  // namespace

std::vector<heights16::Path> heights16::vector_paths() {
  std::vector<Path> paths;
  if (processor::has_avx2()) {
    paths.push_back({"AVX2 sums", map_sums_avx2});
    paths.push_back({"AVX2 gathers", map_gathers_avx2});
  }
  return paths;
}

#else

namespace {

bool sums_give_the_table(const heights16::Table&) {
  return false;
}

}  // namespace

std::vector<heights16::Path> heights16::vector_paths() {
  return {};
}

#endif

heights16::Map heights16::best() {
  const std::vector<Path> paths = vector_paths();
  return paths.empty() ? map_plain : paths.front().map;
}
