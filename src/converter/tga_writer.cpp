// The height field as an uncompressed 24-bit TGA image (tga.h): the
// header, field by field, and the pixels through the writer every form
// shares.
#include "converter/KALVERON.h"
#include "converter/byte_sink.h"
#include "converter/tga.h"

// The writer's blocks, less the header for the first, go to the file
// without a copy through its buffer.
static_assert(tga::kBlockBytes - tga::kHeaderBytes >= files::OutputFile::buffer_size,
              "blocks skip the file's buffer");

void kalveron::WriteHeaderData(files::OutputFile& file, std::int16_t r, std::int16_t c) {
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
    file.put(field);
}

void kalveron::Write_to_File(files::OutputFile& file, std::int16_t r, std::int16_t c,
                             std::uint16_t** some_array) {
  FileSink sink(file);
  tga::write_pixels(sink, HeightRows{some_array, r, c});
}
