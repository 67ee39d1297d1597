// The height field as an uncompressed 24-bit TGA image: an 18-byte header,
// then three bytes a pixel in TGA's blue, green, red order, nothing after.
//
// POV-Ray reads a 16-bit height from such a file as red * 256 + green, so the
// high byte goes to red and the low byte to green; blue is 255. A void cell
// is a black pixel. The origin is the lower left corner: the first row
// written is the bottom row of the picture. The packing itself is pixels.h.
#include <algorithm>
#include <cstring>
#include <memory>

#include "KALVERON.h"
#include "pixels.h"

void kalveron::WriteHeaderData(files::OutputFile& outfile1, std::int16_t r, std::int16_t c) {
  TGAHEADER Header = {
      0,               // IDLengthByte: no image ID
      0,               // ColorMapTypeByte: no colour map
      2,               // ImageTypeByte: uncompressed true-colour
      0,  0, 0, 0, 0,  // colour map start, length and depth: unused
      0,  0, 0, 0,     // X and Y origin
      0,  0,           // width, set below
      0,  0,           // height, set below
      24,              // PixelDepthByte: bits per pixel
      0,               // ImageDescriptorByte: origin lower left, no alpha
  };
  Header.WidthByte1 = static_cast<BYTE>(c & 0xFF);
  Header.WidthByte2 = static_cast<BYTE>((c & 0xFF00) >> 8);
  Header.HeightByte1 = static_cast<BYTE>(r & 0xFF);
  Header.HeightByte2 = static_cast<BYTE>((r & 0xFF00) >> 8);

  const BYTE fields[] = {
      Header.IDLengthByte,    Header.ColorMapTypeByte, Header.ImageTypeByte,
      Header.CMapStartByte1,  Header.CMapStartByte2,   Header.CMapLengthByte1,
      Header.CMapLengthByte2, Header.CMapDepthByte,    Header.XOffsetByte1,
      Header.XOffsetByte2,    Header.YOffsetByte1,     Header.YOffsetByte2,
      Header.WidthByte1,      Header.WidthByte2,       Header.HeightByte1,
      Header.HeightByte2,     Header.PixelDepthByte,   Header.ImageDescriptorByte,
  };
  for (BYTE field : fields)
    outfile1.put(field);
}

void kalveron::Write_to_File(files::OutputFile& outfile1, std::int16_t r, std::int16_t c,
                             std::uint16_t** some_array) {
  const std::size_t width = static_cast<std::size_t>(std::max<int>(c, 0));
  if (width == 0)
    return;  // rows without pixels
  // Rows are packed into pixels into a block of about a megabyte, which
  // goes to the file without another copy. Each write ends where one of the
  // file's megabytes ends (the pixels follow the 18-byte header), so that
  // the system takes whole pages of it: the part of a row beyond the end is
  // moved to the start of the next block.
  constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  static_assert(kBlockBytes - sizeof(TGAHEADER) >= files::OutputFile::buffer_size,
                "blocks skip the file's buffer");
  const std::size_t row_bytes = 3 * width;
  static const pixels::Pack pack = pixels::best();
  const std::unique_ptr<BYTE[]> block(new BYTE[kBlockBytes + row_bytes]);
  std::size_t held = 0;                                     // packed, not yet written
  std::size_t block_end = kBlockBytes - sizeof(TGAHEADER);  // the first megabyte's end
  for (int i = 0; i < r; ++i) {
    pack(some_array[i], width, block.get() + held);
    held += row_bytes;
    if (held >= block_end) {
      outfile1.write(block.get(), block_end);
      std::memmove(block.get(), block.get() + block_end, held - block_end);
      held -= block_end;
      block_end = kBlockBytes;
    }
  }
  outfile1.write(block.get(), held);
}
