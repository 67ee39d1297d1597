// The TGA's header and its pixels over a byte sink. The packing itself is
// pixels.h.
#include "converter/tga.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "converter/pixels.h"

std::array<std::uint8_t, tga::kHeaderBytes> tga::header(int rows, int cols) {
  return {0,  // no image ID
          0,  // no colour map
          2,  // uncompressed true-colour
          0,
          0,
          0,
          0,
          0,  // colour map start, length and depth: unused
          0,
          0,
          0,
          0,  // X and Y origin
          static_cast<std::uint8_t>(cols & 0xFF),
          static_cast<std::uint8_t>((cols & 0xFF00) >> 8),
          static_cast<std::uint8_t>(rows & 0xFF),
          static_cast<std::uint8_t>((rows & 0xFF00) >> 8),
          24,  // bits a pixel
          0};  // origin lower left, no alpha
}

void tga::write_pixels(ByteSink& sink, const HeightRows& heights) {
  const std::size_t width = static_cast<std::size_t>(std::max(heights.cols, 0));
  if (width == 0)
    return;  // rows without pixels
  // Rows are packed into a block of 128 KiB, which goes to the sink as it
  // is. Each block ends where one of the file's 128 KiB ends: the part of a
  // row beyond the end moves to the start of the next block. A block that
  // small is memory already touched from one block to the next, where a
  // larger one costs a fault a page afresh.
  const std::size_t row_bytes = 3 * width;
  static const pixels::Pack pack = pixels::best();
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlockBytes + row_bytes]);
  std::size_t held = 0;                                // packed, not yet written
  std::size_t block_end = kBlockBytes - kHeaderBytes;  // the first block's end
  HeightRowReader rows(heights);
  for (int i = 0; i < heights.row_count; ++i) {
    pack(rows.row(i), width, block.get() + held);
    held += row_bytes;
    while (held >= block_end) {  // more than once for a row wider than a block
      sink.put(block.get(), block_end);
      std::memmove(block.get(), block.get() + block_end, held - block_end);
      held -= block_end;
      block_end = kBlockBytes;
    }
  }
  sink.put(block.get(), held);
}

void tga::write(ByteSink& sink, const HeightRows& heights) {
  const std::array<std::uint8_t, kHeaderBytes> bytes = header(heights.row_count, heights.cols);
  sink.put(bytes.data(), bytes.size());
  write_pixels(sink, heights);
}
