// Where an image lies, for GIS tools (--world-file): beside the image its
// world file, six lines of decimal numbers that place its pixels in UTM
// metres, and a .prj that names the coordinate system in ESRI's WKT.
//
// The world file's lines are: the cell size from west to east, two
// rotations (0 and 0), the cell size from north to south as a negative
// number, and the easting and northing of the centre of the image's top-left
// (north-west) cell. Its extension follows the image's (height_image.h):
// OUT.tga gets OUT.tgw, OUT.png OUT.pgw, ...; the .prj is OUT.prj.
#ifndef KALVERON_WORLD_FILE_H
#define KALVERON_WORLD_FILE_H

#include <string>
#include <string_view>

#include "extensions/transfer.h"

namespace world_file {

// The world file and the .prj beside the image `image`.
struct Files {
  std::string world, prj;
};
Files files_of(const std::string& image);

// Where a transfer's quad lies, for its world file: transfer::place_of, in
// a coordinate system the .prj can name (as describes() says). False, and
// reported in one line that names the transfer's catalog (or its ldef),
// when the transfer cannot be placed.
bool place_of(const transfer::Modules& modules, transfer::Place& place);

// Whether the .prj can name the coordinate system of a place the external
// spatial reference `xref` gave: UTM (or no reference system named), a zone
// from 1 to 60, the datum NAD27, NAD83 or WGS84. False, and reported naming
// `xref`, when not.
bool describes(const transfer::Place& place, const std::string& xref);

// The texts of the two files for an image whose top-left cell lies where
// `place` says: the world file's six lines, each number in the fewest
// digits that read back as the same double, and the .prj's one line.
std::string world_text(const transfer::Place& place);
std::string prj_text(const transfer::Place& place);

// Writes the two files beside `image` into the run's set of outputs; false
// (reported as an image's failures are) when one cannot be written.
bool write(const std::string& image, const transfer::Place& place);

// Whether a file's text is a world file: six lines, each one decimal number
// (blanks around it, CR LF line ends and empty lines after the last
// allowed).
bool is_world_file(std::string_view text);

// Whether a file's text is a coordinate system in WKT, as a .prj holds it:
// a keyword, and its brackets, which close at the text's end.
bool is_wkt(std::string_view text);

}  // namespace world_file

#endif
