// Each vector path of storing 16-bit cell values against the plain one: the
// same row and the same range for values that exercise every lane.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "converter/values16.h"

namespace {

// Runs the plain loop and every vector path over `bytes` (two a value) from
// a starting range, and compares what they store and keep.
void expect_same(const std::vector<std::uint8_t>& bytes, std::int16_t lowest,
                 std::int16_t highest) {
  const int count = static_cast<int>(bytes.size() / 2);
  std::vector<std::int16_t> plain(count + 1, 7);
  std::int16_t plain_low = lowest, plain_high = highest;
  values16::keep_plain(bytes.data(), count, plain.data(), plain_low, plain_high);
  for (const values16::Path& path : values16::vector_paths()) {
    std::vector<std::int16_t> vector(count + 1, 7);
    std::int16_t vector_low = lowest, vector_high = highest;
    path.keep(bytes.data(), count, vector.data(), vector_low, vector_high);
    ASSERT_EQ(vector, plain) << path.name << ", " << count << " values";
    EXPECT_EQ(vector_low, plain_low) << path.name << ", " << count << " values";
    EXPECT_EQ(vector_high, plain_high) << path.name << ", " << count << " values";
  }
}

// Every value of one byte and the other in every lane of a vector, in rows
// up to two of the widest vectors and a part long, and of every length
// between.
TEST(Values16, VectorPathIsThePlainOneForEveryByteInEveryLane) {
#if defined(__x86_64__)
  ASSERT_FALSE(values16::vector_paths().empty()) << "every x86-64 processor has SSE2";
#endif
  for (int length = 0; length <= 41; ++length) {
    for (int lane = 0; lane < length; ++lane) {
      for (int byte = 0; byte < 256; ++byte) {
        for (int which = 0; which < 2; ++which) {
          std::vector<std::uint8_t> bytes(2 * length, 0x03);  // 771 m, a valid elevation
          bytes[2 * lane + which] = static_cast<std::uint8_t>(byte);
          expect_same(bytes, INT16_MAX, INT16_MIN);
          expect_same(bytes, 9000, 0);  // the range's starting values
        }
      }
    }
  }
}

// Values that count and values that do not, around -1000 and at the ends
// of the 16 bits: void (-32767), fill (-32766), -1001, -1000, -999.
TEST(Values16, VectorPathIsThePlainOneAroundTheValuesThatCount) {
  const std::int16_t edges[] = {-32768, -32767, -32766, -1001, -1000, -999, 0, 1, 32766, 32767};
  for (int length : {7, 8, 9, 15, 16, 17, 31, 32, 33, 47}) {
    for (std::int16_t first : edges) {
      for (std::int16_t second : edges) {
        std::vector<std::uint8_t> bytes;
        for (int k = 0; k < length; ++k) {
          const auto value = static_cast<std::uint16_t>(k % 3 == 0 ? first : second);
          bytes.push_back(static_cast<std::uint8_t>(value >> 8));
          bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        }
        expect_same(bytes, INT16_MAX, INT16_MIN);
        expect_same(bytes, 9000, 0);
      }
    }
  }
}

}  // namespace
