// A POV-Ray scene of a converted quad, written beside its TGA after the
// conversion: the scene file and the two images it draws the quad from
// (surface.h). The scene declares the landscape once, as the object Terrain
// in metres, and places it under a sky, on a ground, lit by the sun; a
// scene of the user's own can include it for Terrain alone.
#ifndef KALVERON_SCENE_H
#define KALVERON_SCENE_H

#include <cstdint>
#include <string>

#include "converter/height_rows.h"

namespace scene {

// What the scene needs to know beyond the converted grid.
struct Setting {
  // Metres from one column, and one row, to the next; 0: the usual 30 m of
  // a quad of 16-bit values, 10 m of one of single-precision values.
  double cell_x = 0, cell_y = 0;
  // Metres in one unit of the elevations: 1, or 0.3048 for feet.
  double metres_per_unit = 1;
  // Where the quad lies, when it can be placed: the UTM zone and datum and
  // the easting and northing of its top-left cell.
  bool placed = false;
  std::string zone, datum;
  double easting = 0, northing = 0;
  // Or, for a grid of latitude and longitude, the degrees of its south-west
  // cell, north and east positive, on the datum `datum` (WGS84 for a tile).
  bool geographic = false;
  double latitude = 0, longitude = 0;
  // Where the cell size comes from, for the scene's comment; "": the
  // transfer's IREF module when it is given.
  std::string cell_from;
  // A range given took elevations below it to its low end: the lowest
  // ground is that end, no lake.
  bool lowest_clamped = false;
};

// The files a scene named `scene` is written to: the scene itself and, in
// the same folder, the filled surface and the mask ("quad.pov",
// "quad-surface.tga", "quad-mask.pgm").
struct Files {
  std::string scene, surface, mask;
};
Files files_of(const std::string& scene);

// Whether POV-Ray can read the scene's own name and those of its images:
// printable ASCII only. Reported when not.
bool name_is_readable(const std::string& scene);

// What a scene draws: the grid's heights as its image holds them, the
// elevations they were scaled from where they tell its void and lowest
// ground apart (16-bit ones; null for a quad of single-precision values,
// whose heights tell), the range they were scaled by in the quad's unit,
// and the image's name.
struct Drawn {
  HeightRows heights;
  const std::int16_t* const* elevations16 = nullptr;
  bool single_precision = false;
  double lowest = 0, highest = 0;
  std::string image;
};

// Writes the scene `scene` of what `drawn` holds, and its two images, into
// the run's set of outputs. A file that cannot be written is reported;
// false then.
bool write(const Drawn& drawn, const std::string& scene, const Setting& setting);

}  // namespace scene

#endif
