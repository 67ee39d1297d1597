// The height field as an uncompressed 24-bit TGA image: an 18-byte header,
// then three bytes a pixel in TGA's blue, green, red order, nothing after.
//
// POV-Ray reads a 16-bit height from such a file as red * 256 + green, so the
// high byte goes to red and the low byte to green; blue is 255. A void cell
// is a black pixel. The origin is the lower left corner: the first row
// written is the bottom row of the picture.
#include "KALVERON.h"
#include "cell_values.h"

namespace {

constexpr kalveron::BYTE kBlue = 255;

}  // namespace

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
  for (int i = 0; i < r; ++i) {
    const std::uint16_t* row = some_array[i];
    for (int j = 0; j < c; ++j) {
      const std::uint16_t v = row[j];
      if (v == kVoidHeight) {
        outfile1.put(0);
        outfile1.put(0);
        outfile1.put(0);
      } else {
        outfile1.put(kBlue);
        outfile1.put(static_cast<BYTE>(v & 0xFF));
        outfile1.put(static_cast<BYTE>((v & 0xFF00) >> 8));
      }
    }
  }
}
