// Plain and vector packing of heights into pixels. Eight heights are
// sixteen bytes, low byte first; their pixels are twenty-four bytes, blue,
// green (low), red (high). A shuffle puts each height's two bytes where its
// pixel's green and red go (blue left zero, then set to 255), another
// spreads each height's void mask over its pixel's three bytes, which it
// clears. SSSE3 makes eight pixels in two shuffles of one vector; AVX2
// sixteen, the 48 bytes as a vector of 32 and one of 16, each half of the
// first shuffled from its own window of the heights.
#include "converter/pixels.h"

#include "converter/cell_values.h"
#include "platform/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KALVERON_X86 1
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

#ifdef KALVERON_X86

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

// The shuffles that make the 48 bytes of sixteen pixels: for each byte, its
// place in the window of the heights' bytes it is shuffled from (bytes 0 to
// 15 from heights' bytes 0 to 15, 16 to 31 from 8 to 23, 32 to 47 from 16
// to 31) for its height's data (zero, 0x80, for blue) and for its void
// mask, and where blue goes.
struct Shuffles {
  std::int8_t data[48], mask[48], blue[48];
};
constexpr Shuffles sixteen_pixels() {
  Shuffles s{};
  for (int k = 0; k < 48; ++k) {
    const int pixel = k / 3, part = k % 3, window = k < 16 ? 0 : k < 32 ? 8 : 16;
    s.data[k] = static_cast<std::int8_t>(part == 0 ? -1 : 2 * pixel + part - 1 - window);
    s.mask[k] = static_cast<std::int8_t>(2 * pixel - window);
    s.blue[k] = static_cast<std::int8_t>(part == 0 ? -1 : 0);
  }
  return s;
}
constexpr Shuffles kSixteenPixels = sixteen_pixels();

// Sixteen heights are 32 bytes. Pixel bytes 0 to 15 come from height bytes
// 0 to 15, pixel bytes 16 to 31 from height bytes 8 to 23 (the vector's
// quarters 0, 1, 1, 2), pixel bytes 32 to 47 from height bytes 16 to 31.
__attribute__((target("avx2"))) std::uint8_t* pack_avx2(const std::uint16_t* row, std::size_t width,
                                                        std::uint8_t* pixel) {
  const Shuffles& s = kSixteenPixels;
  const __m256i data_low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data));
  const __m256i mask_low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.mask));
  const __m256i blue_low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.blue));
  const __m128i data_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data + 32));
  const __m128i mask_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.mask + 32));
  const __m128i blue_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.blue + 32));
  const __m256i void_height = _mm256_set1_epi16(static_cast<short>(kVoidHeight));
  std::size_t j = 0;
  for (; j + 16 <= width; j += 16, pixel += 48) {
    const __m256i heights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
    const __m256i is_void = _mm256_cmpeq_epi16(heights, void_height);
    const __m256i windows = _mm256_permute4x64_epi64(heights, _MM_SHUFFLE(2, 1, 1, 0));
    const __m256i void_windows = _mm256_permute4x64_epi64(is_void, _MM_SHUFFLE(2, 1, 1, 0));
    const __m256i low =
        _mm256_andnot_si256(_mm256_shuffle_epi8(void_windows, mask_low),
                            _mm256_or_si256(_mm256_shuffle_epi8(windows, data_low), blue_low));
    const __m128i high = _mm_andnot_si128(
        _mm_shuffle_epi8(_mm256_extracti128_si256(is_void, 1), mask_high),
        _mm_or_si128(_mm_shuffle_epi8(_mm256_extracti128_si256(heights, 1), data_high), blue_high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixel), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 32), high);
  }
  return pixels::pack_plain(row + j, width - j, pixel);
}

}  // namespace

std::vector<pixels::Path> pixels::vector_paths() {
  std::vector<Path> paths;
  if (processor::has_avx2())
    paths.push_back({"AVX2", pack_avx2});
  if (processor::has_ssse3())
    paths.push_back({"SSSE3", pack_ssse3});
  return paths;
}

#else

std::vector<pixels::Path> pixels::vector_paths() {
  return {};
}

#endif

pixels::Pack pixels::best() {
  const std::vector<Path> paths = vector_paths();
  return paths.empty() ? pack_plain : paths.front().pack;
}
