// A 16-bit greyscale PNG: the signature, the header chunk (IHDR), the rows
// deflated by zlib in data chunks (IDAT) and the end chunk (IEND), each
// chunk's CRC by zlib's crc32. A row is a filter byte, 2 (each byte less the
// one above it), then two bytes a pixel, the most significant first; the
// northern row first.
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "converter/cell_values.h"
#include "extensions/formats/height_image.h"

namespace {

void put_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift & 0xFF));
}

// A chunk of `type` holding `data`: its length, its type, its data, the CRC
// of its type and data.
void put_chunk(ByteSink& sink, const char* type, const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> head;
  put_u32(head, static_cast<std::uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  sink.put(head.data(), head.size());
  if (size > 0)
    sink.put(data, size);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (size > 0)  // of no data, zlib gives the starting value
    crc = crc32_z(crc, data, size);
  std::vector<std::uint8_t> tail;
  put_u32(tail, static_cast<std::uint32_t>(crc));
  sink.put(tail.data(), tail.size());
}

// The height a cell has in the image: the void 0.
std::uint16_t grey(std::uint16_t height) {
  return height == kVoidHeight ? 0 : height;
}

// zlib's stream, ended on every way out.
class Deflater {
public:
  Deflater() {
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
      throw std::bad_alloc();
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Deflates `size` bytes (all of them, with `finish` the end of the
  // stream), a data chunk for each full block of output.
  void feed(ByteSink& sink, const std::uint8_t* data, std::size_t size, bool finish) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    do {
      stream_.next_out = out_ + held_;
      stream_.avail_out = static_cast<uInt>(sizeof out_ - held_);
      status = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR)
        throw std::bad_alloc();
      held_ = sizeof out_ - stream_.avail_out;
      if (held_ == sizeof out_ || (finish && status == Z_STREAM_END && held_ > 0)) {
        put_chunk(sink, "IDAT", out_, held_);
        held_ = 0;
      }
    } while (stream_.avail_in > 0 || (finish && status != Z_STREAM_END));
  }

private:
  z_stream stream_{};
  std::uint8_t out_[1 << 16];
  std::size_t held_ = 0;
};

}  // namespace

void height_image::write_png(ByteSink& sink, const HeightRows& heights) {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  sink.put(kSignature, sizeof kSignature);
  const int cols = heights.cols > 0 ? heights.cols : 0;
  const int rows = heights.row_count > 0 ? heights.row_count : 0;
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(cols));
  put_u32(header, static_cast<std::uint32_t>(rows));
  header.insert(header.end(), {16, 0, 0, 0, 0});  // 16-bit grey, deflate, filters, no interlace
  put_chunk(sink, "IHDR", header.data(), header.size());

  const auto deflater = std::make_unique<Deflater>();
  std::vector<std::uint8_t> line(1 + 2 * static_cast<std::size_t>(cols));
  line[0] = 2;                                                          // the filter "up"
  std::vector<std::uint16_t> above(static_cast<std::size_t>(cols), 0);  // greys of the line before
  HeightRowReader reader(heights);
  for (int i = rows - 1; i >= 0; --i) {
    const std::uint16_t* row = reader.row(i);
    for (int j = 0; j < cols; ++j) {
      const std::uint16_t value = grey(row[j]);
      const std::uint16_t over = above[static_cast<std::size_t>(j)];
      line[1 + 2 * j] = static_cast<std::uint8_t>(((value >> 8) - (over >> 8)) & 0xFF);
      line[2 + 2 * j] = static_cast<std::uint8_t>(((value & 0xFF) - (over & 0xFF)) & 0xFF);
      above[static_cast<std::size_t>(j)] = value;
    }
    deflater->feed(sink, line.data(), line.size(), false);
  }
  deflater->feed(sink, nullptr, 0, true);
  put_chunk(sink, "IEND", nullptr, 0);
}
