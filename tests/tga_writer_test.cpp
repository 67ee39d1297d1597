// The TGA header and pixel bytes.
#include <gtest/gtest.h>

#include <vector>

#include "converter/byte_sink.h"
#include "converter/tga.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Writes a grid of heights with the two writer members and returns the file.
std::string tga_of(const std::vector<std::vector<std::uint16_t>>& heights, int cols) {
  StageFixture stage;
  kalveron_probe& k = stage.converter;
  const auto rows = static_cast<std::int16_t>(heights.size());
  k.nrows = rows;
  k.ncols = static_cast<std::int16_t>(cols);
  k.setup_array(k.nrows, k.ncols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      k.processed_array[i][j] = heights[i][j];

  const std::string path = stage.dir.file("out.tga");
  EXPECT_TRUE(k.outfile1.open(path.c_str()));
  k.WriteHeaderData(k.outfile1, k.nrows, k.ncols);
  k.Write_to_File(k.outfile1, k.nrows, k.ncols, k.processed_array);
  EXPECT_TRUE(k.outfile1.close());
  return stage.dir.read("out.tga");
}

TEST(TgaWriter, HeaderAndPixelsOfTwoRowsOfThree) {
  const std::string file = tga_of({{0, 60000, 255}, {65535, 256, 1}}, 3);
  EXPECT_EQ(file, Bytes()
                      // no ID, no colour map, uncompressed true-colour
                      .bytes({0, 0, 2})
                      .bytes({0, 0, 0, 0, 0})  // colour map start, length, depth: none
                      .bytes({0, 0, 0, 0})     // origin
                      .bytes({3, 0, 2, 0})     // width 3, height 2
                      .bytes({24, 0})          // 24 bits a pixel, origin lower left
                      // blue 255, green the low byte, red the high byte
                      .bytes({255, 0, 0, 255, 0x60, 0xEA, 255, 255, 0})
                      // void is black
                      .bytes({0, 0, 0, 255, 0, 1, 255, 1, 0})
                      .str());
}

TEST(TgaWriter, WidthAndHeightAreLowByteFirst) {
  const std::string file = tga_of({std::vector<std::uint16_t>(300, 7)}, 300);
  ASSERT_EQ(file.size(), tga_layout::file_size(1, 300));
  EXPECT_EQ(static_cast<unsigned char>(file[12]), 44);
  EXPECT_EQ(static_cast<unsigned char>(file[13]), 1);
  EXPECT_EQ(static_cast<unsigned char>(file[14]), 1);
  EXPECT_EQ(static_cast<unsigned char>(file[15]), 0);
}

// An image of several megabytes goes out in blocks that end inside rows:
// every pixel is still where it belongs, none lost or repeated at a block's
// end.
TEST(TgaWriter, PixelsOfAnImageOfSeveralMegabytesAreEachInTheirPlace) {
  constexpr int rows = 1500, cols = 701;  // 3 x 701 bytes a row: no row ends on a megabyte
  std::vector<std::vector<std::uint16_t>> heights(rows, std::vector<std::uint16_t>(cols));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      heights[i][j] =
          (i + j) % 97 == 0 ? 65535 : static_cast<std::uint16_t>((i * cols + j) % 60001);
  const std::string file = tga_of(heights, cols);
  ASSERT_EQ(file.size(), tga_layout::file_size(rows, cols));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const std::size_t at =
          tga_layout::kHeaderBytes + 3 * (static_cast<std::size_t>(i) * cols + j);
      const std::uint16_t h = heights[i][j];
      const std::string pixel =
          h == 65535 ? std::string(3, '\0') : Bytes().bytes({255, h & 0xFF, h >> 8}).str();
      ASSERT_EQ(file.substr(at, 3), pixel) << "row " << i << ", column " << j;
    }
  }
}

TEST(TgaWriter, NoRowsIsTheHeaderAlone) {
  const std::string file = tga_of({}, 5);
  EXPECT_EQ(file, Bytes().bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 24, 0}).str());
}

// The pixels go out in blocks: rows that end exactly at a block's end, rows
// that straddle it, and rows wider than a block, each pixel where the TGA
// puts it (the southern row first) and the file whole.
TEST(TgaBlocks, EveryRowWhereverTheBlocksEnd) {
  const int row_bytes_at_block = static_cast<int>((tga::kBlockBytes - tga::kHeaderBytes) / 3);
  for (const int cols : {1, 7, row_bytes_at_block, row_bytes_at_block + 1, 60000}) {
    const int rows = cols > 1000 ? 5 : 200000 / cols;
    std::vector<std::vector<std::uint16_t>> cells(static_cast<std::size_t>(rows));
    std::vector<const std::uint16_t*> pointers;
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j)
        cells[i].push_back(static_cast<std::uint16_t>((i * 7919LL + j * 104729LL) % 60001));
      pointers.push_back(cells[i].data());
    }
    // Every block but the last ends where one of the file's blocks ends.
    struct BlockSink : StringSink {
      void put(const std::uint8_t* bytes, std::size_t count) override {
        StringSink::put(bytes, count);
        ends.push_back(this->bytes().size());
      }
      std::vector<std::size_t> ends;
    } sink;
    tga::write(sink, HeightRows{pointers.data(), rows, cols});
    const std::string& tga = sink.bytes();
    ASSERT_GE(sink.ends.size(), 2u);
    EXPECT_EQ(sink.ends[0], static_cast<std::size_t>(tga::kHeaderBytes));
    for (std::size_t k = 1; k + 1 < sink.ends.size(); ++k)
      EXPECT_EQ(sink.ends[k] % tga::kBlockBytes, 0u) << cols << " block " << k;
    ASSERT_EQ(tga.size(), tga_layout::file_size(rows, cols)) << cols;
    long wrong = 0;
    for (int i = 0; i < rows; ++i)  // rows[0] is the southern row, the picture's bottom
      for (int j = 0; j < cols; ++j)
        wrong +=
            tga_layout::height(tga_layout::pixel(tga, rows, cols, rows - 1 - i, j)) != cells[i][j];
    EXPECT_EQ(wrong, 0) << cols;
  }
}

}  // namespace
