// Each vector path of storing a 10 m quad's cell values against the plain
// one: the same row and the same range, to the bit, for values that
// exercise every lane and for the zeros whose two signs compare equal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "converter/float_values.h"

namespace {

using limits = std::numeric_limits<float>;

std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The module's bytes of `values`: each most significant byte first.
std::vector<std::uint8_t> bytes_of(const std::vector<float>& values) {
  std::vector<std::uint8_t> bytes;
  for (float value : values)
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(bits_of(value) >> shift));
  return bytes;
}

void expect_same(const std::vector<std::uint8_t>& bytes, float lowest, float highest) {
  const long count = static_cast<long>(bytes.size() / 4);
  std::vector<float> plain(static_cast<std::size_t>(count) + 1, 7.0f);
  float plain_low = lowest, plain_high = highest;
  float_values::keep_plain(bytes.data(), count, plain.data(), plain_low, plain_high);
  for (const float_values::Path& path : float_values::vector_paths()) {
    std::vector<float> vector(plain.size(), 7.0f);
    float vector_low = lowest, vector_high = highest;
    path.keep(bytes.data(), count, vector.data(), vector_low, vector_high);
    ASSERT_EQ(std::memcmp(vector.data(), plain.data(), plain.size() * sizeof(float)), 0)
        << path.name << ", " << count << " values";
    EXPECT_EQ(bits_of(vector_low), bits_of(plain_low)) << path.name << ", " << count << " values";
    EXPECT_EQ(bits_of(vector_high), bits_of(plain_high)) << path.name << ", " << count << " values";
  }
}

// Every value of each of a value's four bytes, in every lane of rows up to
// two of the widest vectors and a part long, and of every length between,
// from the range's starting values and from a range already begun.
TEST(FloatValues, VectorPathIsThePlainOneForEveryByteInEveryLane) {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("ssse3")) {
    ASSERT_FALSE(float_values::vector_paths().empty())
        << "a processor with SSSE3 runs a vector path";
  }
#endif
  for (int length = 1; length <= 21; ++length) {
    for (int lane = 0; lane < length; ++lane) {
      for (int position = 0; position < 4; ++position) {
        for (int byte = 0; byte < 256; ++byte) {
          std::vector<std::uint8_t> bytes = bytes_of(std::vector<float>(length, 1234.5f));
          bytes[static_cast<std::size_t>(4 * lane + position)] = static_cast<std::uint8_t>(byte);
          expect_same(bytes, limits::infinity(), -limits::infinity());
          expect_same(bytes, 500.0f, 600.0f);
        }
      }
    }
  }
}

// The values at the edges of validity, and zeros of both signs in every
// order: the range ends where the plain loop ends it.
TEST(FloatValues, VectorPathIsThePlainOneAtTheEdgesAndForSignedZeros) {
  const float edges[] = {limits::quiet_NaN(),
                         limits::infinity(),
                         -limits::infinity(),
                         limits::max(),
                         -limits::max(),
                         -1000.0f,
                         std::nextafter(-1000.0f, 0.0f),
                         -32767.0f,
                         0.0f,
                         -0.0f,
                         limits::denorm_min(),
                         -limits::denorm_min()};
  for (int length : {3, 4, 5, 8, 9, 12, 13, 16, 17, 24, 25}) {
    for (float first : edges) {
      for (float second : edges) {
        std::vector<float> values;
        for (int k = 0; k < length; ++k)
          values.push_back(k % 3 == 0 ? first : second);
        expect_same(bytes_of(values), limits::infinity(), -limits::infinity());
        expect_same(bytes_of(values), 0.0f, -0.0f);
        expect_same(bytes_of(values), -0.0f, 0.0f);
        expect_same(bytes_of(values), limits::quiet_NaN(), limits::quiet_NaN());
      }
    }
  }
}

void expect_same_fill(const std::vector<float>& from, const std::vector<float>& to, float lowest,
                      float highest) {
  std::vector<float> plain = to;
  float plain_low = lowest, plain_high = highest;
  const long count = static_cast<long>(from.size());
  float_values::fill_plain(from.data(), count, plain.data(), plain_low, plain_high);
  for (const float_values::FillPath& path : float_values::fill_paths()) {
    std::vector<float> vector = to;
    float vector_low = lowest, vector_high = highest;
    path.fill(from.data(), count, vector.data(), vector_low, vector_high);
    ASSERT_EQ(std::memcmp(vector.data(), plain.data(), plain.size() * sizeof(float)), 0)
        << path.name << ", " << count << " values";
    EXPECT_EQ(bits_of(vector_low), bits_of(plain_low)) << path.name << ", " << count << " values";
    EXPECT_EQ(bits_of(vector_high), bits_of(plain_high)) << path.name << ", " << count << " values";
  }
}

// A mosaic's whole filled from a quad: every source value of the edges
// (valid or not, zeros of both signs) in every lane, over cells that are
// empty (NaN) or hold an earlier quad's value, from the range's starting
// values and from a range already begun.
TEST(FloatValues, FillingVectorPathIsThePlainOneInEveryLane) {
  const float sources[] = {limits::quiet_NaN(),
                           limits::infinity(),
                           -limits::max(),
                           -1000.0f,
                           std::nextafter(-1000.0f, 0.0f),
                           0.0f,
                           -0.0f,
                           612.5f,
                           3000.25f};
  const float cells[] = {limits::quiet_NaN(), 700.0f, 0.0f};
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("ssse3")) {
    ASSERT_FALSE(float_values::fill_paths().empty()) << "a processor with SSSE3 runs a vector path";
  }
#endif
  for (std::size_t length = 1; length <= 21; ++length) {
    for (std::size_t lane = 0; lane < length; ++lane) {
      for (float source : sources) {
        for (float cell : cells) {
          std::vector<float> from(length, 800.5f), to(length, limits::quiet_NaN());
          from[lane] = source;
          to[lane] = cell;
          to[(lane + 1) % length] = 650.0f;  // an earlier quad's cell beside it
          expect_same_fill(from, to, limits::infinity(), -limits::infinity());
          expect_same_fill(from, to, 612.5f, 612.5f);
          expect_same_fill(from, to, -0.0f, 0.0f);
          expect_same_fill(from, to, limits::quiet_NaN(), limits::quiet_NaN());
        }
      }
    }
  }
  // Zeros of both signs in lanes of their own, in either order: the sign
  // that ends the range is the plain loop's.
  for (float first : {0.0f, -0.0f}) {
    for (std::size_t apart = 1; apart <= 16; ++apart) {
      std::vector<float> from(20, 800.5f);
      from[1] = first;
      from[1 + apart] = -first;
      expect_same_fill(from, std::vector<float>(from.size(), limits::quiet_NaN()),
                       limits::infinity(), -limits::infinity());
    }
  }
}

}  // namespace
