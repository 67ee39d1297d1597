// Plain and vector packing of heights into pixels. Eight heights are
// sixteen bytes, low byte first; their pixels are twenty-four bytes, blue,
// green (low), red (high). One shuffle puts each height's two bytes where
// its pixel's green and red go (blue left zero, then set to 255), another
// spreads each height's void mask over its pixel's three bytes, which it
// clears.
#include "pixels.h"

#include "cell_values.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define KALVERON_SSSE3 1
#endif

namespace {

constexpr std::uint8_t kBlue = 255;

}  // namespace

std::uint8_t* pixels::pack_plain(const std::uint16_t* row, std::size_t width, std::uint8_t* pixel) {
  for (std::size_t j = 0; j < width; ++j, pixel += 3) {
    const std::uint16_t v = row[j];
    const bool is_void = v == kVoidHeight;
    pixel[0] = is_void ? 0 : kBlue;
    pixel[1] = is_void ? 0 : static_cast<std::uint8_t>(v & 0xFF);
    pixel[2] = is_void ? 0 : static_cast<std::uint8_t>((v & 0xFF00) >> 8);
  }
  return pixel;
}

#ifdef KALVERON_SSSE3

namespace {

// The 24 bytes of eight pixels as two shuffles of the eight heights: the
// first 16 bytes and the last 8 (the rest of the second vector unused).
// -1 (0x80) gives a zero byte.
__attribute__((target("ssse3"))) std::uint8_t* pack_ssse3(const std::uint16_t* row,
                                                          std::size_t width, std::uint8_t* pixel) {
  // Pixel k is bytes 3k..3k+2: blue, low byte (2k), high byte (2k + 1).
  const __m128i data_first = _mm_setr_epi8(-1, 0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1);
  const __m128i data_last =
      _mm_setr_epi8(10, 11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i mask_first = _mm_setr_epi8(0, 0, 0, 2, 2, 2, 4, 4, 4, 6, 6, 6, 8, 8, 8, 10);
  const __m128i mask_last =
      _mm_setr_epi8(10, 10, 12, 12, 12, 14, 14, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i blue_first = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
  const __m128i blue_last = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i void_height = _mm_set1_epi16(static_cast<short>(kVoidHeight));
  std::size_t j = 0;
  for (; j + 8 <= width; j += 8, pixel += 24) {
    const __m128i heights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
    const __m128i is_void = _mm_cmpeq_epi16(heights, void_height);
    const __m128i first =
        _mm_andnot_si128(_mm_shuffle_epi8(is_void, mask_first),
                         _mm_or_si128(_mm_shuffle_epi8(heights, data_first), blue_first));
    const __m128i last =
        _mm_andnot_si128(_mm_shuffle_epi8(is_void, mask_last),
                         _mm_or_si128(_mm_shuffle_epi8(heights, data_last), blue_last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel + 16), last);
  }
  return pixels::pack_plain(row + j, width - j, pixel);
}

}  // namespace

std::uint8_t* pixels::pack_vector(const std::uint16_t* row, std::size_t width,
                                  std::uint8_t* pixel) {
  return __builtin_cpu_supports("ssse3") ? pack_ssse3(row, width, pixel)
                                         : pack_plain(row, width, pixel);
}

pixels::Pack pixels::best() {
  return __builtin_cpu_supports("ssse3") ? pack_ssse3 : pack_plain;
}

#else

std::uint8_t* pixels::pack_vector(const std::uint16_t* row, std::size_t width,
                                  std::uint8_t* pixel) {
  return pack_plain(row, width, pixel);
}

pixels::Pack pixels::best() {
  return pack_plain;
}

#endif
