// Height maps for other tools than POV-Ray's TGA, each a writer over a byte
// sink (byte_sink.h) of the same heights the TGA holds: a void cell 0, every
// other cell its height from 0 to 60000 (the lowest ground of a quad whose
// scaled sum fell just below 0 as it wrapped, as the TGA has it). Rows run
// north first, as images and terrain tools read them.
//
//   png   a 16-bit greyscale PNG (POV-Ray, Blender, game engines, GIMP)
//   pgm   a 16-bit binary PGM, P5 with the largest grey 65535
//   raw   headerless little-endian 16-bit heights (.r16 or .raw)
//
// The format of an image follows its name's extension (format_of).
#ifndef KALVERON_HEIGHT_IMAGE_H
#define KALVERON_HEIGHT_IMAGE_H

#include <string>

#include "converter/byte_sink.h"
#include "converter/height_rows.h"

namespace height_image {

enum class Format { tga, png, pgm, raw };

// The format a name's extension (in either letter case) asks for: .png,
// .pgm, .r16 or .raw; a TGA for every other name.
Format format_of(const std::string& name);
// Whether the name's extension, if it has one, names none of the formats:
// the image is then a TGA all the same.
bool names_another_format(const std::string& name);

// The extension of the world file beside an image, after the image's own
// (in either letter case): "tgw" for .tga, "pgw" for .png, "pmw" for .pgm,
// "r16w" for .r16, and "wld", the extension any tool reads, for .raw and
// every other name.
std::string world_file_extension(const std::string& image);

void write(Format format, ByteSink& sink, const HeightRows& heights);

void write_png(ByteSink& sink, const HeightRows& heights);
void write_pgm(ByteSink& sink, const HeightRows& heights);
void write_raw(ByteSink& sink, const HeightRows& heights);

}  // namespace height_image

#endif
