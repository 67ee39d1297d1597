// The vector path of a 10 m quad's heights against the plain one, for the
// elevations that exercise its edges in every lane: NaN and the infinities,
// the largest float, -1000 and the floats beside it, the quad's lowest and
// highest, and rows whose length is not a multiple of the vector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "converter/float_heights.h"

namespace {

using limits = std::numeric_limits<float>;

void expect_same(const std::vector<float>& elevations, const float_heights::Scale& scale) {
  std::vector<std::uint16_t> plain(elevations.size() + 1, 7), vector(elevations.size() + 1, 7);
  float_heights::map_plain(elevations.data(), elevations.size(), plain.data(), scale);
  float_heights::map_vector(elevations.data(), elevations.size(), vector.data(), scale);
  ASSERT_EQ(vector, plain) << elevations.size() << " elevations";
}

// Scales of quads as the converter makes them from their lowest and highest
// elevation: an ordinary one, one of a few centimetres, one spanning the
// whole 16-bit range of elevations, one of 600 m, and a flat one. The
// highest then maps onto exactly 60000, and so do many centimetres onto
// whole heights, where rounding the other way would truncate one lower (as
// 1234.875 in 1234.5..1334.5 does, to 224 for 225, if the 60000 divides the
// range first).
float_heights::Scale scale_of(float lowest, float highest) {
  return {lowest, static_cast<double>(highest) - lowest};
}
const float_heights::Scale kScales[] = {
    scale_of(2117.11f, 2467.42f), scale_of(409.5f, 409.57f),    scale_of(-999.9f, 32767.0f),
    scale_of(100.0f, 700.0f),     scale_of(1234.5f, 1334.5f),   scale_of(543.11f, 877.05f),
    scale_of(3986.21f, 5851.33f), scale_of(1444.41f, 2242.75f), scale_of(512.25f, 512.25f),
};

TEST(FloatHeights, VectorPathIsThePlainOneForTheEdgeElevationsInEveryLane) {
  if (!float_heights::has_vectors())
    GTEST_SKIP() << "no AVX2 on this processor: the plain path is the one taken";
  for (const float_heights::Scale& scale : kScales) {
    const auto lowest = static_cast<float>(scale.lowest);
    const auto highest = static_cast<float>(scale.lowest + scale.range);
    const float edges[] = {limits::quiet_NaN(),
                           limits::infinity(),
                           -limits::infinity(),
                           limits::max(),
                           -limits::max(),
                           -1000.0f,
                           std::nextafter(-1000.0f, 0.0f),
                           std::nextafter(-1000.0f, -2000.0f),
                           -32767.0f,
                           limits::denorm_min(),
                           0.0f,
                           -0.0f,
                           lowest,
                           std::nextafter(lowest, -limits::infinity()),
                           highest,
                           std::nextafter(highest, limits::infinity()),
                           (lowest + highest) / 2};
    for (std::size_t length = 1; length <= 25; ++length) {
      for (std::size_t lane = 0; lane < length; ++lane) {
        for (float edge : edges) {
          std::vector<float> elevations(length, highest);
          elevations[lane] = edge;
          expect_same(elevations, scale);
        }
      }
    }
  }
}

// Every 1/64 m (exact in binary, as many elevations whose heights are whole)
// from below the lowest to above the highest, in rows of seven, eight and
// nine.
TEST(FloatHeights, VectorPathIsThePlainOneAcrossTheRange) {
  if (!float_heights::has_vectors())
    GTEST_SKIP() << "no AVX2 on this processor: the plain path is the one taken";
  for (const float_heights::Scale& scale : kScales) {
    std::vector<float> elevations;
    for (int k = 0; k < 64 * 40000; ++k) {
      const double v = scale.lowest - 1 + k / 64.0;
      if (v > scale.lowest + scale.range + 1)
        break;
      elevations.push_back(static_cast<float>(v));
    }
    for (std::size_t length : {7u, 8u, 9u}) {
      for (std::size_t first = 0; first + length <= elevations.size(); first += length) {
        const std::vector<float> row(elevations.begin() + static_cast<long>(first),
                                     elevations.begin() + static_cast<long>(first + length));
        expect_same(row, scale);
      }
    }
  }
}

// Quads of random centimetre ranges, every centimetre of each: a vector
// path that rounded any operation otherwise would give some cell (often the
// highest) a height one lower.
TEST(FloatHeights, VectorPathIsThePlainOneForRandomQuads) {
  if (!float_heights::has_vectors())
    GTEST_SKIP() << "no AVX2 on this processor: the plain path is the one taken";
  std::uint32_t seed = 20261224;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int quad = 0; quad < 200; ++quad) {
    const float lowest = static_cast<float>(next() % 400000) / 100 - 999;
    const float highest = lowest + static_cast<float>(next() % 300000 + 1) / 100;
    const float_heights::Scale scale = scale_of(lowest, highest);
    std::vector<float> row;
    for (float v = lowest; v <= highest && row.size() < 20000; v += 0.01f)
      row.push_back(v);
    row.push_back(highest);
    expect_same(row, scale);
  }
}

}  // namespace
