// Each vector path of packing heights into pixels against the plain one:
// the same bytes for every byte value in every lane, void among them, in
// rows of every length around the vectors'.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "converter/cell_values.h"
#include "converter/pixels.h"

namespace {

void expect_same(const std::vector<std::uint16_t>& row) {
  std::vector<std::uint8_t> plain(3 * row.size() + 1, 0xA5);
  const std::uint8_t* plain_end = pixels::pack_plain(row.data(), row.size(), plain.data());
  EXPECT_EQ(plain_end - plain.data(), static_cast<long>(3 * row.size()));
  for (const pixels::Path& path : pixels::vector_paths()) {
    std::vector<std::uint8_t> vector(3 * row.size() + 1, 0xA5);
    const std::uint8_t* vector_end = path.pack(row.data(), row.size(), vector.data());
    EXPECT_EQ(vector_end - vector.data(), plain_end - plain.data()) << path.name;
    // The byte after them untouched too.
    ASSERT_EQ(vector, plain) << path.name << ", " << row.size() << " heights";
  }
}

// Up to two of the widest vectors and a part; a void height alone in each
// lane too.
TEST(Pixels, VectorPathIsThePlainOneForEveryByteInEveryLane) {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("ssse3")) {
    ASSERT_FALSE(pixels::vector_paths().empty()) << "a processor with SSSE3 runs a vector path";
  }
#endif
  for (std::size_t length = 0; length <= 41; ++length) {
    for (std::size_t lane = 0; lane < length; ++lane) {
      std::vector<std::uint16_t> alone(length, 12345);
      alone[lane] = kVoidHeight;
      expect_same(alone);
      for (int byte = 0; byte < 256; ++byte) {
        std::vector<std::uint16_t> low(length, 12345), high(length, 12345);
        low[lane] = static_cast<std::uint16_t>((12345 & 0xFF00) | byte);
        high[lane] = static_cast<std::uint16_t>((12345 & 0x00FF) | byte << 8);
        expect_same(low);
        expect_same(high);
      }
    }
  }
}

TEST(Pixels, VectorPathIsThePlainOneForVoidAndTheEndsOfTheHeights) {
  const std::uint16_t edges[] = {0, 1, 255, 256, 59999, 60000, 65534, kVoidHeight};
  for (std::size_t length : {7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 49u}) {
    for (std::uint16_t first : edges) {
      for (std::uint16_t second : edges) {
        std::vector<std::uint16_t> row(length);
        for (std::size_t k = 0; k < length; ++k)
          row[k] = k % 3 == 1 ? first : second;
        expect_same(row);
      }
    }
  }
}

}  // namespace
